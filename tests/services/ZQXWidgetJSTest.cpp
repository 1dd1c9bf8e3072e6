/*
 * Drives WidgetUtil from script and compares what it answers with what is really on disk. A file
 * object comes from getFile or findFiles; a script opens it with a mode, reads, writes or seeks,
 * and closes it, either with the object's own methods or with WidgetUtil's functions called on it.
 * The tests lay out real folders and links around the save, cache, temp and resource folders, then
 * check that allowed calls change the files and refused ones leave them alone. Script variables
 * such as f and got live on between the Run calls of a test.
 */
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "ServicesFixture.h"
#include "ZQXWidgetJS.h"

namespace {

class Widget : public ServicesFixture {
protected:
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    bool Exists(const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0;
    }
    // A script file object for a path given as script text.
    std::string File(const std::string& path) { return "WidgetUtil.getFile('" + path + "')"; }
};

TEST_F(Widget, GetFileNamesAndAttributes) {
    EXPECT_EQ("undefined", Run("WidgetUtil.getFile(5)"));
    EXPECT_EQ("undefined", Run("WidgetUtil.getFile()"));
    // The file name starts after the '@' here, not after the last slash, while the path keeps the
    // whole text.
    EXPECT_EQ("{fileName: \"c.txt\", filePath: \"/a/b@c.txt\"}", Run("WidgetUtil.getFile('/a/b@c.txt')"));
    // The path cannot be reassigned from script: the write is silently ignored, so a file object
    // stays tied to the path it was made for.
    EXPECT_EQ("\"/a/b@c.txt\"", Run("var f = WidgetUtil.getFile('/a/b@c.txt'); f.filePath = 'x'; f.filePath"));
    EXPECT_EQ("true", Run("Object.keys(this).indexOf('WidgetUtil') >= 0 && !delete this.WidgetUtil"));
}

TEST_F(Widget, FindFilesNumbersTheListingAndPathsStayUsable) {
    mkdir((Save() + "/list").c_str(), 0700);
    for (int i = 0; i < 10; ++i)
        dir.Write("save/list/f" + std::to_string(i), "content " + std::to_string(i));
    // The handler runs before findFiles returns, so got is already filled for the next Run. The
    // range 2 to 4 includes both ends, which makes 3 files.
    EXPECT_EQ("undefined", Run("var got = null; WidgetUtil.onFilesFound = function(list) { got = list; };"
                               "WidgetUtil.findFiles(" +
                               File("file://" + Save() + "/list/*") + ", 2, 4)"));
    EXPECT_EQ("3", Run("got.length"));
    // The order of a directory listing is not fixed, so the test asks for three different names
    // and not for particular ones.
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.insert(Run("got[" + std::to_string(i) + "].fileName"));
    EXPECT_EQ(3u, names.size());
    EXPECT_EQ("\"" + Save() + "/list/\"", Run("got[0].filePath.slice(0, got[0].filePath.lastIndexOf('/') + 1)"));
    // A path handed out reads back, and may be written (it is in save).
    EXPECT_EQ("[1, \"content\"]",
              Run("var f = got[0]; var r = [WidgetUtil.openFile.call(f, 0), WidgetUtil.readFile.call(f, 7)];"
                  "WidgetUtil.closeFile.call(f); r"));
    EXPECT_EQ("1", Run("var r = WidgetUtil.openFile.call(f, 1); WidgetUtil.closeFile.call(f); r"));
    // Without a range the whole listing comes back, all ten files.
    EXPECT_EQ("10", Run("WidgetUtil.findFiles(" + File("file://" + Save() + "/list/*") + "); got.length"));

    // A folder that does not exist still calls the handler, with an empty list. An argument that
    // is no file object does not call it, so got stays null in the check after this one.
    EXPECT_EQ("[]", Run("got = null; WidgetUtil.findFiles(" + File("file://" + Save() + "/none/*") + "); got"));
    EXPECT_EQ("null", Run("got = null; WidgetUtil.findFiles(); WidgetUtil.findFiles(5); got"));
    // A handler that is not a function is passed over without an error.
    EXPECT_EQ("null", Run("WidgetUtil.onFilesFound = 3; WidgetUtil.findFiles(" + File("file://" + Save() + "/list/*") +
                          "); got"));
}

TEST_F(Widget, ReadWriteSeekAndLines) {
    const std::string path = "file://" + Save() + "/data.bin";
    Run("var f = " + File(path) + "; WidgetUtil.openFile.call(f, 1);"
        "WidgetUtil.writeFile.call(f, 'ab\\u0000\\u00ff\\u0180'); WidgetUtil.writeLine.call(f, 'x');"
        "WidgetUtil.writeFile.call(f, 5); WidgetUtil.writeFile.call(f, 'cd'); WidgetUtil.closeFile.call(f)");
    // The length 10 is given because the text holds a zero byte, at which a plain C string would
    // end.
    EXPECT_EQ(std::string("ab\0\xff\x80x\r\ncd", 10), TempDir::Read(Save() + "/data.bin"));
    // Without a mode the file is opened for reading.
    EXPECT_EQ("1", Run("WidgetUtil.openFile.call(f)"));
    EXPECT_EQ("[97, 98, 0, 255, 128]", Run("var s = WidgetUtil.readFile.call(f, 5);"
                                           "Array.from(s).map(function(c) { return c.charCodeAt(0); })"));
    // A line ends at "\n", which is dropped, while the "\r" before it stays in the text.
    EXPECT_EQ("\"x\\r\"", Run("WidgetUtil.readLine.call(f)"));
    // The last line has no line end and is still returned whole. The read after it gives an empty
    // text, so atEndOfFile is what tells the end from an empty line.
    EXPECT_EQ("[\"cd\", \"\", true]", Run("[WidgetUtil.readLine.call(f), WidgetUtil.readLine.call(f),"
                                          "WidgetUtil.atEndOfFile.call(f)]"));
    // Seeking back clears the end-of-file state. An origin of 3 is neither start nor end and does
    // not disturb the position, so the read still begins with "ab".
    EXPECT_EQ("[\"ab\", false]", Run("WidgetUtil.seekFile.call(f, 0, 0); WidgetUtil.seekFile.call(f, 0, 3);"
                                     "[WidgetUtil.readFile.call(f, 2), WidgetUtil.atEndOfFile.call(f)]"));
    // Origin 2 counts from the end: 10 - 2 is byte 8, where "cd" starts. Asking for 10 bytes gives
    // the 2 that are left.
    EXPECT_EQ("\"cd\"", Run("WidgetUtil.seekFile.call(f, -2, 2); WidgetUtil.readFile.call(f, 10)"));
    // Counts that are not positive read nothing; huge ones read what is there.
    EXPECT_EQ("[\"\", \"\", \"\", undefined]",
              Run("WidgetUtil.seekFile.call(f, 0, 0); [WidgetUtil.readFile.call(f, -5), WidgetUtil.readFile.call(f, 0),"
                  "WidgetUtil.readFile.call(f, NaN), WidgetUtil.readFile.call(f)]"));
    // The empty reads above did not move the position, so the whole file of 10 bytes is still
    // ahead.
    EXPECT_EQ("10", Run("WidgetUtil.readFile.call(f, 2147483647).length"));
    // 1e300 is far beyond an int; the count must be bounded, not wrapped to a negative or small
    // number.
    EXPECT_EQ("10", Run("WidgetUtil.seekFile.call(f, 0, 0); WidgetUtil.readFile.call(f, 1e300).length"));
    Run("WidgetUtil.closeFile.call(f)");
    // On a closed file the reads give an empty text, but atEndOfFile gives undefined, which a
    // script can tell from true and false.
    EXPECT_EQ("[\"\", \"\", undefined]", Run("[WidgetUtil.readFile.call(f, 3), WidgetUtil.readLine.call(f),"
                                             "WidgetUtil.atEndOfFile.call(f)]"));

    dir.Write("save/empty", "");
    // An empty file is at its end right after opening, before any read. Opening it again while it
    // is open must do no harm.
    EXPECT_EQ("true", Run("var e = " + File(Save() + "/empty") +
                          "; WidgetUtil.openFile.call(e); var r = WidgetUtil.atEndOfFile.call(e);"
                          "WidgetUtil.openFile.call(e); WidgetUtil.closeFile.call(e); r"));
    EXPECT_EQ("0", Run("WidgetUtil.openFile.call(" + File(Save() + "/missing") + ")"));
}

// A count or offset whose conversion runs script that closes the file reads
// or seeks nothing: the closed stream is never used.
TEST_F(Widget, ConversionThatClosesTheFileReadsNothing) {
    dir.Write("save/c", "abcdef");
    // The first conversion closes the file inside readFile, so that read gives an empty text.
    // After reopening, the second one closes it inside seekFile, which is why the last read, with
    // a plain count of 2, finds nothing either.
    EXPECT_EQ("[\"\", undefined, \"\"]",
              Run("var f = " + File(Save() + "/c") + "; WidgetUtil.openFile.call(f);"
                  "var closing = {valueOf: function () { WidgetUtil.closeFile.call(f); return 3; }};"
                  "var r = [WidgetUtil.readFile.call(f, closing)];"
                  "WidgetUtil.openFile.call(f); r.push(WidgetUtil.seekFile.call(f, closing, 0));"
                  "r.push(WidgetUtil.readFile.call(f, 2)); r"));
    EXPECT_EQ("abcdef", TempDir::Read(Save() + "/c"));
}

// Called on anything but a file object (WidgetUtil.openFile(mode) itself
// included) the methods answer undefined, and the log says how they are
// meant, once.
TEST_F(Widget, FileMethodsOnOtherObjectsDoNothingAndSayHowTheyAreMeant) {
    dir.Write("save/a", "abc");
    const char* calls[] = {"openFile", "readFile", "readLine", "writeFile", "atEndOfFile", "closeFile"};
    // Each method is tried on a plain object that merely has a filePath, on two unrelated native
    // objects and on WidgetUtil itself. A matching property name is not enough to pass as a file.
    for (const char* m : calls) {
        EXPECT_EQ("undefined", Run(std::string("WidgetUtil.") + m + ".call({filePath: '" + Save() + "/a'}, 1)")) << m;
        EXPECT_EQ("undefined", Run(std::string("WidgetUtil.") + m + ".call(System, 1)")) << m;
        EXPECT_EQ("undefined", Run(std::string("WidgetUtil.") + m + ".call(new XMLHttpRequest(), 1)")) << m;
        EXPECT_EQ("undefined", Run(std::string("WidgetUtil.") + m + "(1)")) << m;
    }
    EXPECT_EQ("abc", TempDir::Read(Save() + "/a"));
    // Six methods on four objects make 24 calls, yet the hint is logged a single time.
    EXPECT_EQ(log.Count("WidgetUtil: the file methods work on a file object from WidgetUtil.getFile or findFiles "
                        "(file.openFile(mode)); called on another object they answer undefined"),
              1u)
        << log.Joined();
}

// The way the guide writes it: the file object's own methods.
TEST_F(Widget, FileObjectsCarryTheirMethods) {
    const std::string path = "file://" + Save() + "/own.txt";
    // The arguments of push are worked out from left to right: open, read the line, then read at
    // the end. The "\r" that readLine keeps is removed before comparing.
    EXPECT_EQ("[1, 1, \"one\", true]",
              Run("var f = " + File(path) + "; var r = [f.openFile(1)]; f.writeLine('one'); f.closeFile();"
                  "r.push(f.openFile(0), f.readLine().replace('\\r', ''), f.readLine() == '' && f.atEndOfFile());"
                  "f.closeFile(); r"));
    EXPECT_EQ("one\r\n", TempDir::Read(Save() + "/own.txt"));
    // The methods do not show up among the object's keys, so a script that lists a file object
    // sees its two data fields.
    EXPECT_EQ("[\"fileName\", \"filePath\"]", Run("Object.keys(" + File(path) + ")"));
}

// A plain relative name is a file of the save folder for every file call,
// as a download's target is; one that climbs out of it is refused and
// touches nothing.
TEST_F(Widget, PlainRelativeNamesAreFilesOfTheSaveFolder) {
    // The subfolder is made beforehand, so the test does not depend on openFile creating folders.
    mkdir((Save() + "/levels").c_str(), 0700);
    EXPECT_EQ("[1, \"ada 10\\r\"]", Run("var f = " + File("levels/scores.txt") +
                                        "; var r = [f.openFile(1)]; f.writeLine('ada 10'); f.closeFile();"
                                        "f.openFile(0); r.push(f.readLine()); f.closeFile(); r"));
    EXPECT_EQ("ada 10\r\n", TempDir::Read(Save() + "/levels/scores.txt"));
    // Both names are relative, source and target alike. The copy disappearing afterwards shows
    // that the second call moved the file and did not copy it again.
    Run("WidgetUtil.copyFile('levels/scores.txt', 'copy.txt'); WidgetUtil.moveFile('copy.txt', 'moved.txt')");
    EXPECT_EQ("ada 10\r\n", TempDir::Read(Save() + "/moved.txt"));
    EXPECT_FALSE(Exists(Save() + "/copy.txt"));
    // The search pattern is mapped to the save folder in the same way as a single name.
    EXPECT_EQ("\"moved.txt\"", Run("var got = null; WidgetUtil.onFilesFound = function (l) { got = l; };"
                                   "WidgetUtil.findFiles(" +
                                   File("mov*") + "); got.map(function (e) { return e.fileName; }).join()"));
    Run("WidgetUtil.deleteFile('moved.txt')");
    EXPECT_FALSE(Exists(Save() + "/moved.txt"));

    // This folder lies beside the save folder, so "../outside" from there names a real place and a
    // missing check would hit an existing file.
    mkdir((dir / "outside").c_str(), 0700);
    dir.Write("outside/victim", "keep");
    // The last two entries are spelled out as std::string because a braced list in a range-for
    // needs all its elements to have one type.
    for (const std::string& c : {"WidgetUtil.openFile.call(" + File("../outside/victim") + ", 1)",
                                 "WidgetUtil.openFile.call(" + File("levels/../../outside/new") + ", 1)",
                                 std::string("WidgetUtil.deleteFile('../outside/victim')"),
                                 std::string("WidgetUtil.copyFile('levels/scores.txt', '../outside/new')")})
        EXPECT_TRUE(Run(c) == "0" || Run(c) == "undefined") << c;
    EXPECT_EQ("keep", TempDir::Read(dir / "outside/victim"));
    EXPECT_FALSE(Exists(dir / "outside/new"));
    EXPECT_TRUE(log.Has("outside the writable folders")) << log.Joined();
}

TEST_F(Widget, WritesStayInTheWritableFolders) {
    // The folder outside sits next to the save folder under the same temporary directory, so both
    // direct paths and ones with ".." reach it.
    mkdir((dir / "outside").c_str(), 0700);
    dir.Write("outside/victim", "keep");
    dir.Write("save/mine", "mine");
    const std::string out = dir / "outside";
    // Opening to write, deleting, moving and copying onto paths outside.
    const std::string refused[] = {
        "WidgetUtil.openFile.call(" + File("file://" + out + "/new") + ", 1)",
        "WidgetUtil.openFile.call(" + File("file://" + Save() + "/../outside/new") + ", 3)",
        "WidgetUtil.openFile.call(" + File(out + "/victim") + ", 2)",
        "WidgetUtil.deleteFile('" + out + "/victim')",
        "WidgetUtil.deleteFile('" + Save() + "/../outside/victim')",
        "WidgetUtil.deleteFile('victim')",
        "WidgetUtil.copyFile('" + Save() + "/mine', '" + out + "/new')",
        "WidgetUtil.moveFile('" + out + "/victim', '" + Save() + "/stolen')",
        "WidgetUtil.moveFile('" + Save() + "/mine', '" + out + "/new')",
    };
    // A refused open answers 0 and the other calls undefined. When the first Run does not give "0"
    // the text runs a second time, so the refusal has to hold for repeated calls too.
    for (const std::string& c : refused)
        EXPECT_TRUE(Run(c) == "0" || Run(c) == "undefined") << c;
    EXPECT_FALSE(Exists(out + "/new"));
    EXPECT_FALSE(Exists(Save() + "/stolen"));
    EXPECT_EQ("keep", TempDir::Read(out + "/victim"));
    // A refused move must not have removed its source: the file has to survive in the save folder.
    EXPECT_EQ("mine", TempDir::Read(Save() + "/mine"));

    // A link planted in a writable folder does not lead out of it, nor
    // does one that is the last part of the path.
    ASSERT_EQ(0, symlink(out.c_str(), (Save() + "/link").c_str()));
    // Besides the link to a folder above, one link names an existing file and the next a file that
    // does not exist yet. Opening the last for writing would create its target, so out + "/made"
    // is checked below.
    ASSERT_EQ(0, symlink((out + "/victim").c_str(), (Save() + "/file").c_str()));
    ASSERT_EQ(0, symlink((out + "/made").c_str(), (Save() + "/dangling").c_str()));
    Run("WidgetUtil.deleteFile('" + Save() + "/link/victim')");
    Run("WidgetUtil.copyFile('" + Save() + "/mine', '" + Save() + "/link/new')");
    // The path reads as one inside the save folder. It is the folder link in its middle that leads
    // out.
    EXPECT_EQ("0", Run("WidgetUtil.openFile.call(" + File(Save() + "/link/victim") + ", 1)"));
    EXPECT_EQ("0", Run("WidgetUtil.openFile.call(" + File(Save() + "/file") + ", 2)"));
    EXPECT_EQ("0", Run("WidgetUtil.openFile.call(" + File(Save() + "/dangling") + ", 1)"));
    EXPECT_EQ("keep", TempDir::Read(out + "/victim"));
    EXPECT_FALSE(Exists(out + "/new"));
    EXPECT_FALSE(Exists(out + "/made"));
    EXPECT_TRUE(log.Has(Save() + "/file: a link in it leads outside the writable folders"));

    // Copies take their source from the engine's folders only.
    Run("WidgetUtil.copyFile('" + out + "/victim', '" + Temp() + "/copy')");
    // The same rule is tried with a whole folder as the source, since a folder is copied as a tree
    // and not as one file.
    Run("WidgetUtil.copyFile('" + out + "', '" + Temp() + "/tree')");
    EXPECT_FALSE(Exists(Temp() + "/copy"));
    EXPECT_FALSE(Exists(Temp() + "/tree"));

    // Inside: reads from anywhere, writes, copies, moves and deletes.
    Run("WidgetUtil.copyFile('" + Save() + "/mine', '" + Temp() + "/copy')");
    // The copy goes from save to temp and the move from temp to cache, so the steps touch all
    // three writable folders.
    Run("WidgetUtil.moveFile('" + Temp() + "/copy', '" + dir / "cache/moved" + "')");
    EXPECT_EQ("mine", TempDir::Read(dir / "cache/moved"));
    Run("WidgetUtil.deleteFile('" + dir / "cache/moved" + "')");
    EXPECT_FALSE(Exists(dir / "cache/moved"));
    // Opening a file outside to read is allowed, though the same file was refused above as the
    // source of a copy.
    EXPECT_EQ("\"keep\"", Run("var v = " + File("file://" + out + "/victim") +
                              "; WidgetUtil.openFile.call(v); var r = WidgetUtil.readFile.call(v, 9);"
                              "WidgetUtil.closeFile.call(v); r"));
    EXPECT_TRUE(log.Has("outside the writable folders"));
}

// The resource folder (widgets included) holds the installed pages, which
// run with local rights: no script writes, deletes or moves anything there,
// whichever way it names the place.
TEST_F(Widget, TheResourceFolderIsReadOnly) {
    dir.Write("res/game/ok.js", "installed");
    dir.Write("save/mine", "mine");
    const std::string res = Res();
    // Each names another place: the log folds a line repeated at once.
    const std::string refused[] = {
        "WidgetUtil.openFile.call(" + File("res://game/evil.zml") + ", 1)",
        "WidgetUtil.openFile.call(" + File("res://game/ok.js") + ", 2)",
        "WidgetUtil.openFile.call(" + File("uwp://w/evil.zml") + ", 1)",
        "WidgetUtil.openFile.call(" + File("file://" + res + "/game/evil2.zml") + ", 1)",
        "WidgetUtil.openFile.call(" + File("dod://game/other.js") + ", 3)",
        "WidgetUtil.deleteFile('" + res + "/game/../game/ok.js')",
        "WidgetUtil.moveFile('" + res + "/game/ok.js', '" + Save() + "/taken')",
        "WidgetUtil.copyFile('" + Save() + "/mine', '" + res + "/game/copy.js')",
        "WidgetUtil.moveFile('" + Save() + "/mine', '" + res + "/game/moved.js')",
    };
    // Unlike the loops above, the result is kept in a variable: running the text twice would
    // repeat its log line and disturb the count.
    for (const std::string& c : refused) {
        // A fresh capture for each call ties the one expected line to that call, not to an earlier
        // refusal.
        LogCapture one;
        const std::string got = Run(c);
        EXPECT_TRUE(got == "0" || got == "undefined") << c;
        EXPECT_EQ(one.Count("outside the writable folders (save, cache, temp; the resource folder is read-only)"), 1u)
            << c << "\n" << one.Joined();
    }
    EXPECT_EQ("installed", TempDir::Read(res + "/game/ok.js"));
    // Both a copy and a move started from this file; neither may have changed or removed it.
    EXPECT_EQ("mine", TempDir::Read(Save() + "/mine"));
    for (const char* name : {"/game/evil.zml", "/game/evil2.zml", "/game/copy.js", "/game/moved.js", "/uwp/w/evil.zml"})
        EXPECT_FALSE(Exists(res + name)) << name;
    // Reading stays.
    EXPECT_EQ("\"installed\"", Run("var r = " + File("res://game/ok.js") + "; WidgetUtil.openFile.call(r);"
                                   "WidgetUtil.readFile.call(r, 20)"));
}

// A source tree holding a link (which could lead out of the folders) or
// more bytes than the copy limit is not copied.
TEST_F(Widget, CopySourcesWithLinksOrPastTheLimitAreRefused) {
    mkdir((Save() + "/tree").c_str(), 0700);
    dir.Write("save/tree/a", "a");
    // One link among the entries is enough to refuse the whole tree: not even the plain file "a"
    // beside it is copied.
    ASSERT_EQ(0, symlink("/etc", (Save() + "/tree/etc").c_str()));
    Run("WidgetUtil.copyFile('" + Save() + "/tree', '" + Temp() + "/tree')");
    EXPECT_FALSE(Exists(Temp() + "/tree"));
    // With the link removed the same call succeeds, which shows that the link and nothing else
    // caused the refusal.
    unlink((Save() + "/tree/etc").c_str());
    Run("WidgetUtil.copyFile('" + Save() + "/tree', '" + Temp() + "/tree')");
    EXPECT_EQ("a", TempDir::Read(Temp() + "/tree/a"));

    const std::string big = dir / "save/big";
    // truncate stretches the empty file to one byte past the limit without writing the data, so
    // the test needs no large buffer.
    ASSERT_EQ(0, truncate(dir.Write("save/big", "").c_str(), ZQXWidgetJS::kMaxCopyBytes + 1));
    Run("WidgetUtil.copyFile('" + big + "', '" + Temp() + "/big')");
    // The size has to be checked before the target is left behind: no partial copy may remain.
    EXPECT_FALSE(Exists(Temp() + "/big"));
    EXPECT_TRUE(log.Has("not copied"));
}

TEST_F(Widget, PositionInfo) {
    // Before the engine is given a position every field reads 0, and the time stamp is still a
    // Date, at time 0.
    EXPECT_EQ("[0, 0, 0, 0, 0]", Run("var p = WidgetUtil.getPositionInfo();"
                                     "[p.accuracy, p.altitude, p.latitude, p.longitude, p.timeStamp.getTime()]"));
    ZQXPostionInfo here;
    // 2.5, 48.5 and -3.25 have exact binary forms, so the float and the doubles print without
    // rounding noise.
    here.fAccuracy = 2.5f;
    here.dAltitude = 10;
    here.dLatitude = 48.5;
    here.dLongitude = -3.25;
    // Milliseconds, as a script Date counts them: 86400000 is one day, and getTime gives the same
    // number back.
    here.iTime = 86400000;
    // The engine is given the address and not a copy, so the structure must live while the script
    // asks for the position.
    engine->iPosition = &here;
    EXPECT_EQ("[2.5, 10, 48.5, -3.25, 86400000]",
              Run("p = WidgetUtil.getPositionInfo();"
                  "[p.accuracy, p.altitude, p.latitude, p.longitude, p.timeStamp.getTime()]"));
}

} // namespace
