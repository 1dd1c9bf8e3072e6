// The application's input-method hook: the calls answer -1 and are
// remembered; texts posted from any thread reach the open edit when the
// engine thread delivers them, and nothing reaches a closed one.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ZQXIMHook.h"
#include "ZQXIMObserver.h"

namespace {

// Test texts are ASCII.
std::string Text8(const ZQXString& s) {
    std::string out;
    for (int i = 0; i < s.Len(); ++i) out += char((*s)[i]);
    return out;
}

struct Client : ZQXIMObserver {
    std::vector<std::string> got;
    ZQXIMHook* closeOnChange = nullptr;
    int InputChange(const ZQXString& text) override {
        got.push_back(Text8(text));
        if (closeOnChange) closeOnChange->StopIM(this);
        return 0;
    }
};

TEST(ZQXIMHook, CallsAnswerMinusOneAndAreRecorded) {
    ZQXIMHook hook;
    Client c;
    EXPECT_EQ(-1, hook.StartIM(&c, ZQXPoint(1, 2), ZQXPoint(30, 40), ZQXString("abc"), 2, 8, 9));
    EXPECT_EQ(-1, hook.SetTextIM(&c, ZQXString("x")));
    EXPECT_EQ(-1, hook.SetPosSizeIM(&c, ZQXPoint(5, 6), ZQXPoint(7, 8), 1));
    ASSERT_EQ(1u, hook.iStarts.size());
    const ZQXIMHook::Start& s = hook.iStarts[0];
    EXPECT_EQ(&c, s.observer);
    EXPECT_EQ(1, s.pos.x);
    EXPECT_EQ(40, s.size.h);
    EXPECT_EQ("abc", Text8(s.text));
    EXPECT_EQ(2, s.rows);
    EXPECT_EQ(8u, s.a);
    EXPECT_EQ(9u, s.b);
    EXPECT_EQ("x", Text8(hook.iSetTexts.at(0)));
    EXPECT_EQ(5, hook.iPosSizes.at(0).pos.x);
    EXPECT_EQ(&c, hook.Observer());
    EXPECT_EQ(-1, hook.StopIM(&c));
    EXPECT_EQ(nullptr, hook.Observer());
}

TEST(ZQXIMHook, PostedTextsReachOnlyTheOpenEdit) {
    ZQXIMHook hook;
    Client a, b;
    hook.PostChange(ZQXString("early"));
    EXPECT_EQ(0, hook.Deliver()); // no edit open: dropped
    hook.StartIM(&a, ZQXPoint(), ZQXPoint(), ZQXString(), 1, 0, 0);
    std::thread poster([&] {
        hook.PostChange(ZQXString("one"));
        hook.PostChange(ZQXString("two"));
    });
    poster.join();
    EXPECT_TRUE(a.got.empty()); // only the engine thread's Deliver hands them on
    EXPECT_EQ(2, hook.Deliver());
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), a.got);
    // Closing another client leaves the open edit alone.
    hook.StopIM(&b);
    EXPECT_EQ(&a, hook.Observer());
    // A client that closes its edit on the first change gets no more.
    a.closeOnChange = &hook;
    hook.PostChange(ZQXString("three"));
    hook.PostChange(ZQXString("four"));
    EXPECT_EQ(1, hook.Deliver());
    EXPECT_EQ("three", a.got.back());
    // A second start moves the edit to the new client.
    hook.StartIM(&a, ZQXPoint(), ZQXPoint(), ZQXString(), 1, 0, 0);
    hook.StartIM(&b, ZQXPoint(), ZQXPoint(), ZQXString(), 1, 0, 0);
    hook.PostChange(ZQXString("five"));
    hook.Deliver();
    EXPECT_EQ((std::vector<std::string>{"five"}), b.got);
}

} // namespace
