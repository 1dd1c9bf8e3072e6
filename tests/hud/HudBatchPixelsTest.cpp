// The HUD pass draws a run of quads of one texture as one draw: read back
// from the real OpenGL ES context (headless), icons of two textures that
// overlap in turn, and a box over them, keep their order where they
// overlap, while icons that overlap nothing join the earlier draws of
// their texture. The frame is also written to out/hud-batch.png.
#include <chrono>
#include <thread>

#include "HudFixture.h"
#include "ZQX3DHudIconItem.h"
#include "ZQX3DHudMenuDock.h"

namespace {

class HudBatchPixels : public HudFixture {
protected:
    void SetUp() override {
        gl = true;
        HudFixture::SetUp();
        h.dir.Write("res/red.png", Solid(255, 0, 0));
        h.dir.Write("res/blue.png", Solid(0, 0, 255));
    }
    static std::string Solid(unsigned char r, unsigned char g, unsigned char b) {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        return fixtures::EncodeRgbaPng(2, 2, rgba);
    }
    // The dock's entries each hold their own texture.
    bool EntriesLoaded(const char* id) {
        auto* dock = static_cast<ZQX3DHudMenuDock*>(layer->GetHudItem(ZQXString(id)));
        auto all = [dock] {
            for (int i = 0; i < dock->iItems.Num(); ++i)
                if (!dock->iItems[i]->lpTexture) return false;
            return dock->iItems.Num() > 0;
        };
        for (int i = 0; i < 20000 && dock && !all(); ++i) {
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return dock && all();
    }
    bool Loaded(const char* id) {
        auto* icon = static_cast<ZQX3DHudIconItem*>(layer->GetHudItem(ZQXString(id)));
        for (int i = 0; i < 20000 && icon && !icon->lpTexture; ++i) {
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return icon && icon->lpTexture;
    }
};

TEST_F(HudBatchPixels, OverlappingItemsOfTwoTexturesKeepTheirOrderAndTheRestShareDraws) {
    ASSERT_EQ(h.Eval("function icon(id, tex, x, y) {"
                     "  L.addHudItem({type:'icon', id:id, pos:[x, y, 0], w:40, h:40, tex:'res://' + tex + '.png',"
                     "                tex_w:1, tex_h:1}); }"
                     // red, blue over it, red over the blue: each overlaps the one before
                     "icon('a1', 'red', 10, 10); icon('b1', 'blue', 30, 10); icon('a2', 'red', 50, 10);"
                     // an untextured box over the blue and the second red
                     "L.addHudItem({type:'shape', pos:[65, 20, 0], w:10, h:10, face_g:255, face_a:255});"
                     // in turn again, overlapping nothing
                     "icon('a3', 'red', 10, 55); icon('b2', 'blue', 60, 55); icon('a4', 'red', 110, 55);"
                     // an outline, and a small red icon inside it that touches none of its sides
                     "L.addHudItem({type:'shape', pos:[120, 2, 0], w:70, h:48, border_r:255, border_g:255,"
                     "              border_b:255, border_a:255});"
                     "L.addHudItem({type:'icon', id:'a5', pos:[140, 15, 0], w:20, h:20, tex:'res://red.png',"
                     "              tex_w:1, tex_h:1});"
                     "typeof L"),
              "\"object\"");
    for (const char* id : {"a1", "b1", "a2", "a3", "b2", "a4", "a5"}) ASSERT_TRUE(Loaded(id)) << id;
    ZQXGLRecorder rec(true);
    h.Step();
    EXPECT_TRUE(Near(h.Pixel(20, 30), kRed));   // a1 alone
    EXPECT_TRUE(Near(h.Pixel(40, 30), kBlue));  // b1 over a1
    EXPECT_TRUE(Near(h.Pixel(60, 30), kRed));   // a2 over b1
    EXPECT_TRUE(Near(h.Pixel(70, 25), kGreen)); // the box over a2
    EXPECT_TRUE(Near(h.Pixel(80, 30), kRed));   // a2 beside the box
    EXPECT_TRUE(Near(h.Pixel(30, 75), kRed));
    EXPECT_TRUE(Near(h.Pixel(80, 75), kBlue));
    EXPECT_TRUE(Near(h.Pixel(130, 75), kRed));
    EXPECT_TRUE(Near(h.Pixel(150, 25), kRed));   // a5
    EXPECT_TRUE(Near(h.Pixel(130, 25), kBlack)); // inside the outline
    const Rgba white{255, 255, 255, 255};        // a line on a pixel border may take either side
    EXPECT_TRUE(Near(h.Pixel(119, 25), white) || Near(h.Pixel(120, 25), white)) << h.Pixel(119, 25);
    EXPECT_TRUE(Near(h.Pixel(195, 30), kBlack)); // nothing there
    // Red a1; blue b1 and b2; red a2 to a5; the box; the outline.
    EXPECT_EQ(rec.Draws().size(), 5u) << rec.Text();
    SavePixels("hud-batch.png");
}

// A menu dock's entries (the pause menu's choices) are quads of the HUD's
// batch: the entries of one texture and filter, the dock's own picture and
// an icon of them that overlaps nothing make one draw; each entry drew on
// its own before.
TEST_F(HudBatchPixels, MenuDockEntriesJoinTheRunOfTheirTexture) {
    ASSERT_EQ(h.Eval("L.addHudItem({type:'icon', id:'a1', pos:[10, 10, 0], w:40, h:40, tex:'res://red.png',"
                     "              tex_w:1, tex_h:1, filter:1});"
                     "var cell = {tex_u:0, tex_v:0, tex_w:1, tex_h:1, w:40, h:40};"
                     "L.addHudItem({type:'menu_dock', id:'d', pos:[10, 60, 0], w:150, h:40, item_w:50, item_h:40,"
                     "              tex:'res://red.png', filter:1, menu_items:[{id:'m0', state_up:cell},"
                     "              {id:'m1', state_up:cell}, {id:'m2', state_up:cell}]});"
                     "typeof L"),
              "\"object\"");
    ASSERT_TRUE(Loaded("a1"));
    ASSERT_TRUE(EntriesLoaded("d"));
    for (int i = 0; i < 30; ++i) h.Step(); // the entries ease to their size
    ZQXGLRecorder rec(true);
    h.Step();
    EXPECT_TRUE(Near(h.Pixel(30, 30), kRed));   // the icon
    EXPECT_TRUE(Near(h.Pixel(35, 80), kRed));   // the middle of each entry
    EXPECT_TRUE(Near(h.Pixel(85, 80), kRed));
    EXPECT_TRUE(Near(h.Pixel(135, 80), kRed));
    EXPECT_EQ(rec.Draws().size(), 1u) << rec.Text();
    SavePixels("hud-batch-dock.png");
}

} // namespace
