/*
 * Lays out a small app bundle in a temporary directory, adds the test's pages and files to it, and
 * runs the zqx executable on it as a child process. The constructor writes the fixed parts; Page
 * and File then return URLs, one of which goes to Run, and Lines picks reports out of the child's
 * error text. WorldScript only returns text to put at the head of a page's script.
 */
#include "LevelRun.h"

#include <sys/stat.h>

#include <sstream>

namespace {

void MakeDirs(const std::string& path) {
    // The search starts at 1 to pass over a leading slash; "/a/b/c" makes "/a", "/a/b" and then
    // the whole path. Results are ignored because parents often exist already.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

} // namespace

LevelRun::LevelRun() {
    MakeDirs(dir / "bundle/res/res/t");
    MakeDirs(dir / "bundle/res/Trelk");
    dir.Write("bundle/config.xml", "<?xml version=\"1.0\"?>\n<ZQX><Property Channel=\"test\"/></ZQX>\n");
    dir.Write("bundle/Info.xml", "<Info CFBundleIdentifier=\"org.zqx.level\" CFBundleVersion=\"1.0\"/>\n");
    dir.Write("bundle/res/Trelk/ui_login.zml", "<body>{}\n");
}

std::string LevelRun::Page(const std::string& name, const std::string& script) {
    // The script runs once the body stands (items added before it would be
    // dropped with the first body).
    dir.Write("bundle/res/res/t/" + name, "<html>\n<script>\nsetTimeout(0, function () {\n" + script +
                                              "\n});\n</script>\n<body>\n{ body: { w: '100%', h: '100%' } }\n"
                                              "</body>\n</html>\n");
    return "dod://res/t/" + name;
}

std::string LevelRun::File(const std::string& name, const std::string& bytes) {
    dir.Write("bundle/res/res/t/" + name, bytes);
    return "dod://res/t/" + name;
}

ZQXChildResult LevelRun::Run(const std::string& url, int frames, std::vector<std::string> extra) {
    // The entry URL must come from Page, and extra arguments go last, after the fixed ones.
    std::vector<std::string> args = {"--headless", "--bundle", dir / "bundle", "--home",   dir / "home",
                                     "--audio",    "none",     "--frames",     std::to_string(frames),
                                     "--entry",    url};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunZqxChild(ZQX_EXE, dir, args);
}

std::vector<std::string> LevelRun::Lines(const std::string& err, const std::string& mark) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        // A line counts once, from the first place mark occurs, so any prefix the engine puts
        // before it is dropped.
        const size_t at = line.find(mark);
        if (at != std::string::npos) lines.push_back(line.substr(at));
    }
    return lines;
}

std::string LevelRun::WorldScript(const std::string& desc) {
    return "var layer = createItemByType('3dlayer'); layer.setW(64); layer.setH(64);"
           " UIBody.appendChild(layer); layer.setUPF(1);\n"
           "var game = layer.initGame(" + desc + ");\n";
}
