// Sprite meshes stepping through their frame programs: cells and commands,
// frame speeds, programs that never reach a cell, "onAniEvent" and its
// order in a sprite tree, handlers that change the tree or the registry
// while it steps, and drawing (GL calls recorded).
#include "GLCalls.h"
#include "Scene3DFixture.h"
#include "ZQX3DAniSpSys.h"
#include "ZQX3DSpMesh.h"
#include "ZQXGL.h"

namespace zqx3_d_sp_mesh_test {

class SpMeshTest : public Scene3DFixture {
protected:
    ZQX3DAniSpSys* Sys() { return env->lpAniSpSys; }
    JSObject* Object(const std::string& script) {
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("(" + script + ")", &v)) << script;
        return v.isObject() ? &v.toObject() : nullptr;
    }
    // A type from its description, added to the registry.
    ZQX3DAniSpType* Type(const std::string& desc) {
        JS::RootedObject obj(CX(), Object(desc));
        return Sys()->TypeAt(Sys()->AddType(CX(), obj));
    }
    // A sprite configured from its description (one reference).
    ZQX3DSpMesh* Sprite(const std::string& desc) {
        ZQX3DSpMesh* sp = ZQX3DSpMesh::Create(env.get());
        JS::RootedObject obj(CX(), Object(desc));
        EXPECT_EQ(sp->ApplyFrom(CX(), obj), 0);
        return sp;
    }
    // The frame ids shown after each of n updates.
    static std::string Run(ZQX3DSpMesh* sp, int n) {
        std::string ids;
        for (int i = 0; i < n; ++i) {
            sp->Update(0);
            ids += (i ? " " : "") + std::to_string(sp->iFrameId);
        }
        return ids;
    }
};

struct ProgramCase {
    const char* name;
    const char* frames; // the type's "frames"
    const char* sprite; // extra keys of the sprite's description
    double speed;
    int updates;
    const char* ids; // frame id after each update
};

const ProgramCase kPrograms[] = {
    // A speed of 1.0 steps from the second update on.
    {"Cells", "[[0, 1, 2]]", "", 1.0, 6, "0 1 2 0 1 2"},
    {"StopHoldsThePreviousCell", "[[0, 1, -4]]", "", 1.0, 5, "0 1 1 1 1"},
    {"GoToLoops", "[[0, 1, -2, 0]]", "", 1.0, 5, "0 1 0 1 0"},
    {"WaitHoldsThreeMoreStepsEachRound", "[[0, -5, 3, 1]]", "", 1.0, 10, "0 0 0 0 1 0 0 0 0 1"},
    {"EndHidesForGood", "[[0, -1]]", "", 1.0, 4, "0 -1 -1 -1"},
    {"BelowMinusNineEndsToo", "[[0, -12, 1]]", "", 1.0, 3, "0 -1 -1"},
    {"HideOnTheCommandItself", "[[0, -7, 2]]", "", 1.0, 5, "0 -7 2 0 -7"},
    {"ChangeAction", "[[0, -8, 1, 0], [5, 6]]", "", 1.0, 5, "0 5 6 5 6"},
    {"ChangeActionOutsideKeepsTheFrame", "[[0, -8, 7, 0]]", "", 1.0, 4, "0 0 0 0"},
    {"ChangeActionByOffset", "[[0, -9, 1, 1], [5, 6]]", "", 1.0, 4, "0 6 5 6"},
    {"Skip", "[[0, -3, 2, 9, 1]]", "", 1.0, 4, "0 1 0 1"},
    // A stop after a skip holds the entry of the skip's argument.
    {"StopAfterSkipHoldsTheArgument", "[[0, -3, 1, -4]]", "", 1.0, 3, "0 1 1"},
    {"SpeedTwoAndAHalfTakesTwoTwoThreeTwoThree", "[[0, 1, 2, 3, 4, 5, 6, 7, 8, 9]]", "", 2.5, 5, "2 4 7 9 2"},
    {"SpeedAHalf", "[[0, 1, 2]]", "", 0.5, 5, "0 0 1 1 2"},
    {"SpeedZeroNeverSteps", "[[0, 1, 2]]", "", 0.0, 3, "0 0 0"},
    {"StartsAtTheDescribedFrameAndAction", "[[0, 1], [4, 5, 6]]", "frame: 1, action: 1", 1.0, 3, "5 6 4"},
    // Programs that never reach a cell end the step hidden.
    {"LoopOfJumps", "[[0, -2, 1]]", "", 1.0, 3, "0 -1 -1"},
    {"SkipOntoItself", "[[0, -3, -1]]", "", 1.0, 3, "0 -1 -1"},
    {"JumpBeforeTheStart", "[[0, -3, -5]]", "", 1.0, 2, "0 -1"},
    {"GoToACommandLoop", "[[0, -2, 3, -2, 3]]", "", 1.0, 2, "0 -1"},
    {"ArgumentPastTheEnd", "[[0, -2]]", "", 1.0, 2, "0 -1"},
    {"WaitWithoutArgument", "[[0, -5]]", "", 1.0, 2, "0 -1"},
    {"EmptyAction", "[[]]", "", 1.0, 2, "-1 -1"},
    // An action the type lacks leaves no current action: nothing steps.
    {"ActionTheTypeLacks", "[[0, 1]]", "action: 3", 1.0, 3, "-1 -1 -1"},
};

class SpMeshPrograms : public SpMeshTest, public testing::WithParamInterface<ProgramCase> {};

TEST_P(SpMeshPrograms, FrameIdsPerUpdate) {
    const ProgramCase& c = GetParam();
    Type(std::string("{name: 'anim', frames: ") + c.frames + "}");
    ZQX3DSpMesh* sp = Sprite(std::string("{type: 'anim', w: 1, h: 1") + (*c.sprite ? ", " : "") + c.sprite + "}");
    sp->iFrameSpeed = int(float(c.speed) * 65536.0f);
    EXPECT_EQ(Run(sp, c.updates), c.ids);
    sp->Release();
}

INSTANTIATE_TEST_SUITE_P(Programs, SpMeshPrograms, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<ProgramCase>& i) { return std::string(i.param.name); });

// The handler answers from a list: anything but 0 or null (booleans too)
// repeats the event; the cell after it shows once the answer is 0.
TEST_F(SpMeshTest, AnEventRepeatsUntilItsHandlerAnswersZeroOrNull) {
    Type("{name: 'ev', frames: [[0, -6, 7, 1]]}");
    ZQX3DSpMesh* sp = Sprite("{type: 'ev'}");
    ASSERT_EQ(h.Eval("var calls = [], answers = [true, false, 'x', 2.5, 0];"), "undefined");
    EvalWith(sp->GetJSObject(1), "it.onAniEvent = function (k) { calls.push(k); return answers.shift(); }");
    EXPECT_EQ(Run(sp, 6), "0 0 0 0 0 1");
    EXPECT_EQ(h.Eval("calls.join()"), "\"7,7,7,7,7\"");

    // null and no answer continue at once; so does a sprite without handler.
    EvalWith(sp->GetJSObject(1), "answers = [null]; calls = []");
    EXPECT_EQ(Run(sp, 2), "0 1");
    EvalWith(sp->GetJSObject(1), "it.onAniEvent = function (k) { calls.push(k); }");
    EXPECT_EQ(Run(sp, 2), "0 1");
    EXPECT_EQ(h.Eval("calls.join()"), "\"7,7\"");
    ZQX3DSpMesh* silent = Sprite("{type: 'ev'}");
    EXPECT_EQ(Run(silent, 2), "0 1");
    silent->Release();
    sp->Release();
}

// A parent steps before its children, the children in sibling order, each
// once per update; "items" hand their leftovers (the handler) to the
// children's script objects.
TEST_F(SpMeshTest, EventsRunParentFirstThenChildrenInOrder) {
    Type("{name: 'ev', frames: [[0, -6, 1, 0]]}");
    h.Eval("var log = []; function logger(name) { return function (k) { log.push(name + k); return 0; }; }");
    ZQX3DSpMesh* root = Sprite("{type: 'ev', name: 'p', onAniEvent: logger('p'), items: ["
                               "{type: 'ev', name: 'a', onAniEvent: logger('a'), items: ["
                               "  {type: 'ev', name: 'a1', onAniEvent: logger('a1')}]},"
                               "{type: 'ev', name: 'b', onAniEvent: logger('b')}]}");
    Run(root, 4); // the event comes every other step
    EXPECT_EQ(h.Eval("log.join(' ')"), "\"p1 a1 a11 b1 p1 a1 a11 b1\"");
    EXPECT_EQ(root->FindByName(ZQXString("a1"))->GetFather(), root->FindByName(ZQXString("a")));
    root->Release();
}

// Handlers that take siblings out, put them back or drop the sprite being
// stepped: each child there at the start steps once while it is a child,
// and nothing is read after it is gone.
TEST_F(SpMeshTest, HandlersMayChangeTheTreeWhileItSteps) {
    Type("{name: 'ev', frames: [[0, -6, 1, 0]]}");
    ZQX3DSpMesh* root = Sprite("{type: 'ev', items: [{type: 'ev', name: 'a'}, {type: 'ev', name: 'b'},"
                               " {type: 'ev', name: 'c'}]}");
    ZQX3DSpMesh* a = root->FindByName(ZQXString("a"));
    ZQX3DSpMesh* b = root->FindByName(ZQXString("b"));
    ZQX3DSpMesh* c = root->FindByName(ZQXString("c"));
    EvalWith(root->GetJSObject(1), "var root = it, b = it.findByName('b'), log = [];");
    EvalWith(a->GetJSObject(1), "it.onAniEvent = function () { log.push('a'); return root.removeChild(b); }");
    EvalWith(b->GetJSObject(1), "it.onAniEvent = function () { log.push('b'); return 0; }");
    EvalWith(c->GetJSObject(1), "it.onAniEvent = function () { log.push('c'); return root.appendChild(b); }");
    Run(root, 2);
    // b was out when its turn came; c put it back behind itself.
    EXPECT_EQ(h.Eval("log.join()"), "\"a,c\"");
    EXPECT_EQ(b->GetFather(), root);
    EXPECT_EQ(c->GetNextItem(), b);

    // A child whose handler drops the tree's last reference to it.
    ZQX3DSpMesh* lone = Sprite("{type: 'ev'}");
    ASSERT_EQ(root->AppendChild(lone), 0);
    lone->Release(); // the parent's reference is the only one
    EvalWith(lone->GetJSObject(1), "it.onAniEvent = function () { root.removeChild(this); return 0; }");
    lone->iFrameAcc = kOne;
    Run(root, 1);
    EXPECT_EQ(b->GetNextItem(), nullptr);
    root->Release();
}

// Clearing the types while sprites live: the sprites drop their type (no
// step, no quad, -1 for actions) and a type added afterwards is not
// mistaken for the old one.
TEST_F(SpMeshTest, ClearingTheTypesLeavesNoSpritePointingAtAFreedType) {
    Type("{name: 'a', frames: [[0, 1, -6, 0, 2]]}");
    ZQX3DSpMesh* sp = Sprite("{type: 'a', w: 1, h: 1}");
    EXPECT_EQ(Run(sp, 2), "0 1");
    // A handler clears the registry in the middle of a step.
    EvalWith(Sys()->GetJSObject(1), "var sys = it;");
    EvalWith(sp->GetJSObject(1), "it.onAniEvent = function () { sys.clearTypes(); return 0; }");
    sp->iFrameSpeed = 3 * kOne;
    sp->Update(0);
    EXPECT_EQ(sp->GetType(), nullptr);
    EXPECT_EQ(Sys()->iTypes.Num(), 0);
    Type("{name: 'a', frames: [[5, 6]]}");
    EXPECT_EQ(sp->GetType(), nullptr);
    EXPECT_EQ(sp->InitFrame(), -1);
    EXPECT_EQ(sp->SetAction(0, 0), -1);
    EXPECT_EQ(sp->GetSpriteIndex(), 0);
    EXPECT_EQ(sp->CurList(), nullptr);
    const int frame = sp->iFrameIndex;
    sp->Update(0);
    EXPECT_EQ(sp->iFrameIndex, frame);
    {
        ZQXGLRecorder rec(false);
        sp->Render(nullptr);
        EXPECT_TRUE(rec.Calls().empty());
    }
    // Named again, the new type takes over.
    JS::RootedObject desc(CX(), Object("{type: 'a'}"));
    sp->ApplyFrom(CX(), desc);
    EXPECT_EQ(sp->iFrameId, 5);
    sp->Release();
}

// The quad around the anchor, the cell's texture coordinates, and what a
// sprite without a type or with an unknown type name does.
TEST_F(SpMeshTest, TheQuadLiesAroundTheAnchorAndShowsItsCell) {
    Type("{name: 'atlas', strip: 4, u: 0.125, v: 0.25, w: 0.25, h: 0.5, du: 0.25, frames: [[6]]}");
    ZQX3DSpMesh* sp = Sprite("{type: 'atlas', w: 2, h: 4, pos: [1, 2, 3]}");
    EXPECT_EQ(sp->iVertices[0], Vec(-kOne / 2, -2 * kOne, 0)); // anchor (0.25, 0.5)
    EXPECT_EQ(sp->iVertices[2], Vec(3 * kOne / 2, 2 * kOne, 0));
    EXPECT_EQ(sp->iPos, Vec(kOne, 2 * kOne, 3 * kOne));
    // Cell 6 of a strip of 4: row 1, column 2.
    EXPECT_EQ(sp->iTexUVs[0].u, kOne / 8 + kOne / 2);
    EXPECT_EQ(sp->iTexUVs[0].v, kOne / 4 + kOne / 2);
    EXPECT_EQ(sp->iTexUVs[2].u, kOne / 8 + 3 * kOne / 4);
    EXPECT_EQ(sp->iTexUVs[2].v, kOne / 4 + kOne);
    sp->SetW(4 * kOne);
    EXPECT_EQ(sp->iVertices[1].x, 3 * kOne);
    // Position mode 1 keeps the vertices as they are.
    sp->iPosMode = 1;
    sp->SetVertex(0, Vec(7, 7, 7));
    sp->SetW(kOne);
    EXPECT_EQ(sp->iVertices[0], Vec(7, 7, 7));
    sp->Release();

    ZQX3DSpMesh* none = Sprite("{type: 'nothing', w: 1, h: 1}");
    EXPECT_EQ(none->GetType(), nullptr);
    EXPECT_EQ(none->iVertexNum, 0);
    EXPECT_EQ(none->InitFrame(), -1);
    EXPECT_EQ(Run(none, 2), "-1 -1");
    none->Release();
}

// A layer that logs its light switch.
class LightLogLayer : public HostLayer {
public:
    using HostLayer::HostLayer;
    std::vector<int> switches;
    int SetLightOn(int on) override {
        switches.push_back(on);
        return HostLayer::SetLightOn(on);
    }
};

// Drawing: lights off, render style 4 for blends 0 and 1, the texture
// bound, one fan of four vertices inside the position's translation with
// the children drawn inside it too, and the layer's light switch restored.
TEST_F(SpMeshTest, DrawsOneFanTranslatedWithItsChildrenInside) {
    LightLogLayer layer(env.get());
    layer.lightOn = 1;
    env->lpCurLayer = &layer;
    ZQX3DAniSpType* t = Type("{name: 'a', blend: 2, frames: [[0]]}");
    t->iTexture = 77;
    ZQX3DSpMesh* sp = Sprite("{type: 'a', w: 1, h: 1, pos: [1, 0, 0], items: [{type: 'a', w: 1, h: 1}]}");
    env->iRenderStyle = 1;
    {
        ZQXGLRecorder rec(false);
        sp->Render(nullptr);
        EXPECT_EQ(rec.Named("glTranslatex").at(0).iArgs, (std::vector<int64_t>{kOne, 0, 0}));
        EXPECT_EQ(rec.Named("glDrawArrays").size(), 2u);
        EXPECT_EQ(rec.Named("glDrawArrays").at(0).iArgs, (std::vector<int64_t>{GL_TRIANGLE_FAN, 0, 4}));
        EXPECT_EQ(rec.Named("glBindTexture").at(0).iArgs, (std::vector<int64_t>{GL_TEXTURE_2D, 77}));
        // Push, the parent's fan, the child's push and fan, then the pops.
        std::vector<std::string> order;
        for (const ZQXGLCall& call : rec.Calls())
            if (call.sName == "glPushMatrix" || call.sName == "glPopMatrix" || call.sName == "glDrawArrays")
                order.push_back(call.sName);
        EXPECT_EQ(order, (std::vector<std::string>{"glPushMatrix", "glDrawArrays", "glPushMatrix", "glDrawArrays",
                                                   "glPopMatrix", "glPopMatrix"}));
    }
    EXPECT_EQ(env->iRenderStyle, 1); // blend 2 keeps the style
    // Off for each sprite, then back on as it was.
    EXPECT_EQ(layer.switches, (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(layer.lightOn, 1);
    t->iBlend = 1;
    {
        ZQXGLRecorder rec(false);
        sp->Render(nullptr);
    }
    EXPECT_EQ(env->iRenderStyle, 4);
    // A hidden frame draws nothing, children included.
    sp->iFrameId = -7;
    {
        ZQXGLRecorder rec(false);
        sp->Render(nullptr);
        EXPECT_TRUE(rec.Named("glDrawArrays").empty());
    }
    sp->Release();
    env->lpCurLayer = nullptr;
}

} // namespace zqx3_d_sp_mesh_test
