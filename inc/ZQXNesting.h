#pragma once

// How deep what a page or file describes may nest: items in items (HUD
// items and list-box entries, UI divisions, scene nodes, sprite meshes,
// sub-units) and values in values (script-literal text, deep copies, XML
// read into objects, remote-call arguments). Every level of such a reader,
// and of the walks over the trees it builds, costs native stack, so a
// description nested deeper is cut at this depth, with one log line, and
// no depth can exhaust the stack. One bound for all of them, far beyond
// what a game's screens and models nest.
namespace ZQXNesting {

constexpr int kMostLevels = 128;

// Whether a subtree height levels high (1 for a lone item) fits under a
// father depth items down from its top (1 for a top item): the tree then
// nests at most kMostLevels levels below its top.
inline bool Fits(int depth, int height) {
    return depth + height <= kMostLevels + 1;
}

// One level of a reader that builds nested items, held on the stack while
// it builds one nested item (the top item a reader is asked for takes
// none). A level beyond kMostLevels on this thread is refused: the reader
// builds nothing there. The first refusal of one outermost read is logged,
// naming key (the description key that nests) and the place the script
// stands (ZQXScriptPlace); the rest of that read stays silent.
class Level {
public:
    explicit Level(const char* key);
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    bool Refused() const { return bRefused; }

private:
    bool bRefused;
};

// Logs that key's tree would grow past kMostLevels (an item attached under
// another, an item built under a deep one), with the place; once for a run
// of refusals of the same key on the same line.
void LogTooDeep(const char* key);

} // namespace ZQXNesting
