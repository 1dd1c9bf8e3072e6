// The sample level's props on its terrain, in the real zqx, headless: the
// height map arrives frames after the level is made, and the crates and the
// turret's post must stand on the heights it brings, not on the flat
// ground before it. A probe script added to a copy of the level reads each
// prop's height against the ground's under it once the level has run.
#include "FramePng.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <filesystem>
#include <sstream>

namespace {

// The probe: two seconds into the level (the map is there after about
// one), each prop's ground height and its height above it.
const char kProbe[] = R"(<script>
setTimeout(2000, function () {
    var game = UIBody.getElementById("world").getGame(), ground = game.getGround(), map = game.getUnitMap();
    [101, 102, 103, 310].forEach(function (id) {
        var unit = map.getUnitById(id, id), at = [0, 0, 0];
        if (!unit) { DBOut("prop ", id, " missing"); return; }
        unit.getPos(at);
        var z = ground.getZ(at);
        DBOut("prop ", id, " ground ", z.toFixed(3), " above ", (at[2] - z).toFixed(3));
    });
});
</script>
)";

TEST(ZQXSamplePropsRun, TheCratesAndTheTurretStandOnTheSlopesOnceTheGroundIsThere) {
    const std::string source = std::string(ZQX_TEST_DATA_DIR) + "/../..";
    TempDir dir;
    std::filesystem::copy(source + "/bundle", dir / "bundle", std::filesystem::copy_options::recursive);
    std::string level = TempDir::Read(dir / "bundle/res/res/Trelk/ui_3d.zml");
    const size_t body = level.find("\n<body>");
    ASSERT_NE(body, std::string::npos);
    level.insert(body + 1, kProbe);
    dir.Write("bundle/res/res/Trelk/ui_3d.zml", level);

    // The player turns left from its start, so that the crate on the slope
    // at (-5, 4) comes into view.
    dir.Write("input.txt", "20 keydown 37\n50 keyup 37\n");
    const Result run =
        RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                     "--entry", "dod://res/Trelk/ui_3d.zml", "--frames", "180", "--input", dir / "input.txt",
                     "--dump-frames", dir / "frames", "--every", "80"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Javascript "), std::string::npos) << run.err;
    // Each prop: the ground under it (the bowl's slopes rise there) and its
    // centre above it: the crates half their height (0.2), the post 0.5.
    const struct {
        int id;
        double above;
    } props[] = {{101, 0.2}, {102, 0.2}, {103, 0.2}, {310, 0.5}};
    for (const auto& p : props) {
        const std::string mark = "prop " + std::to_string(p.id) + " ground ";
        const size_t at = run.err.find(mark);
        ASSERT_NE(at, std::string::npos) << p.id << "\n" << run.err;
        std::istringstream line(run.err.substr(at + mark.size()));
        double ground = 0, above = 0;
        std::string word;
        line >> ground >> word >> above;
        EXPECT_EQ("above", word) << p.id;
        EXPECT_GT(ground, 0.1) << p.id << ": the ground is flat under it";
        EXPECT_NEAR(p.above, above, 0.002)
            << p.id << " stands " << above << " above the ground at " << ground;
    }
    // The frame shows that crate's wood above the grass, left of the middle
    // (a crate sunk into the slope showed none).
    Picture frame;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00080.png", frame));
    int wood = 0;
    for (int y = 195; y < 230; ++y)
        for (int x = 135; x < 170; ++x) {
            const uint8_t* p = frame.At(x, y);
            wood += p[0] > 70 && p[0] > p[1] + 15 && p[1] > p[2];
        }
    EXPECT_GT(wood, 30) << "the crate on the slope";
}

} // namespace
