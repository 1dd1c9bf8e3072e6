/*
 * Saves a login through one session and reads it back through another on the same defaults path,
 * while a delegate collects its callbacks in one string, so their order can be compared too. A
 * separate test drives the defaults file by itself, with damaged lines added. The burst tests
 * point the shared endpoints at a fake server and count the calls held and received. Held calls
 * leave when the virtual clock has moved on and Poll is called after it, so those steps must keep
 * that order.
 */
#include "../network/HttpTestEngine.h"
#include "FakeRestServer.h"
#include "SNDefaults.h"
#include "SNSession.h"
#include "ZQXDate.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

// In milliseconds, like the expiries built on it: kStart + 3600000 is one hour ahead.
const int64_t kStart = 1700000000000;

// Each entry ends with a semicolon, so comparing the whole log shows a missing, extra or misplaced
// callback at once.
struct Events : SNSessionDelegate {
    std::string log;
    void SessionDidLogin(SNSession*, uint64_t uid) override { log += "login " + std::to_string(uid) + ";"; }
    void SessionDidNotLogin(SNSession*) override { log += "notlogin;"; }
    void SessionWillLogout(SNSession*, uint64_t uid) override { log += "willlogout " + std::to_string(uid) + ";"; }
    void SessionDidLogout(SNSession*) override { log += "logout;"; }
};

class Session : public ::testing::Test {
protected:
    // Declared first, so it is set before the session is made and ends after the session member is
    // released.
    ZQXScopedClock clock{kStart};
    TempDir dir;
    std::string path = dir / "SocialNet.defaults";
    Events events;
    std::shared_ptr<SNSession> session = SNSession::SessionForApplication("K1", "APPSECRET", &events);

    // The path must be set before the first Begin, so that the login is saved in the temporary
    // folder.
    void SetUp() override { session->SetDefaultsPath(path); }
    // Shares only the file and the event log with the fixture's session, so a login it knows can
    // have come from nowhere but the file.
    std::shared_ptr<SNSession> Fresh() {
        auto s = std::make_shared<SNSession>("K1", "APPSECRET", "");
        s->SetDefaultsPath(path);
        s->AddDelegate(&events);
        return s;
    }
};

} // namespace

TEST_F(Session, BeginSavesOwnerOnlyAndAFreshSessionResumes) {
    LogCapture log;
    session->Begin(42, "SKEY", "SSECRET", kStart + 3600000);
    EXPECT_TRUE(session->IsConnected());
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto next = Fresh();
    EXPECT_TRUE(next->Resume());
    // The one entry comes from Resume: Begin tells the delegates nothing, as the logout test shows
    // with a log that holds no login.
    EXPECT_EQ(events.log, "login 42;");
    EXPECT_EQ(next->Uid(), 42u);
    EXPECT_EQ(next->SessionKey(), "SKEY");
    EXPECT_EQ(next->SessionSecret(), "SSECRET");
    EXPECT_EQ(next->ExpirationDate(), kStart + 3600000);
    // The capture began before Begin, so it covers both the saving and the resuming session.
    EXPECT_FALSE(log.Has("SKEY") || log.Has("SSECRET"));
}

// With the clock at kStart, an expiry of kStart already counts as past, just as kStart - 1 does,
// while 0 means that the session has no expiry.
TEST_F(Session, ResumeRefusesAnExpiredOrUserlessSessionAndTakesOneWithoutExpiry) {
    struct Case {
        const char* name;
        uint64_t uid;
        int64_t expires;
        bool resumes;
    } cases[] = {
        {"expired", 42, kStart - 1, false},
        {"expiring now", 42, kStart, false},
        {"no expiry", 42, 0, true},
        {"uid 0 is never written", 0, kStart + 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->Begin(c.uid, "SKEY", "SSECRET", c.expires);
        SNDefaults saved(path);
        int64_t uid = 0;
        // The rows share one file. The row before uid 0 saved 42, so this also shows that a Begin
        // with uid 0 leaves no earlier user behind.
        EXPECT_EQ(saved.GetInt64("SNUserId", uid), c.uid != 0);
        auto next = Fresh();
        EXPECT_EQ(next->Resume(), c.resumes);
        EXPECT_EQ(next->IsConnected(), c.resumes);
    }
}

TEST_F(Session, LogoutClearsTheSavedKeysAndTellsTheDelegatesOnlyWhenConnected) {
    session->Begin(42, "SKEY", "SSECRET", 0);
    session->Logout();
    // The first callback still carries the uid, so it has to run before the session forgets it;
    // afterwards Uid() is 0.
    EXPECT_EQ(events.log, "willlogout 42;logout;");
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(session->Uid(), 0u);
    EXPECT_EQ(TempDir::Read(path), "");

    // Not connected: keys written by another session still go, silently.
    Fresh()->Begin(7, "K", "S", 0);
    // Drops the entries so far, so the empty log below speaks for the second Logout alone.
    events.log.clear();
    session->Logout();
    EXPECT_EQ(events.log, "");
    EXPECT_FALSE(Fresh()->Resume());
    session->CancelLogin();
    EXPECT_EQ(events.log, "notlogin;");
}

TEST(SNDefaultsFile, KeepsTypedValuesAndSkipsDamagedLines) {
    TempDir dir;
    std::string path = dir / "d";
    SNDefaults d(path);
    // The tab, line break and backslash must come back unchanged although the file is read line by
    // line.
    d.SetString("s", "tab\there\nline \\ end");
    d.SetInt64("i", -5);
    d.SetDate("t", kStart);
    ASSERT_EQ(d.Synchronize(), 0);
    std::string text = TempDir::Read(path);
    // Adds a line without a tab, one whose number is no number, and an empty one. The sound lines
    // before them must still load.
    dir.Write("d", text + "x broken\ni bad\tnot-a-number\n\n");
    SNDefaults back(path);
    std::string s;
    int64_t i = 0, t = 0;
    EXPECT_TRUE(back.GetString("s", s));
    EXPECT_EQ(s, "tab\there\nline \\ end");
    EXPECT_TRUE(back.GetInt64("i", i));
    EXPECT_EQ(i, -5);
    EXPECT_TRUE(back.GetDate("t", t));
    EXPECT_EQ(t, kStart);
    EXPECT_FALSE(back.GetInt64("s", i)); // a string is no number
    EXPECT_FALSE(back.GetInt64("bad", i));
    // A file that cannot be written says so and keeps its values.
    SNDefaults blocked(dir / "missing-folder/d");
    blocked.SetInt64("i", 1);
    EXPECT_EQ(blocked.Synchronize(), -1);
    EXPECT_TRUE(blocked.GetInt64("i", i));
}

namespace {

// Burst limiting with real calls to the fake server, on the virtual clock.
class Burst : public ::testing::Test {
protected:
    ZQXScopedClock clock{kStart};
    FakeRestServer server;
    HttpTestRig rig;
    std::shared_ptr<SNSession> session = std::make_shared<SNSession>("K1", "APPSECRET", "");

    // The endpoints are shared by the sessions of the process, so TearDown puts the default ones
    // back for later tests. Eight answers are enough for the seven calls of the largest test.
    void SetUp() override {
        SNEndpoints endpoints;
        endpoints.apiSecureURL = server.URL();
        SNSession::SetEndpoints(endpoints);
        session->SetHub(rig.lpEngine->GetHttpHub());
        for (int i = 0; i < 8; ++i)
            server.Answer("<r/>");
    }
    void TearDown() override { SNSession::SetEndpoints(SNEndpoints()); }

    // The request is returned so that a test can cancel it. Dropping the pointer doesn't stop the
    // call: the last test ignores it for a, b, c and e, and all four arrive.
    std::shared_ptr<SNRequest> Call(const std::string& tag) {
        auto request = SNRequest::RequestWithSession(session);
        request->Call("socialnet.test", {{"tag", {tag}}});
        return request;
    }
    // The tags the server received, sorted (the hub's workers run side by
    // side), after the loading requests have ended.
    std::string Sent(int expect) {
        // Waits for the expected number, then reads whatever has arrived, so a call too many shows
        // up in the result as well.
        EXPECT_TRUE(rig.PumpUntil([&] { return server.iServer.Requests() >= expect; }));
        rig.Pump(5);
        std::string out;
        for (int i = 0; i < server.iServer.Requests(); ++i)
            out += server.Fields(i)["tag"];
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

// At most three calls go per burst: a at 0 ms, b and c at 500 ms, which leaves d, e, f and g
// waiting.
TEST_F(Burst, FourthCallWaitsForTwoSecondsAfterTheFirstThenGoesWithTwoMore) {
    auto a = Call("a");
    ZQXDate::AdvanceTime(500);
    auto b = Call("b");
    auto c = Call("c");
    auto d = Call("d");
    auto e = Call("e");
    auto f = Call("f");
    auto g = Call("g");
    EXPECT_EQ(session->QueuedCount(), 4);
    ZQXDate::AdvanceTime(1499); // 1999 ms after the first
    session->Poll();
    EXPECT_EQ(session->QueuedCount(), 4);
    // The window is counted from the first call of the burst. At 2000 ms three calls leave
    // together, although b and c went only 1500 ms ago; a sliding window would have let just one
    // go.
    ZQXDate::AdvanceTime(1);
    session->Poll();
    EXPECT_EQ(session->QueuedCount(), 1);
    // The second burst began at 2000 ms, so its window ends at 4000 ms and the last call can go.
    ZQXDate::AdvanceTime(2000);
    session->Poll();
    EXPECT_EQ(session->QueuedCount(), 0);
    EXPECT_EQ(Sent(7), "abcdefg");
}

TEST_F(Burst, CallAfterTheBurstWindowStartsAtOnceAndACancelledWaitingCallNeverGoes) {
    Call("a");
    Call("b");
    Call("c");
    auto held = Call("d");
    EXPECT_EQ(session->QueuedCount(), 1);
    held->Cancel();
    EXPECT_EQ(session->QueuedCount(), 0);
    // The burst began at 0 ms and 2500 ms is past its window, so e starts inside Call, without a
    // Poll.
    ZQXDate::AdvanceTime(2500);
    Call("e");
    EXPECT_EQ(session->QueuedCount(), 0);
    // Gives the cancelled call a chance to go if it were still held; no d among the tags shows
    // that it was not.
    session->Poll();
    EXPECT_EQ(Sent(4), "abce");
}
