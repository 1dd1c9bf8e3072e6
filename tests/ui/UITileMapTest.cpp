/*
 * Checks tile maps from two sides: the C++ fields of the layers, and what script reads through the
 * map's global, usually m. A typical test builds a map from an object literal, answers its
 * requests with ServeImage and ServeDef, runs h.Step so that the layers take in what arrived, and
 * then compares. Readiness checks on served resources therefore come after the Step. Cells are
 * signed 16-bit words in row order, index y * mapw + x, and a negative value -k names animation k,
 * counted from 1. Layer 0 comes from the map's own attributes, later layers from its layers array.
 */
#include "UITileMapFixture.h"

namespace {

// Tile layers and maps from attributes and map definitions: cells,
// readiness, layers, sizes; checked natively and through script.
class TileMaps : public TileMapFixture {};

// 3 x 2 cells of 16 x 8, two animations, values that name animations 1, 2
// and the missing 3, collision words, no extra words.
MapDefWords SmallDef() {
    // The order of the words is the file format: header, animation count, a frame count with its
    // frames per animation, a reserved word, mapw * maph values, then a collision flag and an
    // extra flag, each followed by one word per cell only when it is set. Any word added or left
    // out shifts everything after it.
    MapDefWords d = MapDefWords::Head(3, 2, 16, 8);
    d.Add({2, 2, 5, 6, 1, 7}); // n = 2: frames {5, 6} and {7}
    d.Add({0});                // reserved
    d.Add({1, 0x402, -1, -2, -3, 1023});
    d.Add({1, 0, 0x31, 0, -4, 0, 0x12}); // collision flag, 6 words
    d.Add({0});                          // no extra words
    return d;
}

TEST_F(TileMaps, AMapDefinitionFillsTheLayer) {
    ZQXUITileMap* map = Map("{image:'t.png', mapdef:'m.map'}");
    ZQXUITileMapLayer* layer = map->Layer(0);
    // Two requests in all for the picture, one by the layer and one by the division.
    EXPECT_EQ(1, Requests("res://app/t.png") - 1); // the division asks for its picture too
    EXPECT_EQ(1, Requests("res://app/m.map"));
    ServeImage("t.png");
    ServeDef("m.map", SmallDef());
    h.Step();
    EXPECT_EQ(1, layer->IsReady());
    EXPECT_EQ(1, map->iReady);
    EXPECT_EQ(3, layer->iMapW);
    EXPECT_EQ(2, layer->iMapH);
    // Pixel size is cells times cell size: 3 * 16 = 48 and 2 * 8 = 16.
    EXPECT_EQ(48, layer->iPixelW);
    EXPECT_EQ(16, layer->iPixelH);
    ASSERT_EQ(2, layer->iAnis.Num());
    ASSERT_EQ(2, layer->iAnis[0].iFrames.Num());
    EXPECT_EQ(5, layer->iAnis[0].iFrames[0]);
    EXPECT_EQ(6, layer->iAnis[0].iFrames[1]);
    ASSERT_EQ(1, layer->iAnis[1].iFrames.Num());
    EXPECT_EQ(7, layer->iAnis[1].iFrames[0]);
    EXPECT_EQ(0, layer->iAnis[1].iReserved[0]);
    // -3 names an animation that does not exist: stored as 0.
    EXPECT_EQ("[1, 1026, -1, -2, 0, 1023]", h.Eval("[m.getCellImg(0,0),m.getCellImg(1,0),m.getCellImg(2,0),"
                                              "m.getCellImg(0,1),m.getCellImg(1,1),m.getCellImg(2,1)]"));
    // The collision words come back unchanged as signed numbers: 0x31 is 49, 0x12 is 18, and -4
    // keeps its sign through the two bytes of the file.
    EXPECT_EQ("[0, 49, 0, -4, 0, 18]", h.Eval("[m.getCellColide(0,0),m.getCellColide(1,0),m.getCellColide(2,0),"
                                         "m.getCellColide(0,1),m.getCellColide(1,1),m.getCellColide(2,1)]"));
    EXPECT_EQ(0, layer->iExtras.Num());
    EXPECT_EQ("0", h.Eval("m.getCellExtra(1,1)"));
    EXPECT_EQ("[16, 8, 3, 2]", h.Eval("[m.getCellW(),m.getCellH(),m.getMapW(),m.getMapH()]"));
    EXPECT_EQ("\"res://app/m.map\"", h.Eval("m.getMapDefURL()"));
}

TEST_F(TileMaps, BothFlagsZeroLeaveCollisionAndExtraReadingZero) {
    ZQXUITileMap* map = Map("{image:'t.png', mapdef:'m.map'}");
    ServeImage("t.png");
    // No animations, the reserved word, four cell values, then both flags as 0 with no words
    // behind them.
    ServeDef("m.map", MapDefWords::Head(2, 2, 8, 8).Add({0, 0, 1, 2, 3, 4, 0, 0}));
    h.Step();
    ZQXUITileMapLayer* layer = map->Layer(0);
    EXPECT_EQ("[0, 0, 0, 0]", h.Eval("[m.getCellColide(0,0),m.getCellColide(1,1),m.getCellExtra(0,0),"
                                  "m.getCellExtra(1,1)]"));
    // The reads above must not create the array; it appears with the first write below, at full
    // size (2 * 2 = 4) and zero except for the written cell, index 0 * 2 + 1 = 1.
    EXPECT_EQ(0, layer->iColides.Num());
    h.Eval("m.setCellColide(1,0,9)");
    ASSERT_EQ(4, layer->iColides.Num());
    EXPECT_EQ("[0, 9, 0, 0]", h.Eval("[m.getCellColide(0,0),m.getCellColide(1,0),m.getCellColide(0,1),"
                                  "m.getCellColide(1,1)]"));
    EXPECT_EQ(0, layer->iExtras.Num());
}

// A file shorter than its fields say reads zeros for the rest and still
// loads.
TEST_F(TileMaps, AShortFileReadsZeros) {
    ZQXUITileMap* map = Map("{image:'t.png', mapdef:'m.map'}");
    ServeImage("t.png");
    MapDefWords d = MapDefWords::Head(4, 2, 8, 8).Add({0, 0}).Add({5, 6, 7, 8, 9, 10, 11, 12}).Add({1}).Add(3, 8);
    // Five header words, the animation count, the reserved word and three values make 10 words or
    // 20 bytes. Byte 21 is the low half of the fourth value, 8, but cell (3,0) must read 0: half a
    // word counts as missing.
    ServeDef("m.map", d, 2 * 10 + 1); // the header, three values and half a word
    h.Step();
    ZQXUITileMapLayer* layer = map->Layer(0);
    EXPECT_EQ(1, layer->IsReady());
    ASSERT_EQ(8, layer->iValues.Num());
    EXPECT_EQ("[5, 6, 7, 0, 0]", h.Eval("[m.getCellImg(0,0),m.getCellImg(1,0),m.getCellImg(2,0),"
                                    "m.getCellImg(3,0),m.getCellImg(3,1)]"));
    EXPECT_EQ(0, layer->iColides.Num()); // its flag read as 0
}

// Sizes are computed in 64 bits and checked before anything is allocated.
struct CapCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    MapDefWords def;
    // True when the layer must end up ready with cells; false when it must stay empty and log the
    // refusal.
    bool loads;
};

// TEST_P needs a fixture that also has WithParamInterface; each CapCase gets a fresh fixture, so
// no case sees another's layer.
class TileMapCaps : public TileMaps, public ::testing::WithParamInterface<CapCase> {};

TEST_P(TileMapCaps, HugeDefinitionsAreRefusedBeforeAllocation) {
    ZQXUITileMap* map = Map("{image:'t.png', mapdef:'m.map'}");
    ServeImage("t.png");
    ServeDef("m.map", GetParam().def);
    // The definition is read during h.Step, so the capture has to be in place before that call to
    // hold the refusal line.
    LogCapture log;
    h.Step();
    ZQXUITileMapLayer* layer = map->Layer(0);
    EXPECT_EQ(GetParam().loads ? 1 : 0, layer->IsReady());
    EXPECT_EQ(GetParam().loads, layer->iValues.Num() > 0);
    if (!GetParam().loads) {
        // A refusal leaves nothing half done: no animations, no cells, and a map that never turns
        // ready although its picture has arrived.
        EXPECT_EQ(0, layer->iAnis.Num());
        EXPECT_EQ(0, map->iReady);
        EXPECT_TRUE(log.Has("Map definition refused"));
        EXPECT_EQ("0", h.Eval("m.getCellImg(5,5)"));
    }
}

// A 2 x 2 map whose file really contains count animations of the given number of frames. The
// closing words are the reserved one, four cell values of 1 and two zero flags.
MapDefWords Anims(int count, int frames) {
    MapDefWords d = MapDefWords::Head(2, 2, 8, 8).Add({count});
    // Add({frames}) appends the one word that gives the frame count, while Add(1, frames) appends
    // the word 1 that many times; the braces choose the overload.
    for (int i = 0; i < count; ++i)
        d.Add({frames}).Add(1, frames);
    return d.Add({0, 1, 1, 1, 1, 0, 0});
}

// The cell bound is 4194304, which is 2048 * 2048 and still loads; 2049 * 2048 = 4196352 is
// refused. For frames the total over all animations counts: 3 * 32767 = 98301 loads and 33 * 32767
// = 1081311 does not, though no single animation differs between the two. The last case ends right
// after the first record's frame count, so all that follows reads as zero.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TileMapCaps,
    ::testing::Values(CapCase{"MaxGrid", MapDefWords::Head(32767, 32767, 8, 8).Add({0, 0}), false},
                      CapCase{"JustAboveCap", MapDefWords::Head(2049, 2048, 8, 8).Add({0, 0}), false},
                      CapCase{"AtCap", MapDefWords::Head(2048, 2048, 8, 8).Add({0, 0}), true},
                      CapCase{"FramesAboveCap", Anims(33, 32767), false},
                      CapCase{"FramesBelowCap", Anims(3, 32767), true},
                      // a count of 32767 records, each claiming 32767 frames
                      // the short file never holds
                      CapCase{"ClaimedFramesOnly", MapDefWords::Head(2, 2, 8, 8).Add({32767, 32767}), true}),
    [](const ::testing::TestParamInfo<CapCase>& i) { return std::string(i.param.name); });

// Truncated and scrambled definitions: whatever they say, the layer ends
// either empty or with arrays of exactly mapw x maph cells.
TEST_F(TileMaps, ScrambledDefinitionsLeaveAConsistentLayer) {
    ZQXUITileMap* map = Map("{}");
    ZQXUITileMapLayer* layer = map->Layer(0);
    // A fixed seed lets a failing round be run again with the same words. The unsigned arithmetic
    // wraps by definition, and next() drops the lowest 8 bits because they repeat after short
    // periods in this kind of generator.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) & 0xFFFF);
    };
    for (int round = 0; round < 300; ++round) {
        // Grid sides run from -5 to 64 and cell sides from -4 to 35, so that zero and negative
        // sizes turn up among the usable ones.
        MapDefWords d = MapDefWords::Head(next() % 70 - 5, next() % 70 - 5, next() % 40 - 4, next() % 40 - 4);
        // Two rounds in three use a small animation count, 0 to 7, so that reading gets past the
        // animations to the cells; the third takes any 16-bit value. The words below alternate in
        // the same way between -10 to 39 and the full range.
        d.Add({round % 3 ? next() % 8 : static_cast<short>(next())});
        const int words = next() % 200;
        for (int i = 0; i < words; ++i)
            d.Add({round % 2 ? next() % 50 - 10 : static_cast<short>(next())});
        // Cuts the file at any byte from 0 to its full length, odd lengths included, so it can end
        // inside a word.
        ZQXDataBuf* buf = d.Buffer(static_cast<size_t>(next() % (2 * d.w.size() + 1)));
        // Called directly, without requests or updates. The same layer serves all rounds, so cells
        // left over from an earlier round would show up as a wrong count below.
        layer->ReadMapDef(*buf);
        buf->Release();
        // With a side of zero or less there are no cells, and all three arrays must then be empty.
        const int64_t cells = layer->iMapW > 0 && layer->iMapH > 0 ? int64_t(layer->iMapW) * layer->iMapH : 0;
        for (const ZQXTArray<short>* a : {&layer->iValues, &layer->iColides, &layer->iExtras})
            ASSERT_TRUE(a->Num() == 0 || a->Num() == cells) << "round " << round;
        // With n animations the lowest value allowed is -n; anything below would lead drawing to
        // an animation that is not in iAnis.
        for (int i = 0; i < layer->iValues.Num(); ++i)
            ASSERT_GE(layer->iValues[i], -layer->iAnis.Num()) << "round " << round;
        // The results do not matter here; the calls only have to stay within the arrays. After a
        // refused or negative size the coordinates themselves are negative.
        layer->GetCellValue(layer->iMapW - 1, layer->iMapH - 1);
        layer->BuildQuads(0, 0, 0, 0, 320, 480, 1, 1);
    }
}

TEST_F(TileMaps, NegativeDimensionsReadNothing) {
    ZQXUITileMap* map = Map("{image:'t.png', mapdef:'m.map'}");
    ServeImage("t.png");
    // Both the width, -3, and the animation count, -2, are negative; neither may be taken as a
    // large unsigned number.
    ServeDef("m.map", MapDefWords::Head(-3, 4, 8, 8).Add({-2, 0, 1, 2, 3}));
    h.Step();
    EXPECT_EQ(0, map->Layer(0)->iValues.Num());
    EXPECT_EQ(0, map->Layer(0)->iAnis.Num());
    EXPECT_EQ(0, map->Layer(0)->IsReady());
}

// A grid larger than a layer may hold keeps no cells, and says so with the
// key and its size; its cells read zero and take no writes.
TEST_F(TileMaps, AGridPastTheCellBoundKeepsNoCellsWithALine) {
    // Starts before the map exists, so that a line written while the attributes are applied is
    // caught too. 65536 * 65536 is 2 to the power 32, which would be 0 in 32 bits and pass for an
    // empty grid. The count of exactly one also covers the update, the write and the read that
    // follow.
    LogCapture log;
    ZQXUITileMap* map = Map("{image:'t.png', mapw:65536, maph:65536, cellw:8, cellh:8, prefill:1}");
    ServeImage("t.png");
    h.Step();
    EXPECT_EQ(0, map->Layer(0)->iValues.Num());
    EXPECT_EQ(0, map->Layer(0)->IsReady());
    map->Layer(0)->SetCellValue(3, 3, 7);
    EXPECT_EQ(0, map->Layer(0)->GetCellValue(3, 3));
    EXPECT_EQ(1u, log.Count("mapw x maph: 65536 x 65536 cells, more than 4194304: the layer keeps no cells"))
        << log.Joined();
}

// ---- Readiness ----

TEST_F(TileMaps, PrefillOfNoCellsNeverBecomesReady) {
    ZQXUITileMap* map = Map("{image:'t.png', mapw:0, maph:5, cellw:8, cellh:8, prefill:1}");
    ServeImage("t.png");
    h.Step();
    EXPECT_EQ(0, map->Layer(0)->iValues.Num());
    EXPECT_EQ(0, map->Layer(0)->IsReady());
    EXPECT_EQ(0, map->iReady);
}

TEST_F(TileMaps, AMapDefinitionWithoutImageNeverBecomesReady) {
    ZQXUITileMap* map = Map("{mapdef:'m.map'}");
    ServeDef("m.map", SmallDef());
    h.Step();
    // The definition is read in full, 3 * 2 = 6 cells, without waiting for a picture; only
    // readiness depends on the image.
    EXPECT_EQ(6, map->Layer(0)->iValues.Num());
    EXPECT_EQ(0, map->Layer(0)->IsReady());
    EXPECT_EQ(0, map->iReady);
}

TEST_F(TileMaps, AFailedImageLeavesTheLayerNotReady) {
    ZQXUITileMap* map = Map("{image:'t.png', mapw:2, maph:2, cellw:8, cellh:8, prefill:3}");
    h.resLib->Fail("res://app/t.png");
    h.Step();
    EXPECT_EQ(0, map->Layer(0)->IsReady());
    // A map definition that is not a byte buffer reads nothing either.
    ZQXUITileMap* other = Map("{image:'t2.png', mapdef:'d.map'}", "o");
    ServeImage("t2.png");
    ServeImage("d.map");
    h.Step();
    EXPECT_EQ(0, other->Layer(0)->IsReady());
}

TEST_F(TileMaps, PrefillFillsEveryCellAndTheImageMakesItReady) {
    ZQXUITileMap* map = Map("{image:'t.png', mapw:3, maph:2, cellw:8, cellh:8, prefill:0x10405}");
    // The cells are filled as soon as the attributes are applied, but the layer still waits for
    // its picture.
    EXPECT_EQ(0, map->iReady);
    // A cell keeps the low 16 bits of the prefill: 0x10405 becomes 0x0405, which is 1029.
    EXPECT_EQ("[1029, 1029]", h.Eval("[m.getCellImg(0,0),m.getCellImg(2,1)]"));
    ServeImage("t.png");
    h.Step();
    EXPECT_EQ(1, map->iReady);
}

TEST_F(TileMaps, TheMapIsReadyOnlyWhenEveryLayerIs) {
    ZQXUITileMap* map = Map("{image:'a.png', mapw:2, maph:2, cellw:8, cellh:8, prefill:1,"
                            " layers:[{image:'b.png', mapdef:'b.map'}]}");
    ServeImage("a.png");
    h.Step();
    EXPECT_EQ(1, map->Layer(0)->IsReady());
    // Layer 1 still lacks its picture and its definition, and one waiting layer holds back the
    // whole map.
    EXPECT_EQ(0, map->iReady);
    ServeImage("b.png");
    ServeDef("b.map", SmallDef());
    h.Step();
    EXPECT_EQ(1, map->Layer(1)->IsReady());
    EXPECT_EQ(1, map->iReady);
}

// A new map definition makes the layer not ready until read, and ready
// again at the end when the image is there.
TEST_F(TileMaps, ANewMapDefinitionIsReadAgain) {
    ZQXUITileMap* map = Map("{image:'t.png', mapdef:'m.map'}");
    ServeImage("t.png");
    ServeDef("m.map", SmallDef());
    h.Step();
    ZQXUITileMapLayer* layer = map->Layer(0);
    layer->SetDefURL(ZQXString("n.map"));
    // One cell with the value 9, no animations and both flags 0. The two animations and six
    // collision words of the first file must be gone afterwards, not merged. The picture is not
    // served again; the one already there is enough.
    ServeDef("n.map", MapDefWords::Head(1, 1, 4, 4).Add({0, 0, 9, 0, 0}));
    h.Step();
    EXPECT_EQ(1, layer->IsReady());
    EXPECT_EQ(1, layer->iMapW);
    EXPECT_EQ(0, layer->iAnis.Num());
    EXPECT_EQ(9, layer->GetCellValue(0, 0));
    EXPECT_EQ(0, layer->iColides.Num());
}

// ---- Cells ----

TEST_F(TileMaps, CellsOutsideTheGridReadZeroAndIgnoreWrites) {
    ZQXUITileMap* map = Map("{mapw:4, maph:3, cellw:8, cellh:8}");
    ZQXUITileMapLayer* layer = map->Layer(0);
    EXPECT_EQ(0, layer->iValues.Num());
    EXPECT_EQ("0", h.Eval("m.getCellImg(3,2)"));
    // Reading a value inside the grid creates the array, 4 * 3 = 12 cells, where a collision read
    // leaves its array empty.
    EXPECT_EQ(12, layer->iValues.Num()); // left zero-filled
    // Each coordinate is checked by itself, not just the index: (4,0) would be index 4, which is
    // cell (0,1), and (0,3) would be index 12, one past the end.
    for (const char* call : {"m.setCellImg(4,0,5)", "m.setCellImg(0,3,5)", "m.setCellImg(-1,0,5)",
                             "m.setCellExtra(0,-1,5)", "m.setCellColide(9,9,5)"})
        h.Eval(call);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(0, layer->iValues[i]);
    // The rejected write to (0,-1) has still created the extra array, filled with zeros.
    EXPECT_EQ(12, layer->iExtras.Num());
    EXPECT_EQ("[0, 0, 0]", h.Eval("[m.getCellImg(4,0),m.getCellExtra(0,-1),m.getCellColide(9,9)]"));
    // Script numbers are cut to signed 16 bits: -70000 + 65536 = -4464, 65535 becomes -1 and 32768
    // becomes -32768.
    h.Eval("m.setCellImg(3,2,-70000); m.setCellExtra(0,0,65535); m.setCellColide(1,2,32768)");
    EXPECT_EQ("[-4464, -1, -32768]", h.Eval("[m.getCellImg(3,2),m.getCellExtra(0,0),m.getCellColide(1,2)]"));
}

// Changing the grid size later resizes the cell arrays (zeros where new),
// so no accessor or drawing reaches past them.
TEST_F(TileMaps, ChangingTheGridSizeResizesTheCells) {
    ZQXUITileMap* map = Map("{image:'t.png', mapw:4, maph:4, cellw:8, cellh:8, prefill:5}");
    ZQXUITileMapLayer* layer = map->Layer(0);
    layer->SetCellColide(3, 3, 7);
    layer->SetCellExtra(1, 1, 2);
    JS::RootedObject grow(CX(), Obj("{mapw:8, MAPH:6}"));
    layer->ApplyFrom(grow);
    EXPECT_EQ(48, layer->iValues.Num());
    EXPECT_EQ(48, layer->iColides.Num());
    EXPECT_EQ(48, layer->iExtras.Num());
    EXPECT_EQ(64, layer->iPixelW);
    // Cells keep their coordinates, not their index: (3,3) moves from index 15 at width 4 to index
    // 27 at width 8. Had the array only been lengthened, (4,0) would read the 5 that was at index
    // 4.
    EXPECT_EQ(5, layer->GetCellValue(3, 3));
    EXPECT_EQ(0, layer->GetCellValue(7, 5));
    EXPECT_EQ(0, layer->GetCellValue(4, 0));
    EXPECT_EQ(7, layer->GetCellColide(3, 3));
    EXPECT_EQ(2, layer->GetCellExtra(1, 1));
    layer->SetCellValue(7, 5, 9);
    EXPECT_EQ(9, layer->iValues[47]);
    JS::RootedObject shrink(CX(), Obj("{mapw:2, maph:2}"));
    layer->ApplyFrom(shrink);
    EXPECT_EQ(4, layer->iValues.Num());
    // Cells cut off by the smaller grid are lost and read as outside, while (1,1) still fits and
    // keeps its extra word.
    EXPECT_EQ(0, layer->GetCellColide(3, 3));
    EXPECT_EQ(2, layer->GetCellExtra(1, 1));
    // Four cells can give at most four quads, however large the view is.
    EXPECT_EQ(0, layer->BuildQuads(0, 0, 0, 0, 100, 100, 1, 1) > 4);
    // A grid too large to hold keeps no cells at all.
    JS::RootedObject huge(CX(), Obj("{mapw:100000, maph:100000}"));
    layer->ApplyFrom(huge);
    EXPECT_EQ(0, layer->iValues.Num());
    EXPECT_EQ(0, layer->GetCellValue(99999, 99999));
    // A write must not bring the array back while the grid is over the bound.
    layer->SetCellValue(5, 5, 1);
    EXPECT_EQ(0, layer->iValues.Num());
    EXPECT_EQ(0, layer->BuildQuads(0, 0, 0, 0, 100, 100, 1, 1));
}

// ---- Attributes and URLs ----

TEST_F(TileMaps, AttributeWordsInCapitalsWorkAlike) {
    ZQXUITileMap* a = Map("{IMAGE:'t.png', MapW:3, MAPH:2, CellW:16, CELLH:8, Layer_X:4, LAYER_Y:2, PREFILL:7}", "a");
    ZQXUITileMapLayer* l = a->Layer(0);
    EXPECT_EQ(3, l->iMapW);
    EXPECT_EQ(2, l->iMapH);
    EXPECT_EQ(16, l->iCellW);
    EXPECT_EQ(8, l->iCellH);
    EXPECT_EQ(4, l->iLayerX);
    EXPECT_EQ(2, l->iLayerY);
    EXPECT_EQ(7, l->GetCellValue(2, 1));
    EXPECT_EQ(ZQXString("res://app/t.png"), l->sImageURL);
    // The map reaches to the far edge of its layer, offset included: 4 + 3 * 16 = 52 wide and 2 +
    // 2 * 8 = 18 high.
    EXPECT_EQ(52, a->iSize.w);
    EXPECT_EQ(18, a->iSize.h);
}

TEST_F(TileMaps, TheSameCompletedURLChangesNothing) {
    ZQXUITileMap* map = Map("{image:'t.png'}");
    ZQXUITileMapLayer* layer = map->Layer(0);
    const int before = Requests("res://app/t.png");
    layer->SetImageURL(ZQXString("res://app/t.png"));
    EXPECT_EQ(before, Requests("res://app/t.png"));
    // The stored URL is the completed one: a relative URL asks again.
    layer->SetImageURL(ZQXString("t.png"));
    EXPECT_EQ(before + 1, Requests("res://app/t.png"));
    ASSERT_TRUE(layer->lpImageStub);
    EXPECT_EQ(2, static_cast<FakeResStub*>(layer->lpImageStub)->locks); // the division holds one too
    // An empty URL drops the request and keeps the text.
    ZQXResStub* stub = layer->lpImageStub;
    layer->SetImageURL(ZQXString());
    EXPECT_EQ(nullptr, layer->lpImageStub);
    EXPECT_EQ(1, static_cast<FakeResStub*>(stub)->locks);
    EXPECT_EQ(ZQXString("res://app/t.png"), layer->sImageURL);
    // Non-text values are claimed and ignored.
    JS::RootedObject obj(CX(), Obj("{image:5, mapdef:{}}"));
    layer->ApplyFrom(obj);
    EXPECT_EQ(nullptr, layer->lpImageStub);
    EXPECT_EQ(nullptr, layer->lpDefStub);
}

// ---- Layers ----

TEST_F(TileMaps, SixLayerObjectsMakeLayersOneToFour) {
    ZQXUITileMap* map = Map("{mapw:1, maph:1, cellw:1, cellh:1,"
                            " layers:[{mapw:1},{mapw:2},{mapw:3},{mapw:4},{mapw:5},{mapw:6}]}");
    // Array element i goes to layer i + 1, since layer 0 belongs to the map itself. That leaves
    // four places, and the fifth and sixth objects are dropped.
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(map->Layer(i));
        EXPECT_EQ(i, map->Layer(i)->iMapW);
    }
    EXPECT_EQ(nullptr, map->Layer(5));
    EXPECT_EQ("[1, 2, 4, 0, 0]", h.Eval("[m.getMapW(0),m.getMapW(2),m.getMapW(4),m.getMapW(5),m.getMapW(-1)]"));
}

TEST_F(TileMaps, ANumberElementKeepsTheSlotsLayer) {
    ZQXUITileMap* map = Map("{layers:[{mapw:3},{mapw:4}]}");
    ZQXUITileMapLayer* second = map->Layer(2);
    // Only an object changes a layer: the 5 leaves layer 2 as the same object with its width, and
    // the null creates no layer 3.
    JS::RootedObject again(CX(), Obj("{layers:[{mapw:7}, 5, null]}"));
    map->ApplyFrom(again);
    EXPECT_EQ(7, map->Layer(1)->iMapW);
    EXPECT_EQ(second, map->Layer(2));
    EXPECT_EQ(4, map->Layer(2)->iMapW);
    EXPECT_EQ(nullptr, map->Layer(3));
    // A value that is not an array is left to the division.
    Map("{layers:{mapw:3}}", "n");
    EXPECT_EQ("null", h.Eval("n.getMapDefURL(1)"));
    EXPECT_EQ("0", h.Eval("n.getMapW(1)"));
}

TEST_F(TileMaps, TheSizeIsTheUnionOfTheLayers) {
    ZQXUITileMap* map = Map("{layer_x:0, mapw:10, maph:8, cellw:16, cellh:16,"
                            " layers:[{layer_x:32, mapw:4, maph:4, cellw:16, cellh:16}]}");
    // Layer 0 covers 10 * 16 = 160 by 8 * 16 = 128. The second ends at 32 + 4 * 16 = 96 and lies
    // inside, so it adds nothing.
    EXPECT_EQ(160, map->iSize.w);
    EXPECT_EQ(128, map->iSize.h);
    EXPECT_EQ(0, map->iAutoW);
    EXPECT_EQ(0, map->iAutoH);
    ZQXUITileMap* shifted = Map("{mapw:2, maph:2, cellw:16, cellh:16, layers:[{layer_x:40, layer_y:-50, mapw:1, maph:1,"
                                " cellw:16, cellh:16}]}", "s");
    // The size is measured from the map's origin to the farthest edge. Layer 1 ends at 40 + 16 =
    // 56 across, but at -50 + 16 = -34 down, so the height stays at layer 0's 32.
    EXPECT_EQ(56, shifted->iSize.w);
    EXPECT_EQ(32, shifted->iSize.h);
}

TEST_F(TileMaps, TheItemFactoryMakesMaps) {
    EXPECT_EQ("\"function\"", h.Eval("typeof createItemByType('MAP').getCellImg"));
    ZQXUIItem* item = h.env->CreateItemByType(ZQXString("map"));
    ASSERT_TRUE(item);
    EXPECT_EQ(4u, static_cast<unsigned>(item->iClassID.dwLow));
    // The item was never added to a page, so the reference from CreateItemByType is given back
    // here.
    item->Release();
}

// Free gives up every layer and leaves a fresh empty layer 0.
TEST_F(TileMaps, FreeLeavesAnEmptyFirstLayer) {
    ZQXUITileMap* map = Map("{image:'t.png', mapw:2, maph:2, prefill:1, layers:[{image:'u.png'}]}");
    ZQXResStub* stub = map->Layer(0)->lpImageStub;
    ASSERT_TRUE(stub);
    // The root page holds the map's only reference from the fixture. This extra one keeps the
    // object alive through RemoveChild, so that Free and the checks after it have something to
    // work on; the Release at the end returns it.
    ++map->iRefCount;
    root->RemoveChild(map);
    map->Free();
    ASSERT_TRUE(map->Layer(0));
    EXPECT_EQ(0, map->Layer(0)->iMapW);
    EXPECT_EQ(nullptr, map->Layer(1));
    EXPECT_EQ(0, static_cast<FakeResStub*>(stub)->locks);
    EXPECT_TRUE(static_cast<FakeResStub*>(stub)->waiters.empty());
    map->Release();
}

// ---- Painting without GL: the animation clock ----

TEST_F(TileMaps, TheAnimationClockCountsVisiblePaintsOnly) {
    ZQXUITileMap* map = Map("{x:10, y:10, image:'t.png', mapw:2, maph:2, cellw:8, cellh:8, prefill:1}");
    h.Eval("m.setAniSkip(3)");
    ServeImage("t.png");
    h.Step(); // ready by the end of this update, then painted
    // Taken after the update, which has already painted once. With a skip of 3, any six paints in
    // a row advance the frame by exactly two, wherever the count stood.
    const int start = map->iAniFrame;
    h.recorder->calls.clear();
    ZQXPoint at(10, 10);
    for (int i = 0; i < 6; ++i)
        map->Paint(h.recorder, at);
    EXPECT_EQ(start + 2, map->iAniFrame);
    // Far to the right of the view: paints there must not move the clock.
    ZQXPoint away(5000, 10);
    for (int i = 0; i < 6; ++i)
        map->Paint(h.recorder, away);
    EXPECT_EQ(start + 2, map->iAniFrame);
    // Nothing of the division is painted.
    EXPECT_TRUE(h.recorder->calls.empty());
}

// ---- Script binding ----

TEST_F(TileMaps, CellMethodsTakeALayerIndex) {
    Map("{mapw:4, maph:4, layers:[{mapw:2, maph:2}, {mapw:3, maph:3}]}");
    h.Eval("m.setCellExtra(1, 1, 7, 2)");
    // The last 7 is not a cell value: a fourth argument makes the getter return undefined, and the
    // expression turns that into 7.
    EXPECT_EQ("[0, 7, 7]", h.Eval("[m.getCellExtra(1,1), m.getCellExtra(1,1,2), m.getCellExtra(1,1,2,9) === undefined ? 7 : 0]"));
    // Layers 3, -1 and 5 do not exist. The writes must vanish and not fall back to layer 0, whose
    // cell (1,1) is read last below.
    h.Eval("m.setCellExtra(1, 1, 7, 3); m.setCellExtra(1, 1, 7, -1); m.setCellExtra(1,1,7,5)");
    EXPECT_EQ("[0, 0, 0]", h.Eval("[m.getCellExtra(1,1,3), m.getCellExtra(1,1,-1), m.getCellExtra(1,1)]"));
    // Without a value, or without y, the setter changes nothing; the getter gives undefined when x
    // or y is missing.
    h.Eval("m.setCellImg(1, 1); m.setCellImg(1)");
    EXPECT_EQ("0", h.Eval("m.getCellImg(1,1)"));
    EXPECT_EQ("undefined", h.Eval("m.getCellImg(1)"));
    EXPECT_EQ("undefined", h.Eval("m.getCellImg()"));
    h.Eval("m.setCellColide(0, 1, 3, 1)");
    EXPECT_EQ("[0, 3]", h.Eval("[m.getCellColide(0,1), m.getCellColide(0,1,1)]"));
}

TEST_F(TileMaps, TheKeptValuesNeedExactlyOneArgument) {
    Map("{}");
    EXPECT_EQ("undefined", h.Eval("m.getAniSkip()"));
    // The getters insist on one argument but ignore what it is, so 0, 'x' and null all work.
    // Setters with another count leave the starting values 1, 0 and 0 alone.
    EXPECT_EQ("1", h.Eval("m.getAniSkip(0)"));
    h.Eval("m.setAniSkip(4, 5); m.setColideBase(); m.setUseCache(1, 2)");
    EXPECT_EQ("[1, 0, 0]", h.Eval("[m.getAniSkip(0), m.getColideBase(0), m.isUseCache(0)]"));
    h.Eval("m.setAniSkip(4); m.setColideBase(-3); m.setUseCache(1)");
    EXPECT_EQ("[4, -3, 1]", h.Eval("[m.getAniSkip(0), m.getColideBase('x'), m.isUseCache(null)]"));
    EXPECT_EQ("undefined", h.Eval("m.getColideBase(1, 2)"));
    EXPECT_EQ("undefined", h.Eval("m.isUseCache()"));
}

TEST_F(TileMaps, MapDefinitionURLsAndSizesPerLayer) {
    Map("{mapw:2, maph:3, cellw:5, cellh:6, layers:[{mapdef:'x.map'}]}");
    EXPECT_EQ("null", h.Eval("m.getMapDefURL()"));
    EXPECT_EQ("\"res://app/x.map\"", h.Eval("m.getMapDefURL(1)"));
    EXPECT_EQ("[null, null]", h.Eval("[m.getMapDefURL(2), m.getMapDefURL(-1)]"));
    EXPECT_EQ("undefined", h.Eval("m.setMapDefURL('y.map')"));
    EXPECT_EQ("\"res://app/x.map\"", h.Eval("m.getMapDefURL(1)"));
    // Layer 1 exists but its definition was never served, so its cell width is 0; layer 7 does not
    // exist and reads 0 as well.
    EXPECT_EQ("[5, 6, 2, 3, 0, 0]", h.Eval("[m.getCellW(), m.getCellH(), m.getMapW(), m.getMapH(), m.getCellW(1), m.getCellH(7)]"));
    // The division's and the item's methods are there too.
    EXPECT_EQ("[true, true]", h.Eval("[typeof m.getClip == 'function', typeof m.getW == 'function']"));
    EXPECT_EQ("true", h.Eval("m.zqx === this"));
}

// The methods ignore objects of other classes and freed maps.
TEST_F(TileMaps, ForeignAndFreedObjectsDoNothing) {
    ZQXUITileMap* map = Map("{mapw:2, maph:2}");
    // The methods are also reachable from the class object, so they can be called on any receiver;
    // one that is no map gives undefined, unlike the 0 a real map returns for a layer it lacks.
    EXPECT_EQ("undefined", h.Eval("ZQXJSUITileMap.getMapW.call({})"));
    EXPECT_EQ("undefined", h.Eval("ZQXJSUITileMap.getMapW.call(ZQXJSUITileMap)"));
    // Holds the map past its removal from the page. The script object m outlives Free, and its
    // methods must then return undefined and leave the map alone.
    ++map->iRefCount;
    root->RemoveChild(map);
    map->Free();
    EXPECT_EQ("undefined", h.Eval("m.getMapW()"));
    EXPECT_EQ("undefined", h.Eval("m.setCellImg(0,0,1)"));
    map->Release();
}

} // namespace
