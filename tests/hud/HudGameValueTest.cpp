// Game value binding: a source binds and unbinds items, never another
// source's binding, and no item keeps a source that has gone or a source
// an item that has gone.
#include "HudFixture.h"

namespace {

// A source of two quantities.
class TestSource : public ZQXGameValueSource {
public:
    int values[2] = {30, 7};
    int GetGameValue(int index) override { return values[index & 1]; }
    int GetGameFullValue(int) override { return 100; }
};

// An item that keeps a binding, as bars and value texts do: it reads the
// value at once and on every update.
class BoundItem : public ZQX3DHudItem {
public:
    ZQXGameValueSource* source = nullptr;
    int index = 0;
    int value = 0;
    explicit BoundItem(ZQXUI3DLayer* layer) : ZQX3DHudItem(layer) {}
    int BindToGameValue(ZQXGameValueSource* s, int i) override {
        source = s;
        index = i;
        if (s) value = s->GetGameValue(i);
        return 0;
    }
    ZQXGameValueSource* GetGameValueSource() override { return source; }
    int Update() override {
        if (source) value = source->GetGameValue(index);
        return UpdateChildren();
    }
    void Releasei() override { delete this; }
};

class HudGameValue : public HudFixture {};

TEST_F(HudGameValue, ABoundItemReadsItsSourceAndOnlyThatSourceUnbindsIt) {
    TestSource a, b;
    BoundItem* item = new BoundItem(layer);
    EXPECT_EQ(a.BindToHud(item, 1), 0);
    EXPECT_EQ(item->value, 7); // read before any update
    EXPECT_EQ(item->GetGameValueSource(), &a);
    EXPECT_EQ(b.UnbindFmHud(item), 0);
    EXPECT_EQ(item->GetGameValueSource(), &a);
    EXPECT_EQ(a.GetGameMinValue(0), 0);
    EXPECT_EQ(b.BindToHud(item, 0), 0); // a new source replaces the binding
    EXPECT_EQ(a.BoundItems().Num(), 0);
    EXPECT_EQ(b.BoundItems().Num(), 1);
    EXPECT_EQ(b.UnbindFmHud(item), 0);
    EXPECT_EQ(item->GetGameValueSource(), nullptr);
    EXPECT_EQ(b.BoundItems().Num(), 0);
    EXPECT_EQ(a.BindToHud(nullptr, 0), 0);
    EXPECT_EQ(a.UnbindFmHud(nullptr), 0);
    item->Release();
}

TEST_F(HudGameValue, AnItemThatKeepsNoBindingStaysUnbound) {
    TestSource a;
    ZQX3DHudItem* shape = Make("{type:'shape'}");
    EXPECT_EQ(a.BindToHud(shape, 0), 0);
    EXPECT_EQ(shape->GetGameValueSource(), nullptr);
    EXPECT_EQ(a.BoundItems().Num(), 0);
    shape->Release();
}

TEST_F(HudGameValue, AGoneSourceUnbindsItsItemsAndAGoneItemLeavesItsSource) {
    BoundItem* kept = new BoundItem(layer);
    BoundItem* freed = new BoundItem(layer);
    auto* source = new TestSource;
    source->BindToHud(kept, 0);
    source->BindToHud(freed, 1);
    freed->Release();
    EXPECT_EQ(source->BoundItems().Num(), 1);
    delete source;
    EXPECT_EQ(kept->GetGameValueSource(), nullptr);
    kept->Update(); // reads nothing
    EXPECT_EQ(kept->value, 30);
    kept->Release();
}

} // namespace
