#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "ZQXJSBinding.h"

namespace JS {
class OffThreadToken;
}

// A long script text compiled on the script library's helper threads, so
// the frame loop spends no frame parsing it; the engine thread then runs
// it as zqxJSEvaluate would, on the scope it is given. Engine thread,
// except Done.
class ZQXJSOffThreadScript {
public:
    // Texts shorter than this compile at once in less than a few
    // milliseconds: Start declines them.
    static constexpr int kShortestUnits = 256 * 1024;

    // Starts compiling text, to run on a scope object of its caller's
    // (ownScope) or on the global object. Null when the text is short or
    // the library cannot compile it off the thread: evaluate it then.
    static std::unique_ptr<ZQXJSOffThreadScript> Start(JSContext* cx, bool ownScope, const ZQXString& text,
                                                       const char* file, int line);
    // The same for a text in UTF-8 (a body as it came): no engine thread
    // decodes it.
    static std::unique_ptr<ZQXJSOffThreadScript> Start(JSContext* cx, bool ownScope, std::string utf8,
                                                       const char* file, int line);
    // The same for n units, or n bytes of UTF-8, that stay where they are,
    // unchanged while keep is held (the job holds it): a text decoded or
    // received off the engine thread is compiled without a copy.
    static std::unique_ptr<ZQXJSOffThreadScript> Start(JSContext* cx, bool ownScope, const char16_t* units,
                                                       size_t n, std::shared_ptr<const void> keep,
                                                       const char* file, int line);
    static std::unique_ptr<ZQXJSOffThreadScript> Start(JSContext* cx, bool ownScope, const char* utf8, size_t n,
                                                       std::shared_ptr<const void> keep, const char* file,
                                                       int line);
    // Waits up to timeoutMs until no compile started is still going (done,
    // cancelled or dropped); true when so. For runs that want the same
    // frames every time (a stepped clock, tests) whatever the helpers' pace.
    static bool WaitIdle(int timeoutMs);

    ~ZQXJSOffThreadScript();
    ZQXJSOffThreadScript(const ZQXJSOffThreadScript&) = delete;
    ZQXJSOffThreadScript& operator=(const ZQXJSOffThreadScript&) = delete;

    // The helper thread has finished (compiled or failed). Any thread.
    bool Done() const { return iDone.load(); }
    // Finishes the compile, waiting for it when not Done, and runs the
    // script on scope (the global object when it was started without a
    // scope of its own): 0, or -1 with the error reported as zqxJSEvaluate
    // reports it. Once only.
    int Run(JSContext* cx, JS::HandleObject scope, JS::MutableHandleValue rval);
    // Drops the compile unrun. Its owner calls Run or Cancel before the
    // runtime goes: the runtime drops what is left of it then.
    void Cancel(JSContext* cx);

private:
    ZQXJSOffThreadScript(bool ownScope, const char* file, int line);
    static void Finished(JS::OffThreadToken* token, void* self);
    template <class Unit>
    static std::unique_ptr<ZQXJSOffThreadScript> Begin(JSContext* cx, bool ownScope, const Unit* text, size_t n,
                                                       std::shared_ptr<const void> keep, const char* file,
                                                       int line);
    // Remembers the text for the error log's lines (a run that failed:
    // only then is a long text copied for it).
    void Remember(JSContext* cx);

    // What the helper reads, kept until the job goes: units or UTF-8.
    std::shared_ptr<const void> lpKeep;
    const char16_t* lpUnits = nullptr;
    const char* lpUtf8 = nullptr;
    size_t iCount = 0;
    bool bOwnScope;
    std::string sFile;
    int iLine;
    JS::OffThreadToken* lpToken = nullptr;
    std::atomic<bool> iDone{false};
    // Counted among the compiles going on (WaitIdle) until done, cancelled
    // or dropped; under the count's lock.
    bool bCounted = false;
    void Uncount();
};
