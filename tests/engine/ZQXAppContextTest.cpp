// The application context: each one made has a script session id of its
// own, takes the player's saved settings and nothing else, and every
// setter whose setting it holds is in docs/running.md's table of what
// outlives a page.
#include "TempDir.h"
#include "ZQXAppContext.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace zqx_app_context_test {

std::string Ascii(const ZQXString& s) {
    std::string out;
    for (int i = 0; i < s.Len(); ++i)
        out += static_cast<char>(s(i)[0]);
    return out;
}

TEST(ZQXAppContext, EachContextHasASessionIdOfItsOwn) {
    std::set<std::string> seen;
    ZQXAppContext saved(nullptr);
    for (int i = 0; i < 50; ++i) {
        ZQXAppContext context(&saved);
        const std::string id = Ascii(context.GetScriptSessionId());
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{32}"))) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

TEST(ZQXAppContext, ANewContextStartsFromTheSavedSettingsOnly) {
    ZQXAppContext saved(nullptr);
    EXPECT_EQ(Ascii(saved.GetRemotePath()), "/dwr");
    ZQXAppContext player(&saved);
    player.SetRemotePath(ZQXString("http://player/dwr"));
    saved.Keep(player);
    ZQXAppContext guest(&saved);
    EXPECT_EQ(Ascii(guest.GetRemotePath()), "http://player/dwr");
    guest.SetRemotePath(ZQXString("http://guest/stolen"));
    guest.SetRemoteProxy(ZQXString("http://guest/proxy"));
    // The guest's context ends unsaved: the next starts from the player's.
    ZQXAppContext next(&saved);
    EXPECT_EQ(Ascii(next.GetRemotePath()), "http://player/dwr");
    EXPECT_EQ(Ascii(next.GetRemoteProxy()), "");
    EXPECT_NE(Ascii(next.GetScriptSessionId()), Ascii(player.GetScriptSessionId()));
}

TEST(ZQXAppContext, RunningMdListsEverySettingItHolds) {
    const std::string doc = TempDir::Read(std::string(ZQX_SOURCE_DIR) + "/docs/running.md");
    const size_t start = doc.find("### What outlives a page");
    ASSERT_NE(start, std::string::npos);
    const size_t end = doc.find("\n## ", start);
    const std::string table = doc.substr(start, end - start);
    for (int i = 0; i < ZQXAppContext::kSetterCount; ++i) {
        const std::string setter = ZQXAppContext::kSetters[i];
        const std::string method = setter.substr(setter.find('.') + 1);
        // A row names the object and the setter.
        bool listed = false;
        for (size_t at = 0, next; at < table.size(); at = next + 1) {
            next = table.find('\n', at);
            if (next == std::string::npos) next = table.size();
            const std::string row = table.substr(at, next - at);
            if (row.rfind("| ", 0) == 0 &&
                row.find(setter.substr(0, setter.find('.'))) != std::string::npos &&
                row.find("`" + method + "`") != std::string::npos)
                listed = true;
        }
        EXPECT_TRUE(listed) << setter << " is not in the state table of docs/running.md";
    }
}

} // namespace zqx_app_context_test
