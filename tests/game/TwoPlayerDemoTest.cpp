// The sample level's two-player game on one machine, as docs/sample-game.md runs it:
// zqx-relay and two headless zqx on the sample bundle, one joined as player
// 1 and one as player 2, each driven by its own input script. Each window
// reports where its own player and the unit standing for the other player
// come to rest; the run ends (SIGTERM, an orderly exit with 143) once each window has
// seen the other's player where that player stopped.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <thread>

#include "LevelRun.h"
#include "TempDir.h"
#include "ZQXChildRun.h"

namespace {

std::atomic<pid_t> gWindow[3];

template <int seat> void Started(pid_t pid, const TempDir&) {
    gWindow[seat] = pid;
}

struct Spot {
    double x = 0, y = 0;
};

// The last place each player was reported at rest in a window's log.
std::map<int, Spot> Rests(const std::string& err) {
    std::map<int, Spot> rests;
    for (const std::string& line : LevelRun::Lines(err, "two-player: player ")) {
        std::istringstream in(line.substr(std::string("two-player: player ").size()));
        int seat = 0;
        std::string stands, at;
        Spot s;
        if (in >> seat >> stands >> at >> s.x >> s.y && stands == "stands" && at == "at") rests[seat] = s;
    }
    return rests;
}

double Apart(const Spot& a, const Spot& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

// Messages the windows send, each logged by the relay and then forwarded.
const char* const kSent[] = {" 6 0x10000002 300 ",         " 6 0x10000002 350 ", " 6 0x10000011 300 300 9 0 ",
                             " 6 0x10000011 350 350 9 0 ", " 6 0x10000002 320 ", " 6 0x10000003 310 311 "};

bool Forwarded(const std::string& log, const std::string& sent) {
    for (size_t at = log.find(sent); at != std::string::npos; at = log.find(sent, at + 1)) {
        const size_t next = log.find('\n', at) + 1, end = log.find('\n', next);
        if (next == 0 || end == std::string::npos) break;
        const std::string line = log.substr(next, end - next);
        if (line.compare(0, 5, "conn ") == 0 && line.find(" forwarded to ") != std::string::npos) return true;
    }
    return false;
}

class Relay {
public:
    explicit Relay(const TempDir& dir) : iLog(dir / "relay.txt") {
        const char* argv[] = {ZQX_RELAY, "--ai", "320-339", nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, iLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&iPid, ZQX_RELAY, &files, nullptr, const_cast<char**>(argv), environ) != 0) iPid = 0;
        posix_spawn_file_actions_destroy(&files);
        for (int i = 0; i < 3000 && iPid && !port; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::string text = Log();
            if (text.compare(0, 5, "port ") == 0 && text.find('\n') != std::string::npos)
                port = std::atoi(text.c_str() + 5);
        }
    }
    ~Relay() { Stop(); }
    // Interrupts the relay; its exit status (0 for a clean end).
    int Stop() {
        int status = 0;
        if (!iPid || kill(iPid, SIGTERM) != 0 || waitpid(iPid, &status, 0) != iPid) return -1;
        iPid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Log() const { return TempDir::Read(iLog); }
    int port = 0;

private:
    std::string iLog;
    pid_t iPid = 0;
};

TEST(TwoPlayerDemo, EachWindowSeesTheOtherPlayerWhereTheyStopped) {
    TempDir dir;
    Relay relay(dir);
    ASSERT_GT(relay.port, 0) << relay.Log();
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    // Each player walks ahead (east), on paths 1.5 apart. Both fire
    // now and then (shots sent before the other window joined go nowhere).
    // The last line keeps the script (and so the run) going.
    std::string shots;
    for (int frame : {100, 200, 400, 800, 1600, 3200})
        shots += std::to_string(frame) + " keydown space\n" + std::to_string(frame + 5) + " keyup space\n";
    const std::string inputs[3] = {"", "30 keydown up\n60 keyup up\n" + shots + "100000 keyup up\n",
                                   "40 keydown up\n80 keyup up\n" + shots + "100000 keyup up\n"};
    TempDir runs[3];
    ZQXChildResult results[3];
    std::thread windows[3];
    // Player 2 joins first: the host's turret reports its angle only when it
    // turns, so a host that had stopped turning before the second window
    // joined (a slow start under load) would never be heard there.
    for (int seat : {2, 1}) {
        gWindow[seat] = 0;
        runs[seat].Write("input.txt", inputs[seat]);
        windows[seat] = std::thread([&, seat] {
            results[seat] = RunZqxChild(
                ZQX_EXE, runs[seat],
                {"--headless", "--bundle", bundle, "--home", runs[seat] / "home", "--audio", "none", "--entry",
                 "dod://res/Trelk/ui_3d.zml", "--frames", "100000", "--input", runs[seat] / "input.txt", "--join",
                 "127.0.0.1:" + std::to_string(relay.port), "--player", std::to_string(seat)},
                seat == 1 ? &Started<1> : &Started<2>);
        });
        for (int i = 0; i < 600 && seat == 2; ++i) {
            if (TempDir::Read(runs[2] / "stderr.txt").find("two-player: player 2 joined") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Each player's own report after their walk, and the other window's
    // report of the unit standing for them, at the same place.
    std::map<int, Spot> seen[3];
    auto agreed = [&] {
        for (int seat = 1; seat <= 2; ++seat)
            seen[seat] = Rests(TempDir::Read(runs[seat] / "stderr.txt"));
        for (int seat = 1; seat <= 2; ++seat) {
            const Spot start = seat == 1 ? Spot{-3, -3} : Spot{-3, -1.5};
            if (!seen[seat].count(seat) || !seen[3 - seat].count(seat)) return false;
            if (Apart(seen[seat][seat], start) < 0.5 || Apart(seen[seat][seat], seen[3 - seat][seat]) > 0.15)
                return false;
        }
        return true;
    };
    bool met = false;
    for (int i = 0; i < 900 && !met; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        met = agreed();
        for (const char* sent : kSent)
            met = met && Forwarded(relay.Log(), sent);
    }
    for (int seat = 1; seat <= 2; ++seat) {
        for (int i = 0; i < 500 && !gWindow[seat]; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (gWindow[seat]) kill(gWindow[seat], SIGTERM);
        windows[seat].join();
    }
    for (int seat = 1; seat <= 2; ++seat) {
        EXPECT_EQ(128 + SIGTERM, results[seat].status) << results[seat].err;
        EXPECT_NE(std::string::npos, results[seat].err.find("zqx: stopped by signal 15")) << results[seat].err;
        EXPECT_EQ(std::string::npos, results[seat].err.find("Javascript ")) << results[seat].err;
        const std::vector<std::string> joined = LevelRun::Lines(results[seat].err, "two-player: player ");
        EXPECT_NE(joined.end(), std::find(joined.begin(), joined.end(),
                                          "two-player: player " + std::to_string(seat) + " joined 127.0.0.1:" +
                                              std::to_string(relay.port)))
            << results[seat].err;
        EXPECT_NE(joined.end(), std::find(joined.begin(), joined.end(),
                                          "two-player: player " + std::to_string(3 - seat) + " is here"))
            << results[seat].err;
    }
    // The host's turret shoots at player 1; its copy in player 2's window
    // only follows the host's angle and never fires on its own.
    EXPECT_FALSE(LevelRun::Lines(results[1].err, "turret fired").empty()) << results[1].err;
    EXPECT_EQ(std::vector<std::string>{}, LevelRun::Lines(results[2].err, "turret ")) << results[2].err;
    EXPECT_TRUE(met) << "player 1: " << results[1].err << "\nplayer 2: " << results[2].err << "\nrelay: "
                     << relay.Log().substr(0, 8000);
    // Both players' moves and shots went through the relay to the other
    // window; so did the host's opponents' and turret's.
    for (const char* sent : kSent)
        EXPECT_TRUE(Forwarded(relay.Log(), sent)) << sent;
    EXPECT_EQ(0, relay.Stop());
}

// Without a relay at the address the window says so and plays on alone;
// without --join the level has no second player at all.
TEST(TwoPlayerDemo, AWindowWithoutItsRelayPlaysAlone) {
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    for (const bool join : {true, false}) {
        TempDir dir;
        std::vector<std::string> args = {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio",
                                         "none", "--entry", "dod://res/Trelk/ui_3d.zml", "--frames", "90"};
        // Port 1 on this machine: nothing listens there.
        if (join) args.insert(args.end(), {"--join", "127.0.0.1:1", "--player", "2"});
        ZQXChildResult r = RunZqxChild(ZQX_EXE, dir, args);
        ASSERT_EQ(0, r.status) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
        std::vector<std::string> lines = LevelRun::Lines(r.err, "two-player: ");
        // The failed connection is reported whenever its thread gives up.
        std::sort(lines.begin(), lines.end());
        if (join)
            EXPECT_EQ((std::vector<std::string>{"two-player: player 1 stands at -3 -3",
                                                "two-player: player 2 cannot reach 127.0.0.1:1",
                                                "two-player: player 2 stands at -3 -1.5"}),
                      lines)
                << r.err;
        else
            EXPECT_TRUE(lines.empty()) << r.err;
    }
}

} // namespace
