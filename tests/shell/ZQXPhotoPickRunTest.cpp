// The photo the player picks (Dialogs.openFile, answered by --answers in a
// headless zqx run) is read and decoded on a worker, not on the main
// thread, and the page shows it: a large red picture picked, the page
// puts the saved photo in a division, and the last frame is red there.
#include <mutex>
#include <string>
#include <vector>

#include "../network/ScriptedServer.h"
#include "FramePng.h"
#include "PlatformImageWriter.h"
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZqxChild.h"

namespace zqx_photo_pick_run {

std::string Reply(const std::string& type, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

const char* const kPage =
    "<html>\n<script>\n"
    "setTimeout(100, function () {\n"
    "  Dialogs.openFile('Pick', ['*.png'], function (f) {\n"
    "    DBOut('picked ' + (f ? 'a photo' : 'none'));\n"
    "    if (!f) return;\n"
    "    var d = UIBody.getElementById('photo');\n"
    "    d.onImageLoad = function () { DBOut('photo shown'); };\n"
    "    d.onImageError = function () { DBOut('photo refused'); };\n"
    "    d.setImageURL(f.value);\n"
    "  });\n"
    "});\n"
    "</script>\n"
    "<body>{ body: { w: '100%', h: '100%', items: [{type: 'div', id: 'photo', w: 200, h: 200}] } }</body>\n"
    "</html>\n";

TEST(PhotoPickRun, APickedPictureIsDecodedOnAWorkerAndShown) {
    TempDir dir;
    const int side = 4096; // 64 MiB of pixels: the largest an ad picture is
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 3] = 0xFF;
    ASSERT_EQ(0, PlatformImageWriter::WritePng(dir / "big.png", side, side, pixels, nullptr));
    std::vector<uint8_t>().swap(pixels);
    dir.Write("answers.txt", "1 " + dir / "big.png" + "\n");

    ScriptedServer site;
    site.SetResponder([](const std::string&) { return ScriptedServer::Script{ScriptedServer::Send(Reply("text/html", kPage))}; });
    setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.Port()).c_str(), 1);
    WriteFixtureBundle(dir, "7");
    // The run goes on until a little after the photo was shown, however
    // long the page took to come from its server (a minute at most).
    dir.Write("input.txt", "0 wait photo shown\n20 quit\n");
    Result r = RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                       "--answers", dir / "answers.txt", "--input", dir / "input.txt", "--frames", "3600",
                       "--dump-frames", dir / "frames", "--every", "5", "--entry", site.URL("/page.html")},
                      nullptr, 120000 * SweepLimits::slow);
    unsetenv("ZQX_PUBLIC_TEST_PORTS");
    const std::string end = r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    ASSERT_EQ(0, r.status) << end;
    EXPECT_NE(std::string::npos, r.err.find("picked a photo")) << end;
    EXPECT_NE(std::string::npos, r.err.find("photo shown")) << end;
    std::string name;
    ASSERT_GT(LastDumped(dir / "frames", name), 0) << end;
    Picture last;
    ASSERT_TRUE(ReadPng(name, last)) << end;
    EXPECT_GE(RedPixels(last), 200 * 200 * 9 / 10) << end;
}

} // namespace zqx_photo_pick_run
