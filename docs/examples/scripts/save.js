// Run with: zqx-js --home DIR docs/examples/scripts/save.js
// A plain relative path names a file of the save folder.
var file = WidgetUtil.getFile("scores.txt");
file.openFile(1);
file.writeLine("ada 10");
file.closeFile();
file.openFile(0);
// writeLine ends lines with "\r\n"; readLine keeps the "\r".
var line = file.readLine().replace(/\r$/, "");
file.closeFile();
WidgetUtil.onFilesFound = function (list) {
    DBOut("read back ", line, "; listed ", list.map(function (f) { return f.fileName; }).join());
};
// A pattern's dots are dropped: "scores.txt" would list nothing.
WidgetUtil.findFiles(WidgetUtil.getFile("scores*"));
