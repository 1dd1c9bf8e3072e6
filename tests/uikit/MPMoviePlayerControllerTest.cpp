// The movie player stand-in with test fixtures (no fetch), on the main run
// loop's clock, heard through posted notices: the load states after
// preparing, playing for the fixture's length, pause and resume, the
// end and stop notices, failures on loading and while playing, and that no
// notice reaches an observer that has gone.
#include "MPMoviePlayerController.h"
#include "UIRunLoop.h"

#include <gtest/gtest.h>

#include "ZQXDate.h"
#include "ZQXMainThread.h"

namespace {

struct MovieTest : ::testing::Test {
    MovieTest() { ZQXMainThread::Static()->BindCurrentThread(); }
    // Fixtures are static, shared by the whole process, so each test clears its own here;
    // otherwise a later test could load a movie set by an earlier one.
    ~MovieTest() override { MPMoviePlayerController::ClearFixtures(); }

    // The fixture itself is the observer's key, and every player writes into the one list, as
    // lines such as "load 3", "state 1" or "finish error".
    std::shared_ptr<MPMoviePlayerController> Player(const std::string& url) {
        std::shared_ptr<MPMoviePlayerController> p = MPMoviePlayerController::Create(url);
        p->AddObserver(this, [this](const MPMoviePlayerController::Notification& n) {
            // Indexed by the notice's value, so the order must match the enum's, and a fourth kind
            // would read past the end.
            static const char* const kNames[] = {"load", "state", "finish"};
            std::string line = kNames[n.notice];
            if (n.notice != MPMoviePlayerController::kPlaybackDidFinish)
                line += " " + std::to_string(n.state);
            if (n.error) line += " error";
            heard.push_back(line);
        });
        return p;
    }
    // Moves the clock in steps of 100 ms with a run loop cycle after each, so timers set along the
    // way start near their proper time. The cycle before the loop handles what is already waiting;
    // Pass(0) runs cycles without moving time. A length that is no multiple of 100 is rounded up:
    // 250 advances 300.
    void Pass(int64_t ms) {
        UIRunLoop::Main()->RunOnce(0);
        for (int64_t t = 0; t < ms; t += 100) {
            ZQXDate::AdvanceTime(100);
            UIRunLoop::Main()->RunOnce(0);
        }
        UIRunLoop::Main()->RunOnce(0);
    }

    ZQXScopedClock clock{5000};
    std::vector<std::string> heard;
};

} // namespace

TEST_F(MovieTest, PlaysForTheFixturesLengthAndReportsItsStates) {
    // The values act as the length in seconds, whether the movie fails, and the second at which it
    // fails, where 0 means on loading.
    MPMoviePlayerController::SetFixture("http://m/a.mp4", {2.0, false, 0});
    std::shared_ptr<MPMoviePlayerController> p = Player("http://m/a.mp4");
    p->PrepareToPlay();
    EXPECT_TRUE(heard.empty()) << "notices come from the run loop";
    Pass(0);
    EXPECT_EQ((std::vector<std::string>{"load 1", "load 3"}), heard);
    p->Play();
    Pass(1000);
    EXPECT_EQ(1, p->PlaybackState());
    EXPECT_DOUBLE_EQ(1.0, p->CurrentPlaybackTime());
    // Paused time doesn't count: 1000 ms before the pause and 900 after it make 1.9 s, still
    // playing, and 100 more reach the 2 s length.
    p->Pause();
    Pass(5000);
    p->Play();
    Pass(900);
    EXPECT_EQ("state 1", heard.back());
    Pass(100);
    EXPECT_EQ(
        (std::vector<std::string>{"load 1", "load 3", "state 1", "state 2", "state 1", "state 0", "finish"}),
        heard);
    p->Stop();
    Pass(0);
    EXPECT_EQ(7u, heard.size()) << "stopping a stopped movie says nothing";
}

TEST_F(MovieTest, PlayWithoutPreparingLoadsFirstAndStopEndsThePlay) {
    MPMoviePlayerController::SetFixture("http://m/ten.mp4", {10.0, false, 0});
    std::shared_ptr<MPMoviePlayerController> p = Player("http://m/ten.mp4");
    p->Play();
    Pass(3000);
    p->Stop();
    Pass(0);
    EXPECT_EQ((std::vector<std::string>{"load 1", "load 3", "state 1", "state 0", "finish"}), heard);
    p->SetInitialPlaybackTime(-1);
    p->Play();
    // Starting at 0, 9.9 s of the 10 have passed and it still plays; going on from the stop at 3 s
    // would have ended it after 7 s.
    Pass(9900);
    EXPECT_EQ(1, p->PlaybackState()) << "from the beginning again";
}

TEST_F(MovieTest, FailuresCarryAnErrorAndGoneObserversHearNothing) {
    MPMoviePlayerController::SetFixture("http://m/broken.mp4", {5, true, 0});
    MPMoviePlayerController::SetFixture("http://m/cut.mp4", {5, true, 1.5});
    std::shared_ptr<MPMoviePlayerController> broken = Player("http://m/broken.mp4");
    broken->Play();
    Pass(0);
    EXPECT_EQ((std::vector<std::string>{"finish error"}), heard);
    EXPECT_EQ(0, broken->LoadState());
    heard.clear();
    std::shared_ptr<MPMoviePlayerController> cut = Player("http://m/cut.mp4");
    cut->Play();
    // The failure comes at 1.5 s, well before the 5 s length, so loading and playing are reported
    // first and the error only on the finish line.
    Pass(1500);
    EXPECT_EQ((std::vector<std::string>{"load 1", "load 3", "state 1", "state 0", "finish error"}), heard);
    heard.clear();
    MPMoviePlayerController::SetFixture("http://m/cut.mp4", {5, false, 0});
    cut->SetContentURL("http://m/cut.mp4");
    cut->Play();
    // Removed after Play but before the loop has run, so even notices already on their way must be
    // dropped. The 6 s that follow outlast the 5 s movie.
    cut->RemoveObserver(this);
    Pass(6000);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(0, cut->ObserverCount());
}
