/*
 * Runs script against the Dialogs object and checks the printed results along with the calls the
 * fixture's application recorded. That application answers for the player: iChosen is the picked
 * file, iAccept whether a dialog is accepted, iSelected the chosen rows. Script variables live on
 * between Run calls of one test, and recorded calls pile up until they are compared as one text,
 * so the order of steps matters.
 */
#include "ServicesFixture.h"

namespace {

using Dialogs = ServicesFixture;

TEST_F(Dialogs, ObjectAndConstants) {
    EXPECT_EQ("[0, 1, 2, 3, 4, 5, 6, 0, 1, 2]",
              Run("[Dialogs.ANY, Dialogs.DECIMAL, Dialogs.EMAILADDR, Dialogs.NUMERIC, Dialogs.PASSWORD,"
                  "Dialogs.UNEDITABLE, Dialogs.URL, Dialogs.IMPLICIT, Dialogs.MULTIPLE, Dialogs.EXCLUSIVE]"));
    // Neither the delete nor the assignment throws: the delete answers false and ANY keeps its 0.
    EXPECT_EQ("[true, false, 0]", Run("[Object.keys(this).indexOf('Dialogs') >= 0, delete this.Dialogs,"
                                      "(Dialogs.ANY = 5, Dialogs.ANY)]"));
    EXPECT_EQ("13", Run("Object.getOwnPropertyNames(Dialogs).filter(function(k) {"
                        "return typeof Dialogs[k] == 'function'; }).length"));
}

TEST_F(Dialogs, FileResultsReachTheCallback) {
    // The digits after "photo" vary, so the path is cut just behind that word (its 5 letters)
    // before it is compared.
    EXPECT_EQ("{value: \"file://" + Temp() + "/photo\", filesize: 5}",
              Run("var got = []; function cb(r) { got.push(this === self ? 'self' : 'other', r); }"
                  "var self = {}; Dialogs.takePhoto(cb, self);"
                  "var r = got[1]; ({value: r.value.slice(0, r.value.lastIndexOf('photo') + 5), filesize: r.filesize})"));
    EXPECT_EQ("[\"self\", true, true]",
              Run("[got[0], /^photo\\d+\\.jpg$/.test(got[1].filename), Object.keys(got[1]).join() == "
                  "'value,filename,filesize']"));
    dir.Write("chosen.png", "1234567");
    app.iChosen = dir / "chosen.png";
    EXPECT_EQ("{value: \"file://" + dir / "chosen.png" + "\", filename: \"chosen.png\", filesize: 7}",
              Run("got = []; Dialogs.openFile('Pick', ['*.png', 3, '*.jpg'], cb); got[1]"));
    // gone.png is never written: the callback still runs, with a size of 0. The 5 is no object, so
    // it does not become this.
    app.iChosen = dir / "gone.png";
    EXPECT_EQ("[\"other\", 0]", Run("got = []; Dialogs.openFile('Pick', null, cb, 5); [got[0], got[1].filesize]"));
    app.iAccept = 0;
    EXPECT_EQ("[\"other\", null, \"other\", null]",
              Run("got = []; Dialogs.takePhoto(cb); Dialogs.openFile('x', [], cb); got"));
    // Without a usable callback the dialog is still requested: these are the last two "photo
    // photo" entries below.
    EXPECT_EQ("undefined", Run("Dialogs.takePhoto(); Dialogs.takePhoto(5)"));
    EXPECT_EQ("photo photo;open Pick *.png 3 *.jpg;open Pick;photo photo;open x;photo photo;photo photo", calls.Joined());
}

// A file the player picked may lie outside the application's folders: the
// page may read that one file, and nothing else there.
TEST_F(Dialogs, APickedFileIsReadableWhereverItLies) {
    TempDir elsewhere;
    const std::string picked = elsewhere.Write("picked.txt", "mine"), other = elsewhere.Write("other.txt", "no");
    // The same text runs before and after the pick, so the pick alone explains the change from 0
    // to 1.
    const std::string read = "var f = WidgetUtil.getFile('" + picked + "'), g = WidgetUtil.getFile('" + other +
                             "'); [WidgetUtil.openFile.call(f), WidgetUtil.readFile.call(f, 9), "
                             "WidgetUtil.openFile.call(g)]";
    EXPECT_EQ("[0, \"\", 0]", Run(read));
    app.iChosen = picked;
    Run("Dialogs.openFile('Pick', [], function () {});");
    EXPECT_EQ("[1, \"mine\", 0]", Run(read));
}

TEST_F(Dialogs, RecordWritesTheFileAndReportsItWhenAccepted) {
    EXPECT_EQ("[\"value,filesize\", 6]", Run("var got = null; Dialogs.record('Say', 2000, function(r) { got = r; });"
                                             "[Object.keys(got).join(), got.filesize]"));
    const std::string value = Run("got.value");
    EXPECT_NE(std::string::npos, value.find("file://" + Temp() + "/audio")) << value;
    EXPECT_EQ("#!AMR\n", TempDir::Read(value.substr(8, value.size() - 9)));
    app.iAccept = 0;
    // An undefined duration becomes 6000, as the second recorded call shows.
    EXPECT_EQ("null", Run("Dialogs.record('Say', undefined, function(r) { got = r; }); got"));
    EXPECT_EQ("progress Say 2000;progress Say 6000", calls.Joined());
}

TEST_F(Dialogs, SelectionSmsAndInputBoxes) {
    // The two calls without an array answer undefined and never reach the application, so they
    // leave no "select" entry.
    EXPECT_EQ("[-1, [], undefined, undefined]",
              Run("[Dialogs.getSelect('T', ['a', 1]), Dialogs.getSelect('T', ['a'], 1),"
                  "Dialogs.getSelect('T', 'a'), Dialogs.getSelect('T')]"));
    // A single choice takes the first row, 2; a multiple choice gets the whole list in its order.
    app.iSelected = {2, 0};
    EXPECT_EQ("[2, [2, 0]]", Run("[Dialogs.getSelect('T', ['a', 'b', 'c']), Dialogs.getSelect('T', [], 2)]"));
    EXPECT_EQ("false", Run("Dialogs.sendSMS('123', 'hi')"));
    EXPECT_EQ("[3, 3, 4]", Run("[Dialogs.asyncInputLine(), Dialogs.asyncInputMemo('t', 'Go', 'No', function() {}, {}),"
                               "Dialogs.dismissAsyncDlg()]"));
    EXPECT_EQ("select T 0 a 1;select T 1 a;select T 0 a b c;select T 2;line |Return|Cancel|undefined;"
              "memo t|Go|No|object|this;dismiss",
              calls.Joined());
}

TEST_F(Dialogs, HeadlessAnswersAreCancellations) {
    // The headless application refuses every modal dialog.
    EXPECT_EQ("[0, \"init\", \"\", null, undefined]",
              Run("[Dialogs.prompt('?'), Dialogs.getText('T', 'init'), Dialogs.getPassword('P', 'ann'),"
                  "Dialogs.getUSPCode('n', 'buy'), Dialogs.alert('hi')]"));
    EXPECT_EQ("\"\"", Run("System.getUserId()"));
}

} // namespace
