#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "PlatformCaretBlink.h"
#include "PlatformTextEdit.h"
#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXIMObserver;
class ZQXMutex;

// The application's input method on this platform. The four input-method
// calls open, move, refill and close one edit (engine thread); what the
// user types (any thread: the window's text and editing keys, scripted
// input, tests) is posted here and applied to the edit's text by Deliver on
// the engine thread, which tells the edit's client every change. Enter
// ends the edit keeping its text; Escape ends it with the text it began
// with. The platform is told when an edit opens, moves and closes, so that
// it can take text input over the edit's box.
class ZQXIMHook {
public:
    struct Start {
        ZQXIMObserver* observer;
        ZQXPoint pos;
        ZQXPoint size;
        ZQXString text;
        int rows;
        unsigned long a;
        unsigned long b;
    };

    // The last calls, for tests and diagnostics: at most kKept of each (the
    // position call comes every paint while an edit is open).
    static constexpr size_t kKept = 16;
    std::vector<Start> iStarts;
    int iStops = 0;
    std::vector<ZQXString> iSetTexts;
    std::vector<Start> iPosSizes; // text, a and b unused
    long iPosSizeCount = 0;       // every position call, also those no longer kept

    // Told on the engine thread: an edit opened or moved (open true, with
    // its box in screen pixels) or closed (open false).
    using Listener = std::function<void(bool open, const ZQXRect& box)>;

    ZQXIMHook();
    ~ZQXIMHook();
    ZQXIMHook(const ZQXIMHook&) = delete;
    ZQXIMHook& operator=(const ZQXIMHook&) = delete;

    void SetListener(Listener listener) { iListener = std::move(listener); }

    // The application's four calls (engine thread); 0.
    int StartIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, const ZQXString& text,
                int rows, unsigned long a, unsigned long b);
    int StopIM(ZQXIMObserver* observer);
    int SetTextIM(ZQXIMObserver* observer, const ZQXString& text);
    int SetPosSizeIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, int rows);

    // The open edit's client, or null (engine thread).
    ZQXIMObserver* Observer() const { return lpObserver; }
    // Whether an edit is open (any thread; typed input goes here then).
    bool EditOpen() const { return iOpen.load(); }
    // The open edit's text and cursor (engine thread).
    const PlatformTextEdit& Edit() const { return iEdit; }
    // The cursor of observer's open edit in UTF-16 units of its text (the
    // client draws its caret there); -1 when observer's edit is not open.
    int Caret(ZQXIMObserver* observer) const;
    // Whether the open edit's caret is in the shown half of its blink on
    // the engine's clock (engine thread). Opening the edit, a change of its
    // text and every key or text delivered to it start the blink afresh.
    bool CaretShown() const;

    // Any thread: what the next Deliver applies, in order, to the edit open
    // at that moment (dropped without one). A new whole text (the way tests
    // drive an edit); typed text; an editing key; Enter (keep) or Escape.
    void PostChange(const ZQXString& text);
    void PostTyped(const std::string& utf8);
    void PostKey(PlatformTextEdit::Key key);
    void PostEnd(bool keep);
    // Engine thread: applies what was posted. The number of posts applied.
    int Deliver();

private:
    struct Post {
        enum Kind { kChange, kTyped, kKey, kEnd } kind;
        ZQXString text;
        std::string utf8;
        PlatformTextEdit::Key key;
        bool keep;
    };
    void Queue(Post post);
    void Close();
    void Tell(const ZQXString& text);

    ZQXIMObserver* lpObserver = nullptr; // no reference: the client closes its edit before it goes
    std::atomic<bool> iOpen{false};
    PlatformTextEdit iEdit;
    PlatformCaretBlink iBlink;
    ZQXString sStartText; // what Escape brings back
    ZQXRect iBox;
    Listener iListener;
    ZQXMutex* lpLock = nullptr;
    std::vector<Post> iPosted;
};
