// Grounds as a page reaches them: a 3D layer made by page script starts a
// game world whose level names its ground, the real factory makes the
// ground for the real layer, and the page works the ground through its
// script object while the layer steps and paints it on the offscreen GL
// context. The game world is the one zqx installs: it makes the level's
// "ground" with the factory and calls the ground's frame bracket.
#include <GLES/gl.h>

#include <js/PropertyAndElement.h>

#include "../graph2d/PictureFixtures.h"
#include "../ui3d/Layer3DFixture.h"
#include "ZQXGround.h"
#include "ZQXGroundFactory.h"
#include "ZQXS3DGame.h"
#include "ZQXSeaGnd.h"

namespace {

class GroundPageTest : public Layer3DFixture {
protected:
    void SetUp() override {
        Layer3DFixture::SetUp();
        gl = true;
        width = height = 160;
        Start();
        ZQXSGameEnv::SetMaker(&ZQXS3DGame::Make);
        h.Eval("var d = createItemByType('3ddiv'); d.setW(160); d.setH(160); UIBody.appendChild(d); "
               "var l = createItemByType('3dlayer'); l.setW(160); l.setH(160); d.appendChild(l);");
    }
    std::string Picture(const std::string& name, int r, int g, int b) {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 16; ++i)
            rgba.insert(rgba.end(), {(unsigned char)r, (unsigned char)g, (unsigned char)b, 255});
        return "file://" + h.dir.Write(name, fixtures::EncodeRgbaPng(4, 4, rgba));
    }
    bool StepUntil(const std::string& expr) {
        for (int i = 0; i < 20000 && h.Eval(expr) != "true"; ++i)
            h.Step();
        return h.Eval(expr) == "true";
    }
};

TEST_F(GroundPageTest, APageWorksTheSeaItsLevelNames) {
    const std::string blue = Picture("blue.png", 0, 0, 255);
    const std::string white = Picture("white.png", 255, 255, 255);
    // Without a camera the layer draws in clip space: 4 tiles of 1 around
    // the hot point cover it.
    h.Eval("var loads = 0; var g = l.initGame({type: 'sgame', ground: {type: 'sea', tag: 7, "
           "onLoad: function() { ++loads; }, layers: [{url: '" +
           blue +
           "', grid_w: 1, show_grid: 4}]}}); "
           "var sea = g.getGround(); var n = ZQX3DNode.createByCSS({}); "
           "sea.setHotNode(n); n.release(); sea.setHotNode(n); "
           "var kind = sea.addMarkType('" +
           white + "', 0); var id = sea.addMarkByNode(kind, n, 0.5);");
    EXPECT_EQ("true", h.Eval("Object.getPrototypeOf(sea) === ZQXSeaGround && sea.tag === 7"));
    EXPECT_EQ("\"0,79\"", h.Eval("[kind, id].join()"));
    ASSERT_TRUE(StepUntil("loads === 1"));
    h.Step();
    const Rgba sea = h.Pixel(10, 10), mark = h.Pixel(80, 80);
    EXPECT_TRUE(sea.r < 5 && sea.g < 5 && sea.b > 250) << sea;
    EXPECT_TRUE(mark.r > 250 && mark.g > 250 && mark.b > 250) << mark;
    // The sea held the node's last reference through both calls.
    EXPECT_EQ("true", h.Eval("sea.getMark(id).getPosNode() !== null"));
    h.Eval("sea.setHotNode(null); sea.removeMark(id); l.freeGame();");
    EXPECT_EQ("null", h.Eval("l.getGame()"));
}

TEST_F(GroundPageTest, StarAndCloudGroundsAnswerThePage) {
    h.Eval("var star = l.initGame({type: 'sgame', ground: {type: 'Star', w: 2, h: 1, num: 400}}).getGround();");
    EXPECT_EQ("\"0,0,0,1,true\"", h.Eval("var n = []; star.getN([1, 2, 3], n); "
                                         "[star.getZ([1, 2, 3])].concat(n, "
                                         "Object.getPrototypeOf(star) === ZQXStarGround).join()"));
    h.Step();
    int lit = 0;
    for (int y = 0; y < 160; y += 2)
        for (int x = 0; x < 160; x += 2) {
            const Rgba c = h.Pixel(x, y);
            lit += c.r + c.g + c.b > 300;
        }
    EXPECT_GT(lit, 20);
    h.Eval("var cloud = l.initGame({type: 'sgame', ground: {type: 'cloud', z: 3, clouds: [{w: 1, h: "
           "1}]}}).getGround();");
    EXPECT_EQ("\"3,0,null,true\"",
              h.Eval("[cloud.getZ([9, 9, 9]), cloud.addMark(0, [1, 2, 3], 1), "
                     "String(cloud.getMark(0)), Object.getPrototypeOf(cloud) === ZQXCloudGround].join()"));
    h.Step();
}

} // namespace
