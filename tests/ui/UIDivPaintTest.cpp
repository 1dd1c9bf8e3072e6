#include "UIFixture.h"
#include "ZQXDate.h"
#include "ZQXImage.h"

namespace ui_div_paint_test {

class UIDivPaint : public UIFixture {
protected:
    RecordingCanvas* c = nullptr;
    void SetUp() override {
        UIFixture::SetUp();
        c = h.recorder;
    }
    ZQXUIDiv* Box(const std::string& literal) {
        JS::RootedObject obj(CX(), Obj(literal));
        ZQXUIDiv* d = Add(root, Div());
        d->ApplyFrom(obj);
        return d;
    }
    std::vector<std::string> Paint(ZQXUIDiv* d, int x = 0, int y = 0) {
        c->calls.clear();
        ZQXPoint p(x, y);
        d->Paint(c, p);
        return c->All();
    }
    // A picture the fake library hands over for url.
    ZQXRawImage* Picture(const std::string& url, int w, int h_) {
        ZQXRawImage* pic = ZQXRawImage::Create();
        if (w && h_) pic->Reset(w, h_, ZQXImage::ARGB8888, 0);
        h.resLib->Complete(url, pic);
        pic->Release();
        h.Step();
        return pic;
    }
};

using Calls = std::vector<std::string>;

TEST_F(UIDivPaint, OpaqueRoundedBackground) {
    ZQXUIDiv* d = Box("{w:30, h:20, background:0xff0000, corner:4}");
    EXPECT_EQ((Calls{"SetDrawColor 4294901760", "FillRoundRect 5 6 30 20 4"}), Paint(d, 5, 6));
    ZQXUIDiv* black = Box("{w:3, h:2, background:0}");
    EXPECT_EQ((Calls{"SetDrawColor 4278190080", "FillRect 0 0 3 2"}), Paint(black));
}

TEST_F(UIDivPaint, ABackgroundClearedByTextIsNotDrawn) {
    ZQXUIDiv* d = Box("{w:30, h:20, background:0xff0000}");
    h.Eval("UIBody.getFirstChild().setBackground('none')");
    EXPECT_TRUE(Paint(d).empty());
}

TEST_F(UIDivPaint, SquareAndRoundBorders) {
    ZQXUIDiv* d = Box("{w:30, h:20, bordersize:2, bordercolor:0x00ff00}");
    EXPECT_EQ((Calls{"SetDrawColor 4278255360", "SetPenSize 2", "FillRect 0 0 30 2", "FillRect 0 0 2 20",
                     "FillRect 0 18 30 2", "FillRect 28 0 2 20", "SetPenSize 1"}),
              Paint(d));
    ZQXUIDiv* r = Box("{w:30, h:20, bordersize:3, corner:5}");
    EXPECT_EQ((Calls{"SetDrawColor 0", "SetPenSize 3", "DrawRoundRect 0 0 30 20 5", "SetPenSize 1"}),
              Paint(r));
}

TEST_F(UIDivPaint, ExtraBorderStyles) {
    ZQXUIDiv* dash = Box("{w:10, h:20, exborder_size:[1,0,0,0], exborder_style:[1,0,0,0], exborder_color:[5,0,0,0]}");
    EXPECT_EQ((Calls{"SetDrawColor 4278190085", "FillRect 4 5 1 6", "FillRect 4 13 1 6", "FillRect 4 21 1 4"}),
              Paint(dash, 5, 5));
    ZQXUIDiv* dot = Box("{w:20, h:3, exborder_size:[0,0,0,2], exborder_style:[0,0,0,2]}");
    EXPECT_EQ((Calls{"SetDrawColor 0", "FillRect 0 3 6 2", "FillRect 8 3 2 2", "FillRect 12 3 6 2"}),
              Paint(dot));
    // Order left, right, top, bottom; colours and styles left, top, right, bottom.
    ZQXUIDiv* all = Box("{w:4, h:4, exborder_size:[1,1,1,1], exborder_color:[1,2,3,4], exborder_style:[0,0,0,9]}");
    EXPECT_EQ((Calls{"SetDrawColor 4278190081", "FillRect 4 4 1 6", "SetDrawColor 4278190083", "FillRect 9 4 1 6",
                     "SetDrawColor 4278190082", "FillRect 4 4 6 1", "SetDrawColor 4278190084"}),
              Paint(all, 5, 5));
}

// A strip outside the clip is not drawn, and along a long strip only the
// dashes over the clip are: a huge box costs what shows.
TEST_F(UIDivPaint, ExtraBorderDrawsOnlyTheDashesThatShow) {
    c->SetClip(ZQXRect(0, 0, 40, 20));
    ZQXUIDiv* d = Box("{w:10, h:100000, exborder_size:[1,1,0,0], exborder_style:[1,1,0,0]}");
    // The left strip runs from y -50001 (below the top one, far above the
    // clip): its dashes every 8 pixels meet the clip at -1, 7 and 15.
    EXPECT_EQ((Calls{"SetDrawColor 0", "FillRect 4 -1 1 6", "FillRect 4 7 1 6", "FillRect 4 15 1 6"}),
              Paint(d, 5, -50000));
    ZQXUIDiv* dots = Box("{w:2000000000, h:4, exborder_size:[0,0,0,2], exborder_style:[0,0,0,2]}");
    EXPECT_EQ((Calls{"SetDrawColor 0", "FillRect -4 4 6 2", "FillRect 4 4 2 2", "FillRect 8 4 6 2", "FillRect 16 4 2 2",
                     "FillRect 20 4 6 2", "FillRect 28 4 2 2", "FillRect 32 4 6 2"}),
              Paint(dots, -1000000000, 0)); // periods of 12 from -1000000000 reach -4 and 8 ... 32
}

struct RepeatCase {
    const char* repeat;
    std::vector<std::string> draws;
};

class UIDivRepeat : public UIDivPaint, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(UIDivRepeat, PictureCopiesCoverTheBox) {
    ZQXUIDiv* d = Box(std::string("{w:20, h:10, outter:[1,0,0,0], img_repeat:'") + GetParam().repeat +
                      "', image:'p.png'}");
    Picture("res://app/p.png", 8, 6);
    std::vector<std::string> draws;
    for (const std::string& call : Paint(d))
        if (call.rfind("DrawImage", 0) == 0) draws.push_back(call);
    EXPECT_EQ(GetParam().draws, draws) << GetParam().repeat;
    EXPECT_EQ("SetClipIn -1 0 21 10", c->Of("SetClipIn").at(0));
    EXPECT_EQ(1u, c->Of("SetClip").size()); // restored
}

INSTANTIATE_TEST_SUITE_P(
    Repeats, UIDivRepeat,
    ::testing::Values(RepeatCase{"none", {"DrawImage -1 0 0"}},
                      RepeatCase{"x", {"DrawImage -1 0 0", "DrawImage 7 0 0", "DrawImage 15 0 0"}},
                      RepeatCase{"v", {"DrawImage -1 0 0", "DrawImage -1 6 0"}},
                      RepeatCase{"both", {"DrawImage -1 0 0", "DrawImage 7 0 0", "DrawImage 15 0 0", "DrawImage -1 6 0",
                                          "DrawImage 7 6 0", "DrawImage 15 6 0"}},
                      RepeatCase{"scale", {"DrawImageScaled -1 0 21 10 0 0 8 6 0"}}),
    [](const ::testing::TestParamInfo<RepeatCase>& i) { return std::string(i.param.repeat); });

// A small picture tiled over a huge box: only the copies that meet the clip
// are drawn, at the places the whole tiling gives them.
struct TileCase {
    const char* repeat;
    int count;
    std::string first, last;
};

class UIDivTiling : public UIDivPaint, public ::testing::WithParamInterface<TileCase> {};

TEST_P(UIDivTiling, OnlyTheCopiesOverTheClipAreDrawn) {
    // Placed off the screen: the frames the fixture steps draw nothing of it.
    ZQXUIDiv* d =
        Box(std::string("{x:5000, w:1000, h:1000, img_repeat:'") + GetParam().repeat + "', image:'t.png'}");
    Picture("res://app/t.png", 2, 2);
    c->SetClip(ZQXRect(0, 0, 40, 20));
    // Copies every 2 pixels from (-901, -3): columns -1 .. 39, rows -1 .. 19.
    const std::vector<std::string> draws = [&] {
        Paint(d, -901, -3);
        return c->Of("DrawImage");
    }();
    ASSERT_EQ(size_t(GetParam().count), draws.size());
    EXPECT_EQ(GetParam().first, draws.front());
    EXPECT_EQ(GetParam().last, draws.back());
}

INSTANTIATE_TEST_SUITE_P(Repeats, UIDivTiling,
                         ::testing::Values(TileCase{"both", 21 * 11, "DrawImage -1 -1 0", "DrawImage 39 19 0"},
                                           TileCase{"h", 21, "DrawImage -1 -3 0", "DrawImage 39 -3 0"},
                                           TileCase{"v", 11, "DrawImage -901 -1 0", "DrawImage -901 19 0"}),
                         [](const ::testing::TestParamInfo<TileCase>& i) { return std::string(i.param.repeat); });

TEST_F(UIDivPaint, ATiledBoxOutsideTheClipDrawsNoCopy) {
    ZQXUIDiv* d = Box("{x:5000, w:1000, h:1000, img_repeat:'both', image:'t.png'}");
    Picture("res://app/t.png", 2, 2);
    Paint(d, 5000, 0);
    EXPECT_TRUE(c->Of("DrawImage").empty());
    // The largest boxes at either end of the range: sums neither wrap nor
    // overflow (the sanitizer build checks), and nothing of them shows.
    ZQXUIDiv* huge = Box("{x:5000, w:2147483647, h:2147483647, outter:[0,0,2147483647,2147483647],"
                         " img_repeat:'both', image:'t.png', bordersize:3, corner:0,"
                         " exborder_size:[1,1,1,1], exborder_style:[1,2,1,2]}");
    Paint(huge, 2147483647, 2147483647);
    EXPECT_TRUE(c->Of("DrawImage").empty());
    EXPECT_EQ(4u, c->Of("FillRect").size()); // the border's four sides, left to the canvas's clip
    Paint(huge, -2147483647 - 1, -2147483647 - 1);
    EXPECT_TRUE(c->Of("DrawImage").empty());
}

TEST_F(UIDivPaint, AnEmptyPictureIsDrawnOnce) {
    ZQXUIDiv* d = Box("{w:20, h:10, img_repeat:'both', image:'e.png'}");
    Picture("res://app/e.png", 0, 0);
    EXPECT_EQ((Calls{"SetClipIn 0 0 20 10", "DrawImage 0 0 0", "SetClip 0 0 4096 4096"}), Paint(d));
}

// While the picture loads the download mark stands in its place, frame by
// frame with the clock; a mark without frames draws nothing.
TEST_F(UIDivPaint, TheDownloadMarkStandsInWhileLoading) {
    ZQXUIDiv* d = Box("{w:40, h:20, image:'slow.png'}");
    ZQXRawImage* mark = ZQXRawImage::Create();
    mark->Reset(32, 8, ZQXImage::ARGB8888, 0);
    Env()->iDownloadAni.lpImage = mark;
    Env()->iDownloadAni.iFrameSize = 8;
    Env()->iDownloadAni.iFrameNum = 4;
    ZQXScopedClock clock(256 * 6 + 100); // frame 6 & 3 = 2
    EXPECT_EQ((Calls{"DrawImageRect 16 6 8 8 16 0 0"}), Paint(d));
    ZQXDate::AdvanceTime(256);
    EXPECT_EQ((Calls{"DrawImageRect 16 6 8 8 24 0 0"}), Paint(d));
    Env()->iDownloadAni.iFrameNum = 0; // a picture that did not load
    EXPECT_TRUE(Paint(d).empty());
}

TEST_F(UIDivPaint, AFailedStubDrawsTheErrorMarkWhichIsNothing) {
    ZQXUIDiv* d = Box("{w:40, h:20, image:'gone.png'}");
    d->lpImageStub->iState = ZQXResStub::STATE_FAILED;
    EXPECT_TRUE(Paint(d).empty());
}

TEST_F(UIDivPaint, AOnePieceFrameIsANinePatchOverTheOuterBox) {
    ZQXUIDiv* d = Box("{w:40, h:20, outter:[1,2,3,4], frame_size:[5,6,7,8], frame_image:'f.png', image:'i.png'}");
    Picture("res://app/f.png", 16, 16);
    EXPECT_EQ((Calls{"Draw3x3Image 9 8 44 26 5 6 7 8"}), Paint(d, 10, 10));
}

TEST_F(UIDivPaint, ClippedChildrenAreCutAtTheClientArea) {
    ZQXUIDiv* d = Box("{x:0, y:0, w:100, h:50, clip:true, margins:[10,10,10,10]}");
    Add(d, Item("kid", -5, -5));
    h.Step();
    const auto clips = h.recorder->Of("SetClipIn");
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ("SetClipIn 10 10 80 30", clips.back());
    EXPECT_NE(std::find(painted.begin(), painted.end(), "kid 5,5"), painted.end());
}

TEST_F(UIDivPaint, MirroredClipsMirrorTheirX) {
    ZQXUIDiv* d = Box("{x:0, y:0, w:100, h:50, clip:true, margins:[10,0,0,0]}");
    Env()->SetMirror(1);
    ZQXPoint origin(0, 0);
    c->calls.clear();
    d->EnterCQD(c, origin);
    EXPECT_EQ("SetClipIn 220 0 90 50", c->Of("SetClipIn").at(0)); // [10, 100) mirrored on 320
    d->ExitCQD(c, origin);
    EXPECT_EQ(0, origin.x);
}

// Whole subtrees drawn by a division sort by y with a shell sort.
TEST_F(UIDivPaint, TreeDrawingSortsByY) {
    ZQXUIDiv* d = Box("{x:0, y:0, w:100, h:100, ysort:true}");
    for (int y : {30, 10, 20, 10, 0})
        Add(d, Item("y" + std::to_string(y), 0, y));
    painted.clear();
    ZQXPoint origin(0, 0);
    d->DrawTree(c, origin);
    std::string order;
    for (const std::string& p : painted)
        order += p + "|";
    EXPECT_EQ("y0 0,0|y10 0,10|y10 0,10|y20 0,20|y30 0,30|", order);
    d->SetDisplay(0);
    painted.clear();
    d->DrawTree(c, origin);
    EXPECT_TRUE(painted.empty());
}

// Past the exchange and shell sorts' bound, children sort stably by y:
// ties keep their list order, in the tree walk and in the draw list alike.
TEST_F(UIDivPaint, ManyChildrenSortStablyByY) {
    const int n = int(ZQXGenUIEnv::kMostPlainSort) + 200;
    for (bool tree : {true, false}) {
        ZQXUIDiv* d = Box(std::string("{x:0, y:0, w:100, h:100, ysort:true, tree_mode:") + (tree ? "1" : "0") + "}");
        for (int i = 0; i < n; ++i)
            Add(d, Item("k" + std::to_string(i), 0, (i * 7) % 10, 1, 1));
        painted.clear();
        if (tree) {
            ZQXPoint origin(0, 0);
            d->DrawTree(c, origin);
        } else {
            h.Step();
        }
        std::vector<std::string> kids;
        for (const std::string& p : painted)
            if (p[0] == 'k') kids.push_back(p.substr(0, p.find(' ')));
        ASSERT_EQ(size_t(n), kids.size()) << tree;
        int lastY = -1, lastIndex = -1;
        for (const std::string& p : kids) {
            const int index = std::stoi(p.substr(1)), y = (index * 7) % 10;
            EXPECT_TRUE(y > lastY || (y == lastY && index > lastIndex)) << p << " after k" << lastIndex;
            lastY = y;
            lastIndex = index;
        }
        root->RemoveChild(d);
    }
}

} // namespace ui_div_paint_test
