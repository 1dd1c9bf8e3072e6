// Touch dispatch through the HUD tree: the order of each pass, items that
// take no touches or are hidden, the first taker ending the walk, and
// handlers that remove items while the walk runs; then a pen press on the
// page reaching a child through the layer.
#include "HudFixture.h"

namespace {

class HudTouch : public HudFixture {
protected:
    LogItem* f = nullptr;
    LogItem* a = nullptr;
    LogItem* b = nullptr;
    LogItem* c = nullptr;

    void SetUp() override {
        HudFixture::SetUp();
        f = Log("f");
        a = Log("a");
        b = Log("b");
        c = Log("c");
        for (LogItem* i : {a, b, c}) {
            f->AppendChild(i);
            i->Release();
        }
    }
    void TearDown() override {
        if (f) f->Release();
        HudFixture::TearDown();
    }
};

TEST_F(HudTouch, PassZeroWalksFirstToLastAndOtherPassesLastToFirst) {
    EXPECT_EQ(f->CastTouchEvent(0, 5, 6, 1, 0), 0);
    EXPECT_EQ(f->CastTouchEvent(0, 5, 6, 1, 1), 0);
    EXPECT_EQ(HudLog(), (std::vector<std::string>{"a touch 0", "b touch 0", "c touch 0", "c touch 1", "b touch 1",
                                                "a touch 1"}));
}

TEST_F(HudTouch, ItemsWithoutTouchesAreSkippedHiddenOnesAnswerNothingAndTheFirstTakerEndsTheWalk) {
    b->iUIEvent = 0;
    c->take = 1;
    EXPECT_EQ(f->CastTouchEvent(2, 0, 0, 0, 0), 1);
    EXPECT_EQ(HudLog(), (std::vector<std::string>{"a touch 0", "c touch 0"}));
    HudLog().clear();
    a->take = 1;
    EXPECT_EQ(f->CastTouchEvent(2, 0, 0, 0, 1), 1);
    EXPECT_EQ(HudLog(), (std::vector<std::string>{"c touch 1"}));
    HudLog().clear();
    f->SetDisplay(0);
    EXPECT_EQ(f->OnTouchEvent(2, 0, 0, 0, 0), 0);
    EXPECT_EQ(HudLog(), (std::vector<std::string>{"f touch 0"})); // its own log line only
}

TEST_F(HudTouch, HandlersMayRemoveTheNextItemOrTheirFatherDuringTheWalk) {
    b->onTouch = [&] {
        f->RemoveChild(a); // the next of the backward walk
        b->onTouch = nullptr;
    };
    EXPECT_EQ(f->CastTouchEvent(0, 0, 0, 0, 1), 0);
    EXPECT_EQ(HudLog(), (std::vector<std::string>{"c touch 1", "b touch 1", "a freed"}));
    HudLog().clear();
    c->onTouch = [&] {
        LogItem* father = f;
        f = nullptr;
        father->Release(); // the walk's own hold keeps it to the end
    };
    EXPECT_EQ(f->CastTouchEvent(0, 0, 0, 0, 0), 0);
    EXPECT_EQ(HudLog(), (std::vector<std::string>{"b touch 0", "c touch 0", "b freed", "c freed", "f freed"}));
}

// In the product a press goes from the UI environment to the top layer,
// which offers it to its top-level items taking touches, then down the tree.
TEST_F(HudTouch, APenPressReachesAChildThroughTheLayerInBothPasses) {
    ZQX3DHudItem* top = Top("{type:'shape', ui_event:1}");
    ASSERT_NE(top, nullptr);
    f->RemoveChild(b);
    b = Log("b");
    top->AppendChild(b);
    b->Release();
    layer->MakeTop();
    HudLog().clear();
    h.Pen(2, 12, 34);
    h.Step();
    std::vector<std::string> touches;
    for (const std::string& line : HudLog())
        if (line.find(" touch ") != std::string::npos) touches.push_back(line);
    EXPECT_EQ(touches, (std::vector<std::string>{"b touch 0", "b touch 1"}));
}

} // namespace
