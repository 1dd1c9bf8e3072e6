// The script classes "ZQX3DNode", "ZQXTMAdjuster" and "ZQXTMMover" as pages
// get them: every method on live nodes, arguments of other classes, natives
// that are gone.
#include "Layer3DFixture.h"
#include "ScriptCase.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DNode.h"
#include "ZQXLogCapture.h"
#include "ZQXMemBudget.h"

namespace node3_djs_test {

// Runs page scripts on three native nodes and on the meshes, materials, adjusters and movers
// reached from them. Scripts see the nodes as the globals `n`, `c` and `d`, while the fixture
// keeps one native reference to each. The table checks answers on live nodes. The tests after it
// release natives under script objects that are still in use, count references and lower the
// memory limit, so they depend on who holds the last reference at each step.
const char* const kNodeMethods =
    "['isNodeFlagSet','setNodeFlag','desetNodeFlag','clearNodeFlag','setDisplay','getDisplay','setEnvMap',"
    "'getEnvMap','getFather','firstChild','getPreItem','getNextItem','appendChild','insertBefore','removeChild',"
    "'hasChild','detachChild','transform','preTransform','preAdjustOffset','setOffsetTM','getAdjustTM',"
    "'setAdjustTM','discardAdjustTM','getMesh','isAnimated','getAniRange','setAniFrame','getAniFrame','findNode',"
    "'bindSpark','unbindSpark','hold','release','getLocalPos','setBlink','isBlink','getBlinkColor','getTMAxisX',"
    "'getTMAxisY','getTMAxisZ','getTMPos','getFirstAdTM','addAdTMFirst','addAdTMLast','insertAdTM','removeAdTM',"
    "'getMtl']";

// Creates the three nodes with no links between them, so a script that needs a tree or an adjuster
// chain has to build it first.
class Node3DJS : public Layer3DFixture {
protected:
    ZQXUI3DLayer* layer = nullptr;
    // One reference per slot. A test that releases a node itself must set its slot to null, or
    // TearDown would release it a second time.
    ZQX3DNode* nodes[3] = {};

    void SetUp() override {
        Layer3DFixture::SetUp();
        Start();
        // The layer supplies the 3D environment for the nodes and serves scripts as an object that
        // is not a node. No size is set, because nothing here projects to the screen.
        layer = ScriptLayer("var it = createItemByType('3dlayer');", "it");
        ASSERT_NE(layer, nullptr);
        const char* names[3] = {"n", "c", "d"};
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        for (int i = 0; i < 3; ++i) {
            nodes[i] = ZQX3DNode::Create(layer->lp3DEnv);
            // Gives `n`, `c` and `d` the ids 1, 2 and 3 that the findNode row searches for.
            nodes[i]->iID = i + 1;
            // Rooted because the object has to survive a collection that may start before the
            // global refers to it.
            JS::RootedValue v(CX(), JS::ObjectOrNullValue(nodes[i]->GetJSObject(1)));
            ASSERT_TRUE(JS_SetProperty(CX(), global, names[i], v));
        }
        // `names` feeds both the row that checks the class and the test that calls the methods of
        // a freed node. A method added to the list also changes the 48 which that row expects.
        // `pos` reads the world position unless another getter is named.
        h.Eval("var m = new ZQX3DMatrix(); var names = " + std::string(kNodeMethods) + ";"
               "function pos(x, f) { var p = [0, 0, 0]; x[f || 'getTMPos'](p); return p; }");
    }
    void TearDown() override {
        // Slots are null where a test gave up the reference, or where SetUp stopped early.
        for (ZQX3DNode* node : nodes)
            if (node) node->Release();
        Layer3DFixture::TearDown();
    }
};

// Some answers need their rule. isNodeFlagSet is true if one of the given bits is set. removeChild
// answers -2 when the node has children but not this one, and -1 when it has none. A child offset
// by 1 under a parent offset by 1 stands at [2, 0, 0] and stays there when detached. The blink
// colour keeps 31 bits with bit 30 copied into the sign: alpha 255 gives 0xFFFF0000, read as
// -65536, while alpha 128 loses its top bit and gives 16711680.
const ScriptCase kCases[] = {
    {"ClassHasEveryMethod",
     "[names.length, names.every(function (k) { return typeof ZQX3DNode[k] == 'function'; }),"
     " typeof ZQX3DNode.create, typeof ZQX3DNode.createByCSS]",
     "[48, true, \"function\", \"function\"]"},
    {"FlagConstants",
     "[ZQX3DNode.RENDERABLE, ZQX3DNode.NOOFFSETTM, ZQX3DNode.SOCKET, ZQX3DNode.JOINTSOCKET,"
     " ZQX3DNode.USEDEFAULTTEXTURE, ZQX3DNode.FLIPFACEMODE, ZQX3DNode.SUPERANI, ZQX3DNode.COLORKEY,"
     " ZQX3DNode.OFFSETPOSONLY, ZQX3DNode.LODNODE, ZQX3DNode.BIILLBOARD, ZQX3DNode.ZBIILLBOARD, ZQX3DNode.UPDATE]",
     "[1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 65536]"},
    {"ConstantsAreReadOnly", "ZQX3DNode.UPDATE = 3; delete ZQX3DNode.SOCKET; [ZQX3DNode.UPDATE, ZQX3DNode.SOCKET]",
     "[65536, 4]"},
    {"FlagSetWithTwoBits",
     "n.clearNodeFlag(); n.setNodeFlag(ZQX3DNode.UPDATE);"
     "var r = [n.isNodeFlagSet(ZQX3DNode.RENDERABLE | ZQX3DNode.UPDATE), n.isNodeFlagSet(ZQX3DNode.RENDERABLE)];"
     "n.setNodeFlag(5); n.desetNodeFlag(ZQX3DNode.UPDATE | 1); r.concat([n.isNodeFlagSet(65537), n.isNodeFlagSet(4)])",
     "[1, 0, 0, 1]"},
    {"DisplayAndEnvMap", "var r = [n.getDisplay(), n.getEnvMap()]; n.setDisplay(0); n.setEnvMap(2);"
                         "r.concat([n.getDisplay(), n.getEnvMap(), n.setDisplay(1)])",
     "[1, 0, 0, 2, undefined]"},
    {"AppendChildPlacesTheChild",
     "m.transR([1, 2, 3]); [n.appendChild(c, m), n.appendChild(c, m), n.transform(1), n.firstChild() === c, c.getFather() === n,"
     " n.hasChild(c), c.hasChild(n), pos(c)]",
     "[0, -1, 0, true, true, 1, 0, [1, 2, 3]]"},
    // A point is an array: an object with indexed keys is none, and is left
    // as it was.
    {"PointsAreArraysOnly",
     "var o = {0: 9, 1: 9, 2: 9}; n.getTMPos(o); var a = [9, 9, 9]; n.getTMPos(a); [o[0], o[1], o[2], a]",
     "[9, 9, 9, [0, 0, 0]]"},
    // Points come back in single precision, as every 16.16 result does:
    // 1000 + 2^-16 needs 26 bits.
    {"PointsComeBackInSinglePrecision",
     "m.transR([1000, 0, 0]); m.transR([1 / 65536, 0, 0]); n.appendChild(c, m); n.transform(1);"
     " pos(c)[0] === 1000",
     "true"},
    {"SiblingsAndInsertBefore",
     "n.appendChild(c, m); [n.insertBefore(c, d, m), n.firstChild() === d, d.getNextItem() === c,"
     " c.getPreItem() === d, d.getPreItem(), c.getNextItem(), n.getFather()]",
     "[0, true, true, true, null, null, null]"},
    {"MatrixArgumentsOfOtherClassesDoNothing",
     "[n.appendChild(c, {}), n.appendChild(c, it.getCamera()), n.appendChild(c), n.insertBefore(c, d, n),"
     " n.setOffsetTM([1, 2, 3], 1), n.preTransform(c, 1), n.getAdjustTM(null), n.firstChild()]",
     "[undefined, undefined, undefined, undefined, undefined, undefined, undefined, null]"},
    {"NodeArgumentsOfOtherClassesAreNull",
     "n.appendChild(c, m); [n.appendChild(it, m), n.appendChild(m, m), n.hasChild(it), n.removeChild(m),"
     " n.detachChild({}), n.firstChild() === c]",
     "[-1, -1, 0, -2, 0, true]"},
    {"RemoveChild", "n.appendChild(c, m); [n.removeChild(d), n.removeChild(c), n.removeChild(c), c.getFather()]",
     "[-2, 0, -1, null]"},
    {"DetachChildKeepsTheWorldPlace",
     "m.transR([1, 0, 0]); n.setOffsetTM(m, 1); n.appendChild(c, m); n.transform(1); var r = [n.detachChild(c), pos(c)];"
     "c.release(); r.concat([c.getFather()])",
     "[0, [2, 0, 0], null]"},
    {"TransformsThroughMatrices",
     "m.transR([0, 0, 2]); var r = [n.setOffsetTM(m, 1), pos(n)]; var t = new ZQX3DMatrix(); t.transR([1, 0, 0]);"
     "r.push(n.preAdjustOffset(t, 0), n.transform(1), pos(n), n.preTransform(t, 0), pos(n)); r",
     "[0, [0, 0, 2], 0, 0, [1, 0, 2], 0, [2, 0, 2]]"},
    {"AdjustTM",
     "var a = new ZQX3DMatrix(); a.transR([0, 3, 0]); var g = new ZQX3DMatrix(); g.setZero();"
     "var r = [n.setAdjustTM(a, 1), n.getAdjustTM(g), pos(n)]; var row = [9, 9, 9]; g.getRow(3, row);"
     "r.push(row, n.discardAdjustTM(1), pos(n)); r",
     "[0, 0, [0, 3, 0], [0, 196608, 0], 0, [0, 0, 0]]"},
    {"LocalPositionsAndAxes",
     "m.rotZL(1.5707963); m.transR([1, 2, 3]); n.setOffsetTM(m, 1); var p = [1, 0, 0]; n.getLocalPos(p);"
     "var x = pos(n, 'getTMAxisX'), y = pos(n, 'getTMAxisY'), z = pos(n, 'getTMAxisZ');"
     "[p, x, y, z].map(function (v) { return v.map(function (c) { return Math.round(c * 1000) / 1000; }); })",
     "[[1, 3, 3], [0, 1, 0], [-1, 0, 0], [0, 0, 1]]"},
    {"ReadBackMethodsTakeOnlyArrays", "[n.getTMPos(), n.getTMPos(5), n.getLocalPos(null)]",
     "[undefined, undefined, undefined]"},
    // Without an animation controller the node keeps frame 0.
    {"AnimationFrameWithoutController", "[n.isAnimated(), n.getAniRange(), n.setAniFrame(2.5, 1), n.getAniFrame()]",
     "[0, 0, 0, 0]"},
    {"BlinkColourKeepsThirtyOneBits",
     "var r = [n.isBlink(), n.setBlink(10, [255, 0, 0, 255]), n.isBlink(), n.getBlinkColor()];"
     "n.setBlink(-1, [255, 0, 0, 128]); r.concat([n.isBlink(), n.getBlinkColor()])",
     "[0, undefined, 10, -65536, -1, 16711680]"},
    {"FindNodeById", "n.appendChild(c, m); c.appendChild(d, m); [n.findNode(3) === d, n.findNode(1) === n, n.findNode(9)]",
     "[true, true, null]"},
    {"MeshAndMaterialObjects",
     "var r = [n.getMesh(0), n.getMtl(0)]; var me = n.getMesh(1), mt = n.getMtl(1);"
     "r.concat([me === n.getMesh(0), typeof me.setVertex, mt === n.getMtl(1), typeof mt.setBlend,"
     " n.isNodeFlagSet(ZQX3DNode.RENDERABLE)])",
     "[null, null, true, \"function\", true, \"function\", 1]"},
    {"AdjusterChain",
     "var a = n.addAdTMLast('tm'), b = n.addAdTMFirst('move'), k = n.insertAdTM('rotate', a);"
     "[n.getFirstAdTM() === b, b.getNext() === a, a.getNext() === k, k.getNext(), b.getPre(), k.getPre() === a,"
     " b.getNext() === b.getNext(), typeof b.startAni, typeof a.startAni, n.addAdTMLast('bend')]",
     "[true, true, true, null, null, true, true, \"function\", \"undefined\", null]"},
    {"InsertAdTMTakesMoversAndPlainAdjustersOnly",
     "var a = n.addAdTMLast('tm'), mv = n.addAdTMLast('scale');"
     "var x = n.insertAdTM('tm', mv), y = n.insertAdTM('tm', it), z = n.insertAdTM('tm', m);"
     "[mv.getNext() === x, n.getFirstAdTM() === z, z.getNext() === y, y.getNext() === a]",
     "[true, true, true, true]"},
    {"RemoveAdTM",
     "var a = n.addAdTMLast('tm'), b = n.addAdTMLast('move'); n.removeAdTM(it); n.removeAdTM(m); n.removeAdTM(b);"
     "[n.getFirstAdTM() === a, a.getNext(), b.getNext(), typeof b.getMode()]",
     "[true, null, undefined, \"undefined\"]"},
    {"AdjusterSetTMMovesTheNode",
     "var a = n.addAdTMLast('tm'); m.transR([0, 0, 4]); a.setTM(m); a.setTM(it); a.setTM({}); n.transform(1); pos(n)",
     "[0, 0, 4]"},
    {"MoverMethods",
     "var v = n.addAdTMLast('move'), t = [9, 9, 9], lo = [9, 9, 9], hi = [9, 9, 9];"
     "v.setCurValue([1, 2, 3]); v.getCurValue(t); var r = [t.slice()]; v.startAni(3, [2, 2, 2], 4);"
     "v.getTgtValue(t); r.push(t.slice(), v.getMode()); v.stop(); r.push(v.getMode());"
     "v.setMaxLimit(1, [5, 5, 5]); v.setMinLimit(0, [-1, -1, -1]);"
     "r.push(v.getMaxLimit(hi), hi, v.getMinLimit(lo), lo, v.getFactor(0), v.getFactor(8));"
     "v.setFactor(1, 0.5); v.setFactor(9, 1); v.setFilter(1);"
     "r.push(v.getFactor(1), v.getFilter(), v.getUpdate()); v.setUpdate(1, it); r.push(v.getUpdate());"
     "v.setUpdate(0, null); r.push(v.getUpdate()); r",
     "[[1, 2, 3], [2, 2, 2], 3, 0, 1, [5, 5, 5], 0, [-1, -1, -1], 0.25, 0, 0.5, 1, 0, 1, 0]"},
    {"SparkBinding", "[n.bindSpark(it.getSparks(), 1), n.unbindSpark(), n.bindSpark({}, 1), n.bindSpark(null, 2)]",
     "[0, 0, 0, 0]"},
    {"OtherThisObjectsReachNothing",
     "[ZQX3DNode.getDisplay.call(it), ZQX3DNode.getDisplay.call(m), ZQX3DNode.getDisplay(),"
     " ZQX3DNode.isNodeFlagSet.call({}, 1)]",
     "[undefined, undefined, undefined, undefined]"},
};

// Adds the table row as a parameter and keeps the nodes of the base fixture, so each row starts
// with three unlinked nodes.
class Node3DJSMethods : public Node3DJS, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(Node3DJSMethods, Answer) {
    EXPECT_EQ(h.Eval(GetParam().script), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Methods, Node3DJSMethods, ::testing::ValuesIn(kCases), ScriptCaseName);

// Scripts drop only the references they took: extra releases cannot free a
// node its owner still holds.
TEST_F(Node3DJS, HoldAndReleaseCountScriptReferences) {
    ZQX3DNode* n = nodes[0];
    EXPECT_EQ(h.Eval("[n.hold(), n.hold()]"), "[undefined, undefined]");
    // The fixture's reference plus the two holds makes 3.
    EXPECT_EQ(n->iRefCount, 3);
    // Four releases meet two holds. The first two undo them and the other two have no effect, so
    // getDisplay still reaches a live node and answers its default of 1.
    EXPECT_EQ(h.Eval("n.release(); n.release(); n.release(); n.release(); n.getDisplay()"), "1");
    // What is left is the fixture's reference, which a script cannot take away.
    EXPECT_EQ(n->iRefCount, 1);
}

TEST_F(Node3DJS, ReleasingTheLastScriptReferenceFreesTheNode) {
    ZQX3DNode* n = nodes[0];
    // Raises the count to 2, so the native release that follows leaves the node alive in the
    // script's hands.
    h.Eval("n.hold()");
    n->Release(); // the fixture's reference: the script's is the last
    // The reference is spent, so the slot is cleared to keep TearDown away from it.
    nodes[0] = nullptr;
    // The node dies in the middle of this script. The object `n` remains, and the calls right
    // after the release must find no native behind it.
    EXPECT_EQ(h.Eval("n.release(); [n.getDisplay(), n.getFather()]"), "[undefined, undefined]");
}

// Every method of a node that is gone does nothing and answers undefined;
// so do the adjuster's methods once the adjuster is gone.
TEST_F(Node3DJS, FreedNativesAnswerUndefined) {
    // The adjusters are made through the node and belong to its chain, so they go when the node
    // goes, while `a` and `v` keep their script objects.
    h.Eval("var a = n.addAdTMLast('tm'), v = n.addAdTMLast('rotate');");
    // No script has called hold, so this is the last reference and the node is freed here.
    nodes[0]->Release();
    nodes[0] = nullptr;
    // The same three arguments serve all the names, since a dead node must be noticed before the
    // arguments matter. The script counts the answers that are not undefined, so the expected text
    // is 0.
    EXPECT_EQ(h.Eval("names.map(function (k) { return n[k](c, m, 1); })"
                     ".filter(function (r) { return r !== undefined; }).length"),
              "0");
    // Calls methods of the plain adjuster as well as those of the mover, because both kinds must
    // lose their native together with the node.
    EXPECT_EQ(h.Eval("[a.getNext(), a.setTM(m), v.getMode(), v.getPre(), v.startAni(1, [1, 1, 1], 0)]"),
              "[undefined, undefined, undefined, undefined, undefined]");
}

// "onFree" of a mesh's script object runs when the mesh goes, and the object
// then reaches nothing.
TEST_F(Node3DJS, MeshObjectOutlivesItsMesh) {
    // `freed` starts at 0 and the callback overwrites it with what getVertexNum answers at that
    // moment. The "0" expected here is just the answer of setVertexNum(3), the last expression.
    EXPECT_EQ(h.Eval("var me = n.getMesh(1); var freed = 0; me.onFree = function () { freed = me.getVertexNum(); };"
                     "me.setVertexNum(3)"),
              "0");
    nodes[0]->Release();
    nodes[0] = nullptr;
    // If the callback had not run, `freed` would still be 0. If it had run with the mesh still
    // reachable, it would be 3. Undefined shows that the object was already cut off when onFree
    // was called.
    EXPECT_EQ(h.Eval("[freed, me.getVertexNum(), me.setVertex(0, [1, 1, 1])]"), "[undefined, undefined, undefined]");
}

// A script mesh's arrays are admitted against the memory budget: one that
// does not fit answers -1 with one refusal line, the mesh left empty; the
// allocation was made whatever memory was left.
TEST_F(Node3DJS, MeshCountsPastTheMemoryLimitAreRefused) {
    // Starts from three vertices so that a refusal has something to clear. This differs from a
    // negative count, which leaves the old vertices in place.
    h.Eval("var big = n.getMesh(1); big.setVertexNum(3);");
    // The limit is reached through static calls and is not part of the fixture, so it has to be
    // put back or later tests would run under it.
    const int64_t old = ZQXMemBudget::Limit();
    // Half of what is already held puts the budget over its limit before the script asks for
    // anything, so the outcome does not depend on how much the engine happens to use.
    ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() / 2); // past it
    // Created after the preparation, just ahead of the calls whose refusal is to be counted.
    LogCapture log;
    // 1 << 20 is 1048576, the number that the log line names. The answer is kept in a string so
    // that the limit can be restored before anything is compared.
    const std::string set = h.Eval("[big.setVertexNum(1 << 20), big.getVertexNum(), big.setFaceNum(1 << 20)]");
    ZQXMemBudget::SetLimit(old);
    // The middle value is 0 and not 3: a vertex count refused for memory leaves the mesh empty.
    EXPECT_EQ("[-1, 0, -1]", set);
    // Two calls are refused, but exactly one line with this text is expected. The captured log is
    // printed if the count differs.
    EXPECT_EQ(1u, log.Count("ZQX3DMesh: 1048576 records do not fit the memory limit of")) << log.Joined();
    // With the old limit back, the same object accepts a count again, so a refusal does not spoil
    // the mesh for later use.
    EXPECT_EQ("[0, 3]", h.Eval("[big.setVertexNum(3), big.getVertexNum()]"));
}

} // namespace node3_djs_test
