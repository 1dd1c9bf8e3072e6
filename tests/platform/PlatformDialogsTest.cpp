/*
 * Feeds scripted answers to dialogs and checks the button, text and note each one gets back. Alert
 * and Input build the requests. Parse or Load queues answers from text, and each Show takes the
 * next one, so dialogs must be shown in the order of the lines. An answer that cannot be used
 * comes back as button -1 with the field's default text and a note saying why. The last two tests
 * reach the same result type through PlatformDialogsSdl, once with a script and once without a
 * display.
 */
#include "PlatformDialogAnswers.h"
#include "PlatformDialogsSdl.h"
#include "PlatformTime.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Buttons count from 0 in the order given, so with {"Cancel", "OK"} a 1 presses OK. The message
// differs from the title so that a test of Name() can tell which of the two was used.
PlatformDialogRequest Alert(const std::string& title, std::vector<std::string> buttons) {
    PlatformDialogRequest r;
    r.title = title;
    r.message = "message of " + title;
    r.buttons = std::move(buttons);
    return r;
}

// Starts from an Alert with two buttons and turns it into a text field, so 0 cancels and 1
// accepts.
PlatformDialogRequest Input(const std::string& title, const std::string& defaultText, bool password = false) {
    PlatformDialogRequest r = Alert(title, {"Cancel", "OK"});
    r.kind = PlatformDialogRequest::TextInput;
    r.defaultText = defaultText;
    r.password = password;
    return r;
}

} // namespace

// Nine lines give seven answers, because the comment and the blank line use up no dialog. Blanks
// before the number are skipped, a single space or tab separates it from the text, and the line
// ending is dropped even when it is \r\n.
TEST(PlatformDialogAnswers, AnswersDialogsInOrder) {
    PlatformDialogAnswers answers;
    // The streamed Errors()[0] is evaluated only when the assertion fails, so an empty error list
    // is not indexed on success.
    ASSERT_EQ(answers.Parse("# a session\n"
                            "0\n"
                            "1\n"
                            "\n"
                            "1 hello world  \n"
                            "0 typed but cancelled\n"
                            "1 \n"
                            "  1\tsecret\r\n"
                            "dismiss\n",
                            "answers.txt"),
              0)
        << answers.Errors()[0];
    const struct {
        PlatformDialogRequest request;
        int button;
        const char* text;
    } cases[] = {
        {Alert("message box", {"OK"}), 0, ""},
        {Alert("confirm", {"Cancel", "OK"}), 1, ""},
        {Input("name", "old name"), 1, "hello world  "}, // verbatim, trailing spaces too
        {Input("nick", "old nick"), 0, "typed but cancelled"},
        {Input("empty", "was here"), 1, ""},
        {Input("password", "", true), 1, "secret"},
        {Input("closed", "kept"), -1, "kept"},
    };
    for (const auto& c : cases) {
        PlatformDialogAnswer a = answers.Show(c.request);
        EXPECT_EQ(a.button, c.button) << c.request.title;
        EXPECT_EQ(a.text, c.text) << c.request.title;
        EXPECT_EQ(a.note, "") << c.request.title;
    }
}

// A bare "1" carries no text and keeps the default. The "1 " in the test before has a separator
// and so carries an empty text, which replaces the default.
TEST(PlatformDialogAnswers, AButtonAloneLeavesTheFieldAsItWas) {
    PlatformDialogAnswers answers;
    ASSERT_EQ(answers.Parse("1\n", "a"), 0);
    PlatformDialogAnswer a = answers.Show(Input("name", "default"));
    EXPECT_EQ(a.button, 1);
    EXPECT_EQ(a.text, "default");
}

TEST(PlatformDialogAnswers, RunningOutCancelsWithANote) {
    PlatformDialogAnswers answers;
    ASSERT_EQ(answers.Parse("1\n", "answers.txt"), 0);
    EXPECT_EQ(answers.Show(Alert("first", {"Cancel", "OK"})).button, 1);
    // The only line went to the first dialog. Running out is reported in the note and leaves the
    // field's text alone.
    PlatformDialogAnswer a = answers.Show(Input("second", "field"));
    EXPECT_EQ(a.button, -1);
    EXPECT_EQ(a.text, "field");
    EXPECT_EQ(a.note, "no answer left in answers.txt; cancelled");
}

TEST(PlatformDialogAnswers, AButtonTheDialogLacksCancelsWithANote) {
    PlatformDialogAnswers answers;
    ASSERT_EQ(answers.Parse("1\n0\n", "a.txt"), 0);
    // With one button the only valid number is 0, so a 1 is refused when the dialog is shown.
    // Parse cannot refuse it, as it does not know the dialogs.
    PlatformDialogAnswer a = answers.Show(Alert("only OK", {"OK"}));
    EXPECT_EQ(a.button, -1);
    EXPECT_EQ(a.note,
              "a.txt line 1 presses button 1 but the dialog has 1; cancelled");
    EXPECT_EQ(answers.Show(Alert("next", {"OK"})).button, 0) << "the next dialog takes the next line";
}

TEST(PlatformDialogAnswers, TextForAnAlertIsIgnoredWithANote) {
    PlatformDialogAnswers answers;
    ASSERT_EQ(answers.Parse("0 some text\n", "a.txt"), 0);
    // The button still counts here; only the text is dropped, so the note does not mean a
    // cancelled dialog.
    PlatformDialogAnswer a = answers.Show(Alert("box", {"OK"}));
    EXPECT_EQ(a.button, 0);
    EXPECT_EQ(a.text, "");
    EXPECT_NE(a.note.find("no text field"), std::string::npos) << a.note;
}

TEST(PlatformDialogAnswers, MalformedLinesAreReportedAndKeepTheirPlace) {
    PlatformDialogAnswers answers;
    // Parse returns -1 but keeps all seven lines. "-1" is malformed too: closing a dialog without
    // a button is written "dismiss", with nothing after it.
    EXPECT_EQ(answers.Parse("1\nyes\n-1\n0\n1x\ndismiss now\n1\n", "a.txt"), -1);
    ASSERT_EQ(answers.Errors().size(), 4u);
    EXPECT_EQ(answers.Errors()[0],
              "a.txt line 2: expected a button number or \"dismiss\" at the start, got \"yes\"");
    EXPECT_EQ(answers.Errors()[1].rfind("a.txt line 3: ", 0), 0u);
    EXPECT_EQ(answers.Errors()[2].rfind("a.txt line 5: ", 0), 0u);
    EXPECT_EQ(answers.Errors()[3].rfind("a.txt line 6: ", 0), 0u);

    // Each line still stands for its dialog, so the good ones stay in step.
    const int want[] = {1, -1, -1, 0, -1, -1, 1};
    for (int i = 0; i < 7; ++i) {
        PlatformDialogAnswer a = answers.Show(Alert("d" + std::to_string(i), {"Cancel", "OK"}));
        EXPECT_EQ(a.button, want[i]) << "dialog " << i + 1;
        bool bad = i == 1 || i == 2 || i == 4 || i == 5;
        EXPECT_EQ(a.note.find("is malformed; cancelled") != std::string::npos, bad) << a.note;
    }
}

TEST(PlatformDialogAnswers, AMissingFileIsReportedAndEveryDialogCancelled) {
    TempDir dir;
    PlatformDialogAnswers answers;
    std::string path = dir / "answers.txt";
    EXPECT_EQ(answers.Load(path), -1);
    ASSERT_EQ(answers.Errors().size(), 1u);
    EXPECT_NE(answers.Errors()[0].find("cannot open " + path), std::string::npos) << answers.Errors()[0];
    // After a failed Load the object can still be used: Show cancels instead of waiting for an
    // answer.
    PlatformDialogAnswer a = answers.Show(Alert("box", {"OK"}));
    EXPECT_EQ(a.button, -1);
    EXPECT_FALSE(a.note.empty());
}

TEST(PlatformDialogAnswers, LoadsAFile) {
    TempDir dir;
    PlatformDialogAnswers answers;
    ASSERT_EQ(answers.Load(dir.Write("answers.txt", "1 from file\n")), 0);
    EXPECT_EQ(answers.Show(Input("name", "")).text, "from file");
    PlatformDialogAnswers bad;
    std::string path = dir.Write("bad.txt", "ok\n");
    EXPECT_EQ(bad.Load(path), -1);
    ASSERT_EQ(bad.Errors().size(), 1u);
    EXPECT_EQ(bad.Errors()[0].rfind(path + " line 1: ", 0), 0u) << bad.Errors()[0];
}

// A message box goes by its message (its title is the application's), a
// text dialog by its title, which asks for the text.
TEST(PlatformDialogRequest, NamesAMessageBoxByItsMessageAndAFieldByItsTitle) {
    EXPECT_EQ(Alert("Skerrow 3D", {"OK"}).Name(), "message of Skerrow 3D");
    EXPECT_EQ(Input("Your name?", "").Name(), "Your name?");
    PlatformDialogRequest empty = Alert("title only", {"OK"});
    // Without a message the title is the fallback, so a message box still has a name.
    empty.message.clear();
    EXPECT_EQ(empty.Name(), "title only");
}

TEST(PlatformDialogsSdl, AnswerFileLinesComeFirst) {
    PlatformDialogAnswers answers;
    ASSERT_EQ(answers.Parse("1 typed\n", "a.txt"), 0);
    PlatformDialogsSdl withFile(nullptr, &answers, &PlatformTime::NowMillis);
    PlatformDialogAnswer a = withFile.Show(Input("name", "x"));
    EXPECT_EQ(a.button, 1);
    EXPECT_EQ(a.text, "typed");
    // The line was taken from the caller's own object, not from a copy.
    EXPECT_FALSE(answers.HasAnswer());
}

TEST(PlatformDialogsSdl, ADialogThatCannotBeShownIsCancelledWithTheReason) {
    // No display to show it on: the dialog must fail rather than hang.
    unsetenv("DISPLAY");
    // The environment belongs to the whole process and is not restored, so tests run later in it
    // see no display either.
    unsetenv("WAYLAND_DISPLAY");
    PlatformDialogsSdl dialogs(nullptr, nullptr, &PlatformTime::NowMillis);
    PlatformDialogAnswer a = dialogs.Show(Input("box", "kept", true));
    EXPECT_EQ(a.button, -1);
    EXPECT_EQ(a.text, "kept");
    EXPECT_EQ(a.note.rfind("cannot show the dialog \"box\": ", 0), 0u) << a.note;
    EXPECT_FALSE(dialogs.IsOpen());
}
