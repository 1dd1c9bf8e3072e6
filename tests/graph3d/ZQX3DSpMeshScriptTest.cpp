// The "ZQX3DAniSpSys" and "ZQX3DSpMesh" script classes: the type registry
// and the keys of a type, each sprite method's result and effect (tree
// operations with their codes included), objects of other classes given as
// sprites, a node's "sprite" key, and type textures loaded by URL.
#include "../graph2d/PictureFixtures.h"
#include "ResLibPump.h"
#include "Scene3DFixture.h"
#include "ZQX3DAniSpSys.h"
#include "ZQX3DResLib.h"
#include "ZQX3DSpMesh.h"
#include "ZQX3DTex.h"
#include "ZQXLogCapture.h"
#include "ZQXMemBudget.h"

namespace {

class SpScript : public Scene3DFixture {
protected:
    ZQX3DAniSpSys* Sys() { return env->lpAniSpSys; }
    std::string OnSys(const std::string& script) { return EvalWith(Sys()->GetJSObject(1), script); }
    // A script's result as text: strings lose their quotes.
    std::string Text(JSObject* it, const std::string& script) {
        std::string r = EvalWith(it, script);
        return r.size() >= 2 && r.front() == '"' && r.back() == '"' ? r.substr(1, r.size() - 2) : r;
    }
};

struct RegistryCase {
    const char* name;
    const char* script; // `it` is the registry, holding types a, b, a
    const char* result;
    int types; // type count after
};

const RegistryCase kRegistry[] = {
    {"AddType", "it.addType({name: 'c'})", "3", 4},
    {"AddTypesSkipsWhatIsNoObject", "it.addTypes([{name: 'c'}, 7, {name: 'd'}])", "3", 5},
    {"AddTypesNotAnArray", "it.addTypes({name: 'c'})", "-1", 3},
    {"AddTypesNull", "it.addTypes(null)", "-1", 3},
    {"AddTypeNotAnObject", "it.addType('c')", "-1", 3},
    {"GetTypeFindsTheFirstOfTwo", "it.getType('a')", "0", 3},
    {"GetTypeConvertsToText", "it.addType({name: '12'}); it.getType(12)", "3", 4},
    {"GetTypeMissing", "it.getType('zz')", "-1", 3},
    {"ClearTypes", "it.clearTypes()", "0", 0},
    {"PlainThis", "it.addType.call({}, {name: 'c'})", "undefined", 3},
};

class SpRegistry : public SpScript, public testing::WithParamInterface<RegistryCase> {};

TEST_P(SpRegistry, ResultAndEffect) {
    ASSERT_EQ(OnSys("it.addTypes([{name: 'a'}, {name: 'b'}, {name: 'a'}])"), "0");
    EXPECT_EQ(OnSys(GetParam().script), GetParam().result);
    EXPECT_EQ(Sys()->iTypes.Num(), GetParam().types);
}

INSTANTIATE_TEST_SUITE_P(Methods, SpRegistry, testing::ValuesIn(kRegistry),
                         [](const testing::TestParamInfo<RegistryCase>& i) { return std::string(i.param.name); });

// A type's frames are a page's list of up to 65,536 actions: a block for
// them the memory budget refuses fails the type with one line and counts as
// a refusal (the page is stopped), where the array's growth ended the
// engine.
TEST_F(SpScript, FramesPastTheMemoryLimitMakeNoType) {
    JS::RootedValue desc(CX());
    ASSERT_TRUE(
        h.Eval("var f = []; for (var i = 0; i < 65536; ++i) f.push(0); ({name: 'big', frames: f})", &desc));
    JS::RootedObject obj(CX(), &desc.toObject());
    const int64_t was = ZQXMemBudget::Limit();
    // Below what the process holds: no room for a block of 1 MiB, looked at
    // as the actions' block passes that size (the resident set may shrink
    // by megabytes meanwhile).
    ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() / 2);
    LogCapture log;
    const unsigned refusals = ZQXMemBudget::Refusals();
    const int type = Sys()->AddType(CX(), obj);
    const unsigned counted = ZQXMemBudget::Refusals() - refusals;
    ZQXMemBudget::SetLimit(was);
    EXPECT_EQ(-1, type);
    EXPECT_EQ(0, Sys()->iTypes.Num());
    EXPECT_EQ(1u, counted);
    EXPECT_EQ(1u, log.Count("sprite frames: element ")) << log.Joined();
    EXPECT_EQ(1u, log.Count(" does not fit the memory limit: the list is refused")) << log.Joined();
}

TEST_F(SpScript, ATypeReadsItsKeys) {
    ASSERT_EQ(OnSys("it.addType({name: 't', u: 0.5, w: 0.25, tex_w: 0.125, h: 0.5, tex_v: 0.75, blend: 2,"
                    " frames: [[0, 1, 2], 5, [3, -6, 2.6]]})"),
              "0");
    ZQX3DAniSpType* t = Sys()->TypeAt(0);
    EXPECT_EQ(t->iU, kOne / 2);
    EXPECT_EQ(t->iW, kOne / 8); // "tex_w" wins over "w"
    EXPECT_EQ(t->iH, kOne / 2);
    EXPECT_EQ(t->iV, 3 * kOne / 4);
    EXPECT_EQ(t->iAnchorX, kOne / 2); // without "du" and "dv" the quad is centred
    EXPECT_EQ(t->iAnchorY, kOne / 2);
    EXPECT_EQ(t->iStrip, 16);
    EXPECT_EQ(t->iBlend, 2);
    ASSERT_EQ(t->ActionNum(), 3);
    EXPECT_EQ(t->iActions[0].Num(), 3);
    EXPECT_EQ(t->iActions[1].Num(), 0); // not an array: an empty action
    ASSERT_EQ(t->iActions[2].Num(), 3);
    EXPECT_EQ(t->iActions[2][2], 3); // entries are integers

    // "frames" applied again appends; a strip below 1 counts as 1.
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("({frames: [[9]], strip: 0, du: 0, dv: 1})", &v));
    JS::RootedObject desc(CX(), &v.toObject());
    t->ApplyFrom(env.get(), CX(), desc);
    ASSERT_EQ(t->ActionNum(), 4);
    EXPECT_EQ(t->iActions[3][0], 9);
    EXPECT_EQ(t->iStrip, 1);
    EXPECT_EQ(t->iAnchorX, 0);
    EXPECT_EQ(t->iAnchorY, kOne);
}

// Each case starts from a sprite `it` of type t (actions [0, 1, 2] and
// [3, 4]) with children a (id 1, child a1 id 3) and b (id 2), a free sprite
// `spare` and a scene node `node` (another class).
struct SpriteCase {
    const char* name;
    const char* script;
    const char* result;
};

const SpriteCase kSprites[] = {
    {"ActionStartsAtZero", "[it.getAction(), it.getFrame(), it.getFrameId(), it.getSpriteIndex()].join()", "0,0,0,0"},
    {"SetAction", "[it.setAction(1, 1), it.getAction(), it.getFrame(), it.getFrameId()].join()", "1,1,1,4"},
    {"SetActionOutsideChangesNothing", "[it.setAction(2, 0), it.setAction(-1, 0), it.getAction()].join()",
     "-1,-1,0"},
    {"SetFrame", "[it.setFrame(2), it.getFrame(), it.getFrameId(), it.getSpriteIndex()].join()", "0,2,2,2"},
    {"SetFrameOutsideKeepsTheCell", "[it.setFrame(9), it.getFrame(), it.getFrameId(), it.getSpriteIndex()].join()",
     "0,9,0,0"},
    {"FrameSpeed", "it.setFrameSpeed(2.5); it.getFrameSpeed()", "2.5"},
    {"Position", "var p = [0, 0, 0]; it.setPos([1, 2.5, -3]); it.getPos(p); p.join()", "1,2.5,-3"},
    {"Size", "it.setW(3); it.setH(0.5); [it.getW(), it.getH()].join()", "3,0.5"},
    {"Links", "var a = it.firstChild(); [a.getNextItem().getPreItem() === a, a.getFather() === it,"
              " it.getFather(), a.getPreItem(), it.findByName('b').getNextItem()].join()",
     "true,true,,,"},
    {"FindDepthFirst", "[it.findByName('a1').getFather().getFather() === it, it.findById(2) === it.findByName('b'),"
                       " it.findById(9), it.findByName('zz'), it.findById(0) === it].join()",
     "true,true,,,true"},
    {"HasChildAtAnyDepth", "[it.hasChild(it.findByName('a1')), it.findByName('a').hasChild(it), it.hasChild(it),"
                           " it.hasChild(null), it.hasChild(node)].join()",
     "1,0,0,0,0"},
    {"AppendChildRefusals", "[it.appendChild(it.findByName('a')), it.findByName('a1').appendChild(it),"
                            " it.appendChild(it), it.appendChild(null), it.appendChild(node)].join()",
     "-1,-1,-1,-1,-1"},
    {"AppendChild", "[it.findByName('a1').appendChild(spare), spare.getFather() === it.findByName('a1'),"
                    " it.hasChild(spare)].join()",
     "0,true,1"},
    {"InsertBeforeTakesTheExistingChildFirst", "[it.insertBefore(it.findByName('a'), spare), it.firstChild() === spare,"
                                               " spare.getNextItem() === it.findByName('a')].join()",
     "0,true,true"},
    {"InsertBeforeInTheMiddle", "[it.insertBefore(it.findByName('b'), spare),"
                                " it.findByName('a').getNextItem() === spare,"
                                " spare.getNextItem() === it.findByName('b')].join()",
     "0,true,true"},
    {"InsertBeforeRefusals", "[spare.insertBefore(it, it.findByName('a1')), it.insertBefore(null, spare),"
                             " it.insertBefore(it.findByName('a1'), spare), it.insertBefore(node, spare)].join()",
     "-1,-1,-2,-1"},
    // A child that is in a tree, this sprite or an ancestor: -4.
    {"InsertBeforeRefusesTreesAndCycles", "[it.insertBefore(it.findByName('b'), it.findByName('a1')),"
                                          " it.insertBefore(it.findByName('b'), it),"
                                          " it.findByName('a').insertBefore(it.findByName('a1'), it),"
                                          " it.insertBefore(it.findByName('b'), node),"
                                          " it.findByName('a').getNextItem() === it.findByName('b')].join()",
     "-4,-4,-4,-4,true"},
    {"RemoveChildRefusals", "[spare.removeChild(it), it.removeChild(it.findByName('a1')), it.removeChild(null),"
                            " it.removeChild(node)].join()",
     "-1,-2,-2,-2"},
    // Children made from descriptions survive their removal.
    {"RemovedChildrenStay", "var b = it.findByName('b'); [it.removeChild(b), b.getFather(), it.findById(2),"
                            " it.findByName('a').appendChild(b), it.findById(2) === b].join()",
     "0,,,0,true"},
    {"AppendNewChild", "[it.appendNewChild({name: 'n', id: 5, type: 't'}), it.findById(5).getFather() === it,"
                       " it.findByName('b').getNextItem() === it.findById(5), it.appendNewChild(3)].join()",
     "0,true,true,-1"},
    {"ForeignThis", "[it.getAction.call(node), it.getAction.call({}), it.appendChild.call(node, spare)].join()", ",,"},
};

class SpSprites : public SpScript, public testing::WithParamInterface<SpriteCase> {
protected:
    ZQX3DSpMesh* root = nullptr;
    ZQX3DSpMesh* spare = nullptr;
    ZQX3DNode* node = nullptr;

    void SetUp() override {
        SpScript::SetUp();
        ASSERT_EQ(OnSys("it.addType({name: 't', frames: [[0, 1, 2], [3, 4]]})"), "0");
        root = Make("{type: 't', w: 1, h: 1, items: [{name: 'a', id: 1, type: 't', items: [{name: 'a1', id: 3}]},"
                    " {name: 'b', id: 2}]}");
        spare = Make("{type: 't'}");
        node = Node();
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        JS::RootedValue v(CX(), JS::ObjectValue(*spare->GetJSObject(1)));
        ASSERT_TRUE(JS_SetProperty(CX(), global, "spare", v));
        v.setObject(*node->GetJSObject(1));
        ASSERT_TRUE(JS_SetProperty(CX(), global, "node", v));
    }
    void TearDown() override {
        root->Release();
        spare->Release();
        node->Release();
    }
    ZQX3DSpMesh* Make(const std::string& desc) {
        ZQX3DSpMesh* sp = ZQX3DSpMesh::Create(env.get());
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("(" + desc + ")", &v));
        JS::RootedObject obj(CX(), &v.toObject());
        sp->ApplyFrom(CX(), obj);
        return sp;
    }
};

TEST_P(SpSprites, ResultAndEffect) {
    EXPECT_EQ(Text(root->GetJSObject(1), GetParam().script), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Methods, SpSprites, testing::ValuesIn(kSprites),
                         [](const testing::TestParamInfo<SpriteCase>& i) { return std::string(i.param.name); });

// The node's "sprite" key makes its mesh a sprite configured from it; keys
// the sprite does not read go on the sprite's script object, and the node
// steps its sprite when its update flag is set.
TEST_F(SpScript, ANodeDescriptionMakesASpriteMesh) {
    ASSERT_EQ(OnSys("it.addType({name: 'coin', frames: [[4, 5, 6]]})"), "0");
    ZQX3DNode* n = Node();
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("({flags: 0x10001, sprite: {type: 'coin', w: 2, h: 1, frame: 1, shine: 3}, extra: 1})", &v));
    JS::RootedObject desc(CX(), &v.toObject());
    ASSERT_EQ(n->ApplyFrom(CX(), desc), 0);
    auto* sp = dynamic_cast<ZQX3DSpMesh*>(n->lpMesh);
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->iRefCount, 1);
    EXPECT_EQ(sp->iDeferDraw, 1);
    EXPECT_EQ(sp->iFrameId, 5);
    EXPECT_EQ(Text(n->GetJSObject(1), "var s = it.getMesh(0); [s.getFrameId(), s.shine, it.sprite, it.extra,"
                                          " Object.getPrototypeOf(s) === ZQX3DSpMesh].join()"),
              "5,3,,1,true");
    n->Update(0);
    n->Update(0);
    EXPECT_EQ(sp->iFrameId, 6);
    n->iFlags &= ~ZQX3DNode::UPDATE;
    n->Update(0);
    EXPECT_EQ(sp->iFrameId, 6);
    n->Release();
}

// A type's texture loads by URL through the 3D resource library; a stub of
// the same kind of request that holds a model gives no texture.
class SpTexture : public ::testing::Test {
protected:
    UIHarness h;
    std::unique_ptr<ZQX3DEnv> env;

    void SetUp() override {
        UIHarness::Options options;
        options.gl = true;
        options.network = true; // the file loader
        options.width = 8;
        options.height = 8;
        ASSERT_EQ(h.Start(options), "");
        h.LoadApp("res://app/main.zml");
        env.reset(new ZQX3DEnv(h.env));
        h.dir.Write("atlas.png", fixtures::EncodeRgbaPng(2, 2, std::vector<unsigned char>(16, 200)));
        h.dir.Write("ship.j3d", std::string(64, '\0'));
    }
    void TearDown() override { env.reset(); }
    ZQX3DAniSpType* Type(const std::string& file) {
        JS::RootedValue v(h.CX());
        EXPECT_TRUE(h.Eval("({tex: 'file://" + h.dir.Path() + "/" + file + "'})", &v));
        JS::RootedObject obj(h.CX(), &v.toObject());
        return env->lpAniSpSys->TypeAt(env->lpAniSpSys->AddType(h.CX(), obj));
    }
};

TEST_F(SpTexture, ATextureLoadsAndAModelIsNoTexture) {
    ZQX3DAniSpType* atlas = Type("atlas.png");
    ASSERT_NE(atlas->lpTexStub, nullptr);
    ASSERT_TRUE(PumpResLib(h, env.get(), [&] { return atlas->iTexture != 0; }));
    EXPECT_EQ(atlas->GetTex()->iTexID, atlas->iTexture);

    ZQX3DAniSpType* ship = Type("ship.j3d");
    ASSERT_NE(ship->lpTexStub, nullptr);
    ASSERT_TRUE(PumpResLib(h, env.get(), [&] { return ship->lpTexStub->iState >= ZQXResStub::STATE_LOADED; }));
    EXPECT_NE(ship->lpTexStub->iResType, int(ZQX3DResStub::KIND_TEXTURE));
    EXPECT_EQ(ship->iTexture, 0u);
    EXPECT_EQ(ship->GetTex(), nullptr);

    // Clearing the types lets the textures go.
    ZQXResStub* stub = atlas->lpTexStub;
    ++stub->iRefCount;
    env->lpAniSpSys->ClearTypes();
    EXPECT_EQ(static_cast<ZQXGenResStub*>(stub)->iLockCount, 0);
    stub->Release();
}

} // namespace
