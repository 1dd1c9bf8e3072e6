// Every door through which a page reads or lists local files, tried by a
// page served over http and by a page of the application's own bundle, in a
// headless zqx run: a remote page reads no local file, a local one only the
// application's own folders; each refusal is one log line with its reason.
#include "../audio/AudioFixtures.h"
#include "../network/ScriptedServer.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <mutex>

namespace {

std::string Reply(const std::string& type, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The page tries each door on each target and writes one "door" line per
// try; "ok" lines show the application's own files still read. `posted` is
// where MetaPost sends its form. Once the form's answer and its own sound
// came, the page says so (kHeard).
const char* const kHeard = "the page heard its answers";

std::string DoorsPage(const std::vector<std::string>& targets, const std::string& posted, const std::string& own,
                      const std::string& more = "") {
    std::string list;
    for (const std::string& t : targets)
        list += (list.empty() ? "'" : ", '") + t + "'";
    return "<html>\n<script>\n"
           "var targets = [" + list + "];\n"
           "function say(door, t, got) { DBOut('door ' + door + ' ' + t + ' -> ' + got); }\n"
           "var answers = 0;\n"
           "function answered() { if (++answers == 2) DBOut('" + std::string(kHeard) + "'); }\n"
           "WidgetUtil.onFilesFound = function (found) { say('findFiles', this.pattern, found.length); };\n"
           "var post = new MetaPost();\n"
           "targets.forEach(function (t, i) {\n"
           "  var f = WidgetUtil.getFile(t);\n"
           "  var opened = WidgetUtil.openFile.call(f, 0);\n"
           "  say('openFile', t, opened + ' ' + WidgetUtil.readFile.call(f, 100).length);\n"
           "  say('openFile2', t, WidgetUtil.openFile.call(f, 2));\n"
           "  WidgetUtil.pattern = t;\n"
           "  WidgetUtil.findFiles(WidgetUtil.getFile(t.replace(/[^/]*$/, '*')));\n"
           "  if (t.indexOf('file://') != 0) return;\n"
           "  var sound = new ZQXAudioItem();\n"
           "  sound.onLoad = function () { say('sound', t, 'loaded'); };\n"
           "  sound.onLoadError = function () { say('sound', t, 'refused'); };\n"
           "  sound.load(t);\n"
           "  System.download([t], function () { say('download', t, 'answered'); });\n"
           "  var div = createItemByType('div');\n"
           "  div.onImageLoad = function () { say('picture', t, 'loaded'); };\n"
           "  div.onImageError = function () { say('picture', t, 'refused'); };\n"
           "  UIBody.appendChild(div);\n"
           "  div.setImageURL(t);\n"
           "  post.setFile('f' + i, { value: t });\n"
           "});\n"
           "post.post('" + posted + "', function () { DBOut('posted'); answered(); });\n"
           "var mine = WidgetUtil.getFile('" + own + "');\n"
           "DBOut('ok own file ', WidgetUtil.openFile.call(mine, 0), ' ', WidgetUtil.readFile.call(mine, 100));\n"
           "var beep = new ZQXAudioItem();\n"
           "beep.onLoad = function () { DBOut('ok own sound'); answered(); };\n"
           "beep.load('res://res/t/beep.wav');\n" +
           more + "</script>\n<body>{}</body>\n</html>\n";
}

class FileDoors : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/t");
        dir.Write("bundle/res/res/t/own.txt", "own words");
        dir.Write("bundle/res/res/t/beep.wav", wav::Canonical(1, 8000, std::vector<int16_t>(800, 9000)));
        secret = dir.Write("home/secret.txt", "home secret words");
        server.SetResponder([this](const std::string& request) {
            std::lock_guard<std::mutex> hold(lock);
            requests += request;
            return ScriptedServer::Script{ScriptedServer::Send(Reply("text/html", page))};
        });
    }
    // Runs the page until a few frames after it heard its answers (a minute
    // at most): the refusals are made in its first frames.
    Result Run(const std::string& entry) {
        dir.Write("input.txt", std::string("0 wait ") + kHeard + "\n30 quit\n");
        return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "none", "--frames", "3600", "--input", dir / "input.txt", "--entry", entry});
    }
    std::string Sent() {
        std::lock_guard<std::mutex> hold(lock);
        return requests;
    }

    TempDir dir;
    ScriptedServer server;
    std::mutex lock;
    std::string page, requests, secret;
};

TEST_F(FileDoors, ARemotePageReadsNoLocalFileThroughAnyDoor) {
    const std::vector<std::string> targets = {"/etc/passwd", "file:///etc/passwd", secret, "file://" + secret};
    const std::string saved = dir.Write("home/Documents/save/notes.txt", "saved notes");
    page = DoorsPage(targets, server.URL("/form"), "res://res/t/own.txt",
                     "WidgetUtil.deleteFile('" + saved + "');\n");
    Result r = Run(server.URL("/app/doors.zml"));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& t : targets) {
        EXPECT_NE(r.err.find("door openFile " + t + " -> 0 0"), std::string::npos) << t << "\n" << r.err;
        EXPECT_NE(r.err.find("door openFile2 " + t + " -> 0"), std::string::npos) << t;
        EXPECT_NE(r.err.find("door findFiles " + t + " -> 0"), std::string::npos) << t;
    }
    for (const std::string& t : {std::string("file:///etc/passwd"), "file://" + secret}) {
        EXPECT_NE(r.err.find("door sound " + t + " -> refused"), std::string::npos) << t;
        EXPECT_NE(r.err.find("door picture " + t + " -> refused"), std::string::npos) << t;
    }
    // Each try is refused once, with its door and reason.
    const std::string refused = "Local file refused to a remote application: ";
    EXPECT_EQ(Occurrences(r.err, refused + "/etc/passwd (WidgetUtil.openFile)"), 2u) << r.err; // modes 0 and 2
    EXPECT_EQ(Occurrences(r.err, refused + "file:///etc/passwd (WidgetUtil.openFile)"), 2u);
    EXPECT_EQ(Occurrences(r.err, refused + "/etc/* (WidgetUtil.findFiles)"), 1u);
    EXPECT_EQ(Occurrences(r.err, refused + secret + " (WidgetUtil.openFile)"), 2u);
    EXPECT_EQ(Occurrences(r.err, refused + "file:///etc/passwd (MetaPost.setFile)"), 1u);
    EXPECT_GE(Occurrences(r.err, refused + "file:///etc/passwd (load)"), 2u); // the sound and the picture
    // Nothing of the files left the machine; the form went out with empty parts.
    EXPECT_NE(r.err.find("posted"), std::string::npos);
    EXPECT_NE(Sent().find("POST /form"), std::string::npos);
    EXPECT_EQ(Sent().find("root:"), std::string::npos);
    EXPECT_EQ(Sent().find("home secret"), std::string::npos);
    // Nor does it delete the player's saved files.
    EXPECT_NE(r.err.find("Local file refused to a remote application: " + saved + " (WidgetUtil.deleteFile)"),
              std::string::npos);
    EXPECT_EQ(TempDir::Read(saved), "saved notes");
    // The application's own resources still read.
    EXPECT_NE(r.err.find("ok own file 1 own words"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ok own sound"), std::string::npos);
}

// A page of the bundle reads its own folders (resources, Documents) but
// nothing else of the machine.
TEST_F(FileDoors, ALocalPageReadsOnlyTheApplicationsFolders) {
    const std::string saved = dir.Write("home/Documents/save/notes.txt", "saved notes");
    const std::vector<std::string> targets = {"/etc/passwd", "file:///etc/passwd", secret, "file://" + secret};
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/doors.zml", DoorsPage(targets, server.URL("/form"), saved));
    Result r = Run("dod://res/t/doors.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& t : targets) {
        EXPECT_NE(r.err.find("door openFile " + t + " -> 0 0"), std::string::npos) << t << "\n" << r.err;
        EXPECT_NE(r.err.find("door findFiles " + t + " -> 0"), std::string::npos) << t;
    }
    for (const std::string& t : {std::string("file:///etc/passwd"), "file://" + secret}) {
        EXPECT_NE(r.err.find("door sound " + t + " -> refused"), std::string::npos) << t;
    }
    const std::string outside = "Local file refused outside the application's folders: ";
    EXPECT_EQ(Occurrences(r.err, outside + "/etc/passwd (WidgetUtil.openFile)"), 2u) << r.err;
    EXPECT_EQ(Occurrences(r.err, outside + secret + " (WidgetUtil.openFile)"), 2u);
    EXPECT_EQ(Occurrences(r.err, outside + "/etc/* (WidgetUtil.findFiles)"), 1u);
    EXPECT_EQ(Occurrences(r.err, outside + "file:///etc/passwd (MetaPost.setFile)"), 1u);
    EXPECT_EQ(Sent().find("root:"), std::string::npos);
    EXPECT_EQ(Sent().find("home secret"), std::string::npos);
    EXPECT_NE(r.err.find("ok own file 1 saved notes"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ok own sound"), std::string::npos);
}

} // namespace
