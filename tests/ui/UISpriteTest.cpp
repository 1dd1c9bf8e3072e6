// Sprites and sprite items: program stepping per paint, placement and
// scaling of the drawn frame, marks while loading, auto-free back to the
// division's pool, fathers that are not divisions.
#include "UIFixture.h"
#include "ZQXImage.h"
#include "ZQXJSUISprite.h"
#include "ZQXStream.h"
#include "ZQXUISprite.h"
#include "ZQXUISpriteDIV.h"

namespace ui_sprite_test {

using Calls = std::vector<std::string>;

class UISprite : public UIFixture {
protected:
    RecordingCanvas* c = nullptr;
    void SetUp() override {
        UIFixture::SetUp();
        c = h.recorder;
    }
    // A "UISprite" kept alive in the global sprites[] for the test.
    ZQXUISprite* Sprite(const std::string& description) {
        JS::RootedValue v(CX());
        if (!h.Eval("(this.sprites = this.sprites || []).push(new UISprite(" + description +
                        ")), sprites[sprites.length - 1]",
                    &v) ||
            !v.isObject())
            return nullptr;
        return zqxJSNativeOf<ZQXUISprite>(&v.toObject()).get();
    }
    // A picture of w x h pixels handed over for url (delivered now, without
    // a frame that would paint the tree).
    ZQXRawImage* Picture(const std::string& url, int w, int h_) {
        ZQXRawImage* pic = ZQXRawImage::Create();
        pic->Reset(w, h_, ZQXImage::ARGB8888, 0);
        h.resLib->Complete(url, pic);
        pic->Release();
        h.resLib->Update();
        return pic;
    }
    // A sprite over a loaded 80 x 10 strip of four 20 x 10 frames.
    ZQXUISprite* Strip(const std::string& frames, const std::string& more = "") {
        ZQXUISprite* s = Sprite("{w:20, h:10, image:'strip.png', frames:" + frames + more + "}");
        Picture("res://app/strip.png", 80, 10);
        return s;
    }
    // A shown sprite item of root at (x, y), from root's pool.
    ZQXUISpriteDIV* Item(ZQXUISprite* s, int x = 0, int y = 0) { return root->AddSprite(s, x, y, 0, nullptr); }
    std::vector<std::string> Paint(ZQXUIItem* item, int x = 0, int y = 0) {
        c->calls.clear();
        ZQXPoint p(x, y);
        item->Paint(c, p);
        return c->All();
    }
    // The frame number drawn by each of n paints (-1: nothing drawn).
    std::vector<int> Frames(ZQXUISpriteDIV* item, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            c->calls.clear();
            ZQXPoint p(0, 0);
            item->Paint(c, p);
            out.push_back(c->calls.empty() ? -1 : int(c->calls[0].args[4] / 20));
        }
        return out;
    }
    int PoolSize(ZQXUIDiv* d) {
        int n = 0;
        for (ZQXUISpriteDIV* p = d->lpSpritePool; p && n < 1000; p = p->lpNextFree)
            ++n;
        return n;
    }
};

struct ProgramCase {
    const char* name;
    const char* frames;
    int autofree;
    std::vector<int> shown;
};

// STOP -1, GOTO -2, SHIFT -3, STAY -4, STAYFOR -5, NOTIFY -6, -7 skips.
const ProgramCase kPrograms[] = {
    {"stay", "[0, 1, 2, -4]", 1, {0, 1, 2, 2, 2}},
    {"stayfor_then_wrap", "[0, -5, 3, 1]", 1, {0, 0, 0, 0, 1, 0}},
    {"last_frame_wraps", "[0, 1]", 1, {0, 1, 0, 1}},
    {"stop_restarts_without_autofree", "[0, 1, -1]", 0, {0, 1, 0, 1}},
    {"goto", "[0, 1, 2, -2, 1]", 1, {0, 1, 2, 1, 2}},
    {"shift_is_relative_to_the_shown_entry", "[0, 1, 2, -3, -1]", 1, {0, 1, 2, 1, 2}},
    {"skip_entry_draws_nothing", "[0, -7, 1]", 1, {0, -1, 1, 0}},
    {"below_skip_ends", "[0, -8, 1]", 0, {0, 0, 0}},
    {"notify_without_callback_goes_on", "[0, -6, 1]", 1, {0, 1, 0}},
    {"transform_bits_do_not_change_the_frame", "[0x40003, 0x70001]", 1, {3, 1, 3}},
};

class UISpritePrograms : public UISprite, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(UISpritePrograms, FramesShownPerPaint) {
    const ProgramCase& pc = GetParam();
    ZQXUISpriteDIV* item = Item(Strip(pc.frames));
    item->iAutoFree = pc.autofree;
    EXPECT_EQ(pc.shown, Frames(item, int(pc.shown.size())));
}

INSTANTIATE_TEST_SUITE_P(Programs, UISpritePrograms, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

// Programs with no sound next entry end (-1) instead of reading outside the
// program or looping for ever.
TEST_F(UISprite, StepEndsOnProgramsWithoutASoundNextEntry) {
    struct Case {
        const char* frames;
        int from;
        int next;
    };
    const Case cases[] = {
        {"[]", 0, -1},                  // no entries
        {"[0, -2, -5]", 0, -1},         // GOTO a negative entry
        {"[0, -3, -9]", 0, -1},         // SHIFT before the program
        {"[-6, -6]", 0, -1},            // NOTIFY round and round
        {"[-5, 0, -2, 0]", 3, -1},      // STAYFOR 0 and GOTO jump among themselves
        {"[0, -2]", 0, 0},              // GOTO's missing argument wraps onto entry 0
        {"[0, 1]", 1000, 0},            // a position past the end wraps to 0
        {"[0, 1]", -5, -1},             // a position before the start
        {"[0, -2, 99]", 0, 0},          // a jump past the end wraps to 0
    };
    for (const Case& k : cases) {
        ZQXUISprite* s = Sprite(std::string("{frames:") + k.frames + "}");
        ZQXUISpriteDIV* item = ZQXUISpriteDIV::Create(h.env);
        EXPECT_EQ(k.next, s->ToNext(k.from, item)) << k.frames << " from " << k.from;
        item->Release();
    }
}

TEST_F(UISprite, NotifyCallsTheCallbackOncePerLoop) {
    ZQXUISpriteDIV* item = Item(Strip("[0, 1, -6, -2, 0]"));
    h.Eval("var calls = 0; var who = {}; var it = UIBody.getFirstChild();"
           "while (it.getSprite() === null) it = it.getNext();"
           "it.setCallback(function () { if (this === who) ++calls; }, who)");
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 0, 1}), Frames(item, 6));
    EXPECT_EQ("3", h.Eval("calls"));
}

TEST_F(UISprite, NotifyReturningOneShowsTheItemsIndex) {
    ZQXUISpriteDIV* item = Item(Strip("[0, 1, 2, -6, -2, 0]"));
    h.Eval("var it = UIBody.getFirstChild(); while (it.getSprite() === null) it = it.getNext();"
           "it.setCallback(function () { it.setIndex(1); return 1; })");
    EXPECT_EQ((std::vector<int>{0, 1, 2, 1, 2, 1}), Frames(item, 6));
    // Only the integer 1 stays: true goes on with the program.
    h.Eval("it.setIndex(0); it.setCallback(function () { return true; })");
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0}), Frames(item, 4));
    // A callback that only returns 1 stays on the shown entry.
    h.Eval("it.setIndex(0); it.setCallback(function () { return 1; })");
    EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 2}), Frames(item, 5));
}

TEST_F(UISprite, HeldOrPausedItemsDrawWithoutStepping) {
    ZQXUISpriteDIV* item = Item(Strip("[0, 1, 2]"));
    item->iState = 1;
    EXPECT_EQ((std::vector<int>{0, 0}), Frames(item, 2));
    item->iState = 0;
    h.Eval("UIBody.pauseSprite(true)");
    EXPECT_EQ((std::vector<int>{0, 0}), Frames(item, 2));
    h.Eval("UIBody.pauseSprite(false)");
    EXPECT_EQ((std::vector<int>{0, 1}), Frames(item, 2));
}

TEST_F(UISprite, AutoFreeGoesBackToThePoolAndCallsTheCallbackOnce) {
    ZQXUISprite* s = Strip("[0, 1, -1]");
    EXPECT_EQ(0, PoolSize(root));
    ZQXUISpriteDIV* item = Item(s, 7, 8);
    // The first AddSprite fills the pool with eight, one of them taken.
    EXPECT_EQ(7, PoolSize(root));
    EXPECT_EQ(ZQXUIItem::DISPLAY_SHOWN, item->GetDisplay());
    EXPECT_EQ(20, item->iSize.w);
    EXPECT_EQ(7, item->iPos.x);
    h.Eval("var ends = 0; var it = UIBody.getFirstChild(); while (it.getSprite() === null) it = it.getNext();"
           "it.setCallback(function () { ++ends; })");
    EXPECT_EQ((std::vector<int>{0, 1, -1, -1}), Frames(item, 4));
    EXPECT_EQ("1", h.Eval("ends"));
    EXPECT_EQ(nullptr, item->lpSprite);
    EXPECT_FALSE(item->HasCallback());
    EXPECT_EQ(ZQXUIItem::DISPLAY_HIDDEN, item->GetDisplay());
    EXPECT_EQ(8, PoolSize(root));
    EXPECT_EQ(item, root->lpSpritePool);
    EXPECT_EQ(item, Item(s)); // reused first
    int children = 0;
    for (ZQXUIItem* k = root->FirstChild(); k; k = k->GetNextItem())
        ++children;
    EXPECT_EQ(8, children);
}

// Under a father that is not a division there is no pause flag and no pool:
// the item is hidden, the sprite detached and the callback called once.
TEST_F(UISprite, FatherThatIsNotADivision) {
    ZQXUISprite* s = Strip("[0, -1]");
    ZQXUISpriteDIV* father = Item(s);
    ZQXUISpriteDIV* child = ZQXUISpriteDIV::Create(h.env);
    ASSERT_EQ(0, father->AppendChild(child));
    child->Release();
    child->SetSprite(s);
    h.Eval("var ends = 0");
    JS::RootedValue fn(CX());
    ASSERT_TRUE(h.Eval("(function () { ++ends; })", &fn));
    child->SetCallback(fn, nullptr);
    EXPECT_EQ((std::vector<int>{0, -1, -1}), Frames(child, 3));
    EXPECT_EQ("1", h.Eval("ends"));
    EXPECT_EQ(nullptr, child->lpSprite);
    EXPECT_EQ(ZQXUIItem::DISPLAY_HIDDEN, child->GetDisplay());
    EXPECT_EQ(father, child->GetFather());
}

TEST_F(UISprite, PlacementByHotSpotOffsetsTransformAndMirror) {
    ZQXUISprite* s = Strip("[0x40003, 1]", ", x:5, y:2, offsets:[1, 2, 3]");
    ZQXUISpriteDIV* item = Item(s);
    // Transform code 4 flips the frame about its width: 20 - 5 + 1 left.
    EXPECT_EQ((Calls{"DrawImageRect 84 100 20 10 60 0 4"}), Paint(item, 100, 100));
    // Offsets pad with (0, 0) to the program's length; the odd 3 is dropped.
    ASSERT_EQ(2, s->iOffsets.Num());
    EXPECT_EQ((Calls{"DrawImageRect 95 98 20 10 20 0 0"}), Paint(item, 100, 100));
    h.env->SetMirror(1);
    EXPECT_EQ((Calls{"DrawImageRect 84 100 20 10 60 0 4"}), Paint(item, 100, 100));
    EXPECT_EQ((Calls{"DrawImageRect 105 98 20 10 20 0 0"}), Paint(item, 100, 100));
}

// The spec's example: frame 3, transform 4, hot spot (5, 0), 20 wide: 15 left.
TEST_F(UISprite, TransformFourAtHotSpotFive) {
    ZQXUISpriteDIV* item = Item(Strip("[4 * 65536 + 3]", ", x:5"));
    EXPECT_EQ((Calls{"DrawImageRect 15 40 20 10 60 0 4"}), Paint(item, 30, 40));
}

TEST_F(UISprite, AScaledDrawIgnoresTheTransform) {
    ZQXUISpriteDIV* item = Item(Strip("[0x10002]", ", x:5"));
    EXPECT_EQ((Calls{"DrawImageRect -5 0 20 10 40 0 1"}), Paint(item, 0, 0));
    item->iAutoW = 0;
    item->SetSize(40, 10);
    EXPECT_EQ((Calls{"DrawImageScaled -5 0 40 10 40 0 20 10 0"}), Paint(item, 0, 0));
}

TEST_F(UISprite, ARotatedDrawUsesTheUnshiftedPositionAndHotSpot) {
    ZQXUISpriteDIV* item = Item(Strip("[0x40002]", ", x:5, y:3, offsets:[9, 9]"));
    item->SetRotate(90);
    EXPECT_EQ((Calls{"DrawImageRot 10 20 20 10 40 0 20 10 5 3 90"}), Paint(item, 10, 20));
}

TEST_F(UISprite, MarksWhileLoading) {
    // A 10 x 10 one-frame download mark, centred in the box it is given.
    ZQXRawImage* mark = ZQXRawImage::Create();
    mark->Reset(10, 10, ZQXImage::ARGB8888, 0);
    h.env->iDownloadAni.lpImage = mark;
    h.env->iDownloadAni.iFrameSize = 10;
    h.env->iDownloadAni.iFrameNum = 1;
    ZQXUISprite* unsized = Sprite("{image:'a.png', frames:[0]}");
    ZQXUISprite* sized = Sprite("{w:20, h:40, image:'b.png', frames:[0]}");
    h.resLib->Find("res://app/a.png")->iState = ZQXResStub::STATE_LOADING;
    h.resLib->Find("res://app/b.png")->iState = ZQXResStub::STATE_LOADING;
    ZQXUISpriteDIV* a = Item(unsized);
    ZQXUISpriteDIV* b = Item(sized);
    EXPECT_EQ((Calls{"DrawImageRect 10 10 10 10 0 0 0"}), Paint(a)); // 30 x 30
    EXPECT_EQ((Calls{"DrawImageRect 5 15 10 10 0 0 0"}), Paint(b));  // 20 x 40
    // Queued (not yet loading): nothing.
    h.resLib->Find("res://app/b.png")->iState = ZQXResStub::STATE_QUEUED;
    EXPECT_TRUE(Paint(b).empty());
}

TEST_F(UISprite, ImageRequestsAndWhatIsNotAnImage) {
    ZQXUISprite* s = Sprite("{w:4, h:4, image:['c.png', 9, 3], frames:[0]}");
    ASSERT_FALSE(h.resLib->requests.empty());
    const FakeResLib::Request& r = h.resLib->requests.back();
    EXPECT_EQ("res://app/c.png", r.url);
    EXPECT_EQ(9u, r.flags);
    EXPECT_EQ(3, r.priority);
    EXPECT_EQ(1, h.resLib->Find("res://app/c.png")->locks);
    Sprite("{image:'d.png'}");
    EXPECT_EQ(4u, h.resLib->requests.back().flags);
    EXPECT_EQ(0, h.resLib->requests.back().priority);
    // The same URL again asks for nothing.
    const size_t n = h.resLib->requests.size();
    s->SetImageURL(s->sImageURL, 9, 3);
    EXPECT_EQ(n, h.resLib->requests.size());
    // Something that is not a picture is let go.
    ZQXUISprite* t = Sprite("{w:4, h:4, image:'e.txt', frames:[0]}");
    ZQXUISpriteDIV* holder = Item(t);
    ZQXUISpriteDIV* other = ZQXUISpriteDIV::Create(h.env); // any non-picture object
    h.resLib->Complete("res://app/e.txt", other);
    other->Release();
    h.resLib->Update();
    EXPECT_EQ(nullptr, t->lpResStub);
    EXPECT_EQ(0, h.resLib->Find("res://app/e.txt")->locks);
    EXPECT_TRUE(Paint(holder).empty());
    // A failed load is let go too.
    h.resLib->Fail("res://app/c.png");
    h.resLib->Update();
    EXPECT_EQ(nullptr, s->lpResStub);
    EXPECT_EQ(0, h.resLib->Find("res://app/c.png")->locks);
}

// The strip fixture: four 8 x 8 frames, red, green, blue and white.
TEST_F(UISprite, FrameRectanglesCutTheStripFixture) {
    ZQXStream* in = ZQXStream::OpenFile(ZQXString(ZQX_TEST_DATA_DIR "/ui/sprite_strip.png"), 0);
    ASSERT_NE(nullptr, in);
    ZQXRawImage* strip = ZQXRawImage::Create();
    ASSERT_EQ(0, strip->LoadFmStream(in, ZQXImage::ARGB8888));
    in->Close();
    ZQXUISprite* s = Sprite("{w:8, h:8, image:'fixture.png', frames:[2, 0, 3]}");
    h.resLib->Complete("res://app/fixture.png", strip);
    strip->Release();
    h.resLib->Update();
    ZQXUISpriteDIV* item = Item(s);
    const unsigned long expected[] = {0xFF0000FFu, 0xFFFF0000u, 0xFFFFFFFFu};
    for (unsigned long argb : expected) {
        c->calls.clear();
        ZQXPoint p(0, 0);
        item->Paint(c, p);
        ASSERT_EQ(1u, c->calls.size());
        const CanvasCall& call = c->calls[0];
        ASSERT_EQ("DrawImageRect", call.op);
        EXPECT_EQ(8, call.args[2]);
        ZQXRawImage* img = static_cast<ZQXRawImage*>(call.image);
        EXPECT_EQ(argb, img->GetPixelColor(int(call.args[4]) + 4, 4) | 0xFF000000u) << call.Text();
    }
}

// Painting through the draw list steps visible sprite items once per frame.
TEST_F(UISprite, TheDrawListStepsSpritesOncePerFrame) {
    ZQXUISpriteDIV* item = Item(Strip("[0, 1, 2, 3]"));
    h.Step();
    EXPECT_EQ(1, item->iIndex);
    h.Step(2);
    EXPECT_EQ(3, item->iIndex);
}

} // namespace ui_sprite_test
