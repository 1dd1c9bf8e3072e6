// Only platform/ knows which system the engine runs on: no library folder
// but platform/ includes a system's own headers (POSIX, Linux, SDL, X11) or
// reads the system's /proc files. Programs (apps/), tests, benches and fuzz
// targets may.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace platform_only_test {

const fs::path kRoot = ZQX_SOURCE_DIR;

// What a system's header starts with, as an #include <...> names it.
const char* const kSystemHeaders[] = {"unistd.h", "pthread.h", "fcntl.h", "dirent.h", "dlfcn.h", "poll.h",
                                      "signal.h", "spawn.h", "netdb.h", "sys/", "netinet/", "arpa/",
                                      "linux/", "SDL", "X11/", "EGL/"};

bool IsLibraryFolder(const std::string& name) {
    static const std::set<std::string> kNot = {"platform", "apps", "tests", "bench", "fuzz", "cmake",
                                              "scripts", "docs", "bundle"};
    return !name.empty() && name[0] != '.' && name.rfind("build", 0) != 0 && kNot.count(name) == 0;
}

// "file:line: text" for every line of a library's source that knows the system.
std::vector<std::string> SystemLines() {
    std::vector<std::string> found;
    for (const auto& top : fs::directory_iterator(kRoot)) {
        if (!top.is_directory() || !IsLibraryFolder(top.path().filename().string())) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path());
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                bool system = line.find("/proc/") != std::string::npos;
                const size_t include = line.find("#include <");
                for (const char* header : kSystemHeaders)
                    system = system || (include != std::string::npos && line.compare(include + 10, std::string(header).size(), header) == 0);
                if (system)
                    found.push_back(fs::relative(entry.path(), kRoot).string() + ":" + std::to_string(number) + ": " + line);
            }
        }
    }
    return found;
}

TEST(PlatformOnly, NoLibraryButPlatformIncludesTheSystemsHeadersOrReadsItsFiles) {
    const std::vector<std::string> lines = SystemLines();
    std::ostringstream shown;
    for (const std::string& line : lines) shown << "\n  " << line;
    EXPECT_TRUE(lines.empty()) << "system calls outside platform/:" << shown.str();
}

} // namespace platform_only_test
