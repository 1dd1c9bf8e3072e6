#pragma once

// How deep what a page or file describes may nest, and how many items one
// call may build from it: items in items (HUD items and list-box entries,
// menu entries, UI divisions, scene nodes, sprite meshes, sub-units) and
// values in values (script-literal text, deep copies, XML read into
// objects, remote-call arguments). Every level of such a reader, and of the
// walks over the trees it builds, costs native stack, so a description
// nested deeper is cut at this depth, with one log line, and no depth can
// exhaust the stack. One bound for all of them, far beyond what a game's
// screens and models nest.
namespace ZQXNesting {

constexpr int kMostLevels = 128;

// The most items one read builds. A description may share its children
// (twenty objects, each holding the one before twice, name a million
// items), so its size says nothing of what it builds: the count does. Far
// beyond any game's screen, model or unit tree.
constexpr int kMostItems = 65536;

// Whether a subtree height levels high (1 for a lone item) fits under a
// father depth items down from its top (1 for a top item): the tree then
// nests at most kMostLevels levels below its top.
inline bool Fits(int depth, int height) {
    return depth + height <= kMostLevels + 1;
}

// One native call that reads a description and builds items from it
// (setInnerItems, a page's body, a HUD item's items, a unit's sub-units),
// held on the stack by each reader from its entry. A read begun inside
// another (a reader that reaches another, or script a getter or handler
// runs meanwhile that calls a reader again) is part of the outermost one:
// it shares its count and its log lines. (A stop is the script run's:
// zqxJSReadStopped.)
class Read {
public:
    Read();
    ~Read();
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
};

namespace detail {
// The reads open on this thread, plus kMarked while the outermost one has
// left anything its end must clear (a count, a line, its number): every
// native call opens a read, and most build nothing, so opening one costs an
// increment and closing one a decrement and one comparison.
struct ReadState {
    int open = 0;
};
constexpr int kMarked = 1 << 30;
inline thread_local ReadState tRead;
void EndMarkedRead();
} // namespace detail

inline Read::Read() {
    ++detail::tRead.open;
}

inline Read::~Read() {
    if (--detail::tRead.open == detail::kMarked) detail::EndMarkedRead();
}

// Counts one item built from key's description in the current read. False
// once the read has built kMostItems: the reader builds nothing more. The first refusal for the count is logged once for
// the outermost read, naming key and the place the script stands
// (ZQXScriptPlace). Outside a read it counts nothing.
bool Take(const char* key);
// Counts up to n items at once (a pool made ahead): how many the read may
// still build, at most n; a shortfall is Take's refusal and its line.
int TakeUpTo(const char* key, int n);

// Items the current read has built so far (0 outside a read): a reader
// that builds over frames opens a read each frame and hands the next one
// this count (TakeUpTo), so the bound is the whole build's.
int Taken();

// A read is open on this thread.
bool Reading();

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
// another, an item built under a deep one), with the place; at most once
// for a read, and once for a run of refusals of the same key on the same
// line (a loop of calls, each a read of its own or none).
void LogTooDeep(const char* key);

// Whether a refusal for depth is to be logged by a reader with a line of
// its own: the first of the current read, or any outside a read.
bool FirstTooDeep();

// Whether a reader's line for a refusal of kind what (the key it names) is
// to be logged: the first of that kind in the current read, or any outside
// a read. One call may build thousands of items that each meet it.
bool FirstLine(const char* what);

} // namespace ZQXNesting
