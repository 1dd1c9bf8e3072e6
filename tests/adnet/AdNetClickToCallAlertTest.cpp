/*
 * Checks the question put to the user before a phone call: its title, its two buttons and what
 * each answer leads to. Scripted answers take the place of a user, a local server counts hits on
 * the acquisition URL, and the shared application records the URLs opened. That record outlives a
 * single test, so the tests compare it with a count taken beforehand. The last test starts from a
 * click dictionary and an opener instead of making the alert directly.
 */
#include "AdNetClickToCallAlert.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetOpener.h"
#include "AdNetRig.h"
#include "CJSONDeserializer.h"
#include "PlatformDialogAnswers.h"
#include "UIAlertView.h"
#include "UIApplication.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

namespace ad_net_click_to_call_alert_test {

using namespace adnetrig;

// The alert's questions are answered from an answer file, as in headless
// runs; opened URLs are recorded by the headless application.
class AdNetClickToCallAlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        server.Route("/acq", {200, "", "", false});
        ZQXMainThread::Static()->BindCurrentThread();
        UIAlertView::SetPresenter(&answers);
    }
    void TearDown() override {
        // The presenter set in SetUp points to a member of this fixture, so it has to be cleared
        // before that member goes.
        UIAlertView::SetPresenter(nullptr);
        Settle();
    }
    std::vector<std::string> OpenedSince(size_t before) {
        // Works on one copy, so that both iterators belong to the same list. The argument must not
        // exceed its length: with before at 2 and three recorded URLs, the third is returned.
        std::vector<std::string> all = UIApplication::SharedApplication()->OpenedURLs();
        return std::vector<std::string>(all.begin() + long(before), all.end());
    }
    size_t Opened() { return UIApplication::SharedApplication()->OpenedURLs().size(); }

    FakeAdServer server;
    Host host;
    // Holds a pointer to host, so it is declared after it and destroyed first.
    AdNetDelegateWrapper wrapper{&host, nullptr};
    PlatformDialogAnswers answers;
};

TEST_F(AdNetClickToCallAlertTest, NumbersMakeTheTitleOrNoAlert) {
    struct Case {
        std::optional<std::string> url;
        const char* title; // null: no alert
        const char* log;
    };
    const Case cases[] = {
        {std::string("tel://555-0100"), "Call 555-0100?", nullptr},
        {std::string("tel:555-0100"), "Call 555-0100?", nullptr},
        {std::string("tel:%n%s"), "Call %n%s?", nullptr}, // a number is text, never a format
        {std::string("tel:"), nullptr, "<AdNet> Empty phone number in click response."},
        {std::string("tel://"), nullptr, "<AdNet> Empty phone number in click response."},
        {std::nullopt, nullptr, "<AdNet> No phone number in click response."},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count starts from zero.
        LogCapture log;
        std::shared_ptr<AdNetClickToCallAlert> alert = AdNetClickToCallAlert::Create(c.url, true, std::nullopt, &wrapper);
        const std::string name = c.url.value_or("<none>");
        if (!c.title) {
            EXPECT_EQ(nullptr, alert) << name;
            EXPECT_EQ(1u, log.Count(c.log)) << name;
            continue;
        }
        ASSERT_NE(nullptr, alert) << name;
        EXPECT_EQ(c.title, alert->Title()) << name;
        EXPECT_EQ("Cancel", alert->CancelButton()) << name;
        EXPECT_EQ("Call", alert->CallButton()) << name;
    }
}

// "Call" fires the acquisition URL and opens the phone URL once that hit is
// done; "Cancel" and a dialog closed without a button do nothing; without
// prompting no dialog is shown and the call starts at once.
TEST_F(AdNetClickToCallAlertTest, AnswersDecideTheCall) {
    struct Case {
        const char* name;
        bool prompt;
        const char* answer; // the answer file's line; null: no line
        bool calls;
    };
    const Case cases[] = {
        {"call", true, "1", true},
        {"cancel", true, "0", false},
        {"closed without a button", true, "dismiss", false},
        {"no answer left for the dialog", true, nullptr, false},
        {"no prompt", false, nullptr, true},
    };
    for (const Case& c : cases) {
        // Assigned in place, because the presenter points to this very object. The assignment also
        // drops what the previous case left.
        answers = PlatformDialogAnswers();
        answers.Parse(c.answer ? std::string(c.answer) + "\n" : "", "answers");
        LogCapture log;
        const size_t before = Opened(), hits = server.RequestsTo("/acq").size();
        std::weak_ptr<AdNetClickToCallAlert> weak;
        {
            std::shared_ptr<AdNetClickToCallAlert> alert =
                AdNetClickToCallAlert::Create(std::string("tel://555-0100"), c.prompt, server.URL("/acq"), &wrapper);
            ASSERT_NE(nullptr, alert) << c.name;
            weak = alert;
            // The local pointer goes right after Show, so something other than this block has to
            // keep the alert alive until the answer is handled and the acquisition hit is done.
            // The weak pointer shows below that it is then released.
            alert->Show();
        }
        if (c.calls) {
            ASSERT_TRUE(PumpUntil([&] { return Opened() > before; })) << c.name;
            EXPECT_EQ((std::vector<std::string>{"tel://555-0100"}), OpenedSince(before)) << c.name;
            EXPECT_EQ(hits + 1, server.RequestsTo("/acq").size()) << c.name;
        } else {
            // With no call expected there is no event to wait for, so the counts are compared once
            // no download is active.
            PumpUntil([&] { return AdNetOpener::ActiveDownloadCount() == 0; });
            EXPECT_EQ(before, Opened()) << c.name;
            EXPECT_EQ(hits, server.RequestsTo("/acq").size()) << c.name;
        }
        EXPECT_EQ(c.prompt ? 2u : 0u, log.Count("alert (\"Call 555-0100?\")")) << c.name; // shown, and how it closed
        // A prompt has to use up its line, and the cases without a line have none to leave.
        EXPECT_FALSE(answers.HasAnswer()) << c.name;
        EXPECT_TRUE(weak.expired()) << c.name << ": the answered alert goes";
    }
}

// The product's road: a call click's opener asks through the alert.
TEST_F(AdNetClickToCallAlertTest, ACallClickAsksThroughTheAlert) {
    answers.Parse("1\n", "answers");
    std::optional<SNValue> dict = CJSONDeserializer::DeserializeAsDictionary(
        "{\"a\":\"call\",\"u\":\"tel://555-0100\",\"p\":\"1\",\"acquisition_url\":\"" + server.URL("/acq") + "\"}",
        nullptr);
    ASSERT_TRUE(dict);
    std::shared_ptr<AdNetOpener> opener = AdNetOpener::CreateWithDictionary(*dict, &wrapper);
    ASSERT_NE(nullptr, opener);
    // Taken before Open, since the record may still hold URLs from earlier tests.
    const size_t before = Opened();
    opener->Open();
    ASSERT_TRUE(PumpUntil([&] { return Opened() > before; }));
    EXPECT_EQ((std::vector<std::string>{"tel://555-0100"}), OpenedSince(before));
    EXPECT_EQ(1u, server.RequestsTo("/acq").size());
    // The used-up answer shows that the opener went through the dialog and did not call straight
    // away.
    EXPECT_FALSE(answers.HasAnswer());
}

} // namespace ad_net_click_to_call_alert_test
