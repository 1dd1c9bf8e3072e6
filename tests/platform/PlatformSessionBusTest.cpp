// The session bus address a process without a bus is given before its
// window starts, so no bus daemon is forked from a threaded process.
#include "PlatformSessionBus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ScopedEnv.h"
#include "TempDir.h"

namespace {

// A listening unix socket at path, as a user's session bus leaves one.
int BindSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    return fd;
}

struct Case {
    const char* name;
    std::optional<std::string> address; // DBUS_SESSION_BUS_ADDRESS before
    int runtime;                        // 0: no XDG_RUNTIME_DIR, 1: one without a bus, 2: one with its bus socket, 3: a plain file named bus
    bool marked;                        // the session is marked as having no bus
};

class PlatformSessionBusTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlatformSessionBusTest, OnlyASessionWithNoBusToFindIsMarked) {
    const Case& c = GetParam();
    TempDir dir;
    int fd = -1;
    if (c.runtime == 2) {
        fd = BindSocket(dir / "bus");
        ASSERT_GE(fd, 0);
    }
    if (c.runtime == 3) dir.Write("bus", "not a socket");
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime ? std::optional<std::string>(dir.Path()) : std::nullopt);
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);

    EXPECT_EQ(PlatformSessionBus::KeepFromLaunching(), c.marked);
    const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.marked) {
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, PlatformSessionBus::kNoBus);
    } else if (c.address) {
        EXPECT_STREQ(now, c.address->c_str()); // the user's own address is kept
    } else {
        EXPECT_EQ(now, nullptr); // the library finds the user's bus itself
    }
    if (fd >= 0) close(fd);
}

const Case kCases[] = {
    {"AddressSet", std::string("unix:path=/run/user/1000/bus"), 1, false},
    {"UserBusSocket", std::nullopt, 2, false},
    {"NoRuntimeFolder", std::nullopt, 0, true},
    {"RuntimeFolderWithoutBus", std::nullopt, 1, true},
    {"BusThatIsNoSocket", std::nullopt, 3, true},
    {"EmptyAddress", std::string(""), 1, true},
};

INSTANTIATE_TEST_SUITE_P(Sessions, PlatformSessionBusTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
