// The sample entry page's inputs and sprite: the two inputs start empty and
// take what is typed into them, the busy mark is built from its description and
// stepped by the frames.
#include <fstream>
#include <sstream>

#include "UIPageFixture.h"
#include "ZQXUISprite.h"
#include "ZQXUISpriteDIV.h"

namespace {

std::string Bundle(const std::string& name) {
    std::ifstream in(std::string(ZQX_TEST_DATA_DIR) + "/../../bundle/res/res/Trelk/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class UILoginPage : public UIPageFixture {
protected:
    void SetUp() override {
        UIPageFixture::SetUp();
        const std::string page = Bundle("ui_login.zml");
        ASSERT_FALSE(page.empty());
        Write("Trelk/ui_login.zml", WithoutPreloads(page));
        Open("res://Trelk/ui_login.zml");
    }
};

TEST_F(UILoginPage, InputsTakeWhatIsTyped) {
    EXPECT_EQ("[\"\", \"\", true, true]",
              h.Eval("var u = UIBody.getElementById('user'), p = UIBody.getElementById('password');"
                     "[u.getText(), p.getText(), typeof u.startInput == 'function', typeof u.onClick == 'function']"));
    h.Eval("u.onClick()");
    ASSERT_EQ(1u, h.app.iIMHook.iStarts.size());
    EXPECT_EQ("", Utf8(h.app.iIMHook.iStarts[0].text));
    h.app.iIMHook.PostChange(ZQXString("alice"));
    h.app.iIMHook.Deliver();
    EXPECT_EQ("\"alice\"", h.Eval("u.getText()"));
}

TEST_F(UILoginPage, TheBusyMarkTurnsThroughItsStrip) {
    EXPECT_EQ("[16, 16, 12]", h.Eval("var busy = UIBody.getElementById('busy'); var s = busy.getSprite();"
                                     "[s.getFrameW(), busy.getW(), busyFrames().length]"));
    bool asked = false;
    for (const FakeResLib::Request& r : h.resLib->requests)
        asked = asked || r.url == "res://Trelk/img/spinner.png";
    EXPECT_TRUE(asked);
    // Each frame of the strip is held for eight paints.
    const int start = std::stoi(h.Eval("busy.getIndex()"));
    h.Step(8);
    EXPECT_EQ(std::to_string((start + 3) % 12), h.Eval("busy.getIndex()"));
}

} // namespace
