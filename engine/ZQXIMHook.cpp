/*
 * Stands in for a text input box: it keeps the text being edited, its caret and its place, and
 * records the calls made to it. A client opens an edit with StartIM; typed text, keys and the end
 * of input are then posted to a locked queue. Deliver takes the queue, applies each post to the
 * edit and tells the client the new text. At most one client is open at a time, and a listener
 * hears when the box opens, moves or closes.
 */
#include "ZQXIMHook.h"

#include "ZQXDate.h"
#include "ZQXIMObserver.h"
#include "ZQXMutex.h"
#include "ZQXShellText.h"

namespace {

// A full list loses its oldest entry first, so the records never grow past kKept.
template <class T> void Keep(std::vector<T>& list, T item) {
    if (list.size() >= ZQXIMHook::kKept) list.erase(list.begin());
    list.push_back(std::move(item));
}

} // namespace

ZQXIMHook::ZQXIMHook() : lpLock(ZQXMutex::Create()) {}

ZQXIMHook::~ZQXIMHook() {
    if (lpLock) lpLock->Close();
}

int ZQXIMHook::StartIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, const ZQXString& text,
                       int rows, unsigned long a, unsigned long b) {
    Keep(iStarts, Start{observer, pos, size, text, rows, a, b});
    lpObserver = observer;
    sStartText = text;
    iEdit.Set(ZQXToUtf8(text));
    iBlink.Restart(ZQXDate::NowTime());
    iBox = ZQXRect(pos.x, pos.y, size.w, size.h);
    iOpen.store(observer != nullptr);
    if (iListener && observer) iListener(true, iBox);
    return 0;
}

// Each stop is counted, but only the open client's closes the edit: a late stop from an earlier
// client leaves the present one alone.
int ZQXIMHook::StopIM(ZQXIMObserver* observer) {
    ++iStops;
    if (observer == lpObserver && lpObserver) Close();
    return 0;
}

void ZQXIMHook::Close() {
    // Cleared before the listener is called, so a listener that calls back finds the edit already
    // closed.
    lpObserver = nullptr;
    iOpen.store(false);
    if (iListener) iListener(false, iBox);
}

int ZQXIMHook::SetTextIM(ZQXIMObserver* observer, const ZQXString& text) {
    Keep(iSetTexts, text);
    if (observer == lpObserver && lpObserver) {
        iEdit.Set(ZQXToUtf8(text));
        iBlink.Restart(ZQXDate::NowTime());
    }
    return 0;
}

int ZQXIMHook::SetPosSizeIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, int rows) {
    Keep(iPosSizes, Start{observer, pos, size, ZQXString(), rows, 0, 0});
    ++iPosSizeCount;
    if (observer != lpObserver || !lpObserver) return 0;
    const ZQXRect box(pos.x, pos.y, size.w, size.h);
    // The listener hears only real changes; a client may repeat the same box as often as it likes.
    if (box.x == iBox.x && box.y == iBox.y && box.width == iBox.width && box.height == iBox.height) return 0;
    iBox = box;
    if (iListener) iListener(true, iBox);
    return 0;
}

int ZQXIMHook::Caret(ZQXIMObserver* observer) const {
    if (!observer || observer != lpObserver) return -1;
    // The cursor counts UTF-8 bytes while callers count string units, so the text before it is
    // converted and measured: after "aé" the cursor is 3 and the result 2.
    return ZQXFromUtf8(iEdit.Text().substr(0, iEdit.Cursor())).Len();
}

bool ZQXIMHook::CaretShown() const {
    return iBlink.Shown(ZQXDate::NowTime());
}

void ZQXIMHook::Queue(Post post) {
    lpLock->Enter();
    iPosted.push_back(std::move(post));
    lpLock->Leave();
}

void ZQXIMHook::PostChange(const ZQXString& text) {
    Queue(Post{Post::kChange, text, std::string(), PlatformTextEdit::kEnd, false});
}

void ZQXIMHook::PostTyped(const std::string& utf8) {
    Queue(Post{Post::kTyped, ZQXString(), utf8, PlatformTextEdit::kEnd, false});
}

void ZQXIMHook::PostKey(PlatformTextEdit::Key key) {
    Queue(Post{Post::kKey, ZQXString(), std::string(), key, false});
}

void ZQXIMHook::PostEnd(bool keep) {
    Queue(Post{Post::kEnd, ZQXString(), std::string(), PlatformTextEdit::kEnd, keep});
}

void ZQXIMHook::Tell(const ZQXString& text) {
    if (ZQXIMObserver* observer = lpObserver) observer->InputChange(text);
}

// Returns how many posts met an open edit; the others are dropped. Posts queued while this runs
// wait for the next call, since the queue was swapped out under the lock.
int ZQXIMHook::Deliver() {
    lpLock->Enter();
    std::vector<Post> posts;
    posts.swap(iPosted);
    lpLock->Leave();
    int n = 0;
    // Each change may close the edit (a script's "stopInput") or open
    // another: the open client is looked up again for every post.
    for (const Post& p : posts) {
        if (!lpObserver) continue;
        ++n;
        iBlink.Restart(ZQXDate::NowTime()); // steady while keys come
        switch (p.kind) {
        case Post::kChange:
            iEdit.Set(ZQXToUtf8(p.text));
            Tell(p.text);
            break;
        case Post::kTyped:
            if (iEdit.Insert(p.utf8)) Tell(ZQXFromUtf8(iEdit.Text()));
            break;
        case Post::kKey:
            if (iEdit.Apply(p.key)) Tell(ZQXFromUtf8(iEdit.Text()));
            break;
        case Post::kEnd:
            // An end without keep restores the starting text: "ab" edited to "abc" goes back to
            // "ab", and the client is told so.
            if (!p.keep && ZQXToUtf8(sStartText) != iEdit.Text()) {
                iEdit.Set(ZQXToUtf8(sStartText));
                Tell(sStartText);
            }
            // The client may have closed the edit while being told; a second Close would notify
            // the listener twice.
            if (lpObserver) Close();
            break;
        }
    }
    return n;
}
