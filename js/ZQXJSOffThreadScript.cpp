/*
 * Compiles longer scripts on a helper thread, so that the context's own thread only has to
 * instantiate and run them. The Start overloads settle what keeps the text alive and pass it to
 * Begin, which starts the compile; Finished marks the job done, and Run or Cancel takes the token.
 * The library holds a bare pointer to the job, so the job must outlive its compile. One locked
 * count spans the jobs of all contexts, and WaitIdle waits on it.
 */
#include "ZQXJSOffThreadScript.h"

#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/OffThreadScriptCompilation.h>
#include <js/SourceText.h>
#include <js/experimental/JSStencil.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ZQXJSErrorLog.h"
#include "ZQXJSWatchdog.h"

namespace {

// The compiles started and not yet done, cancelled or dropped.
std::mutex gGoingLock;
std::condition_variable gGoingEnded;
int gGoing = 0;

// The same options at the start and at the run: the stencil is
// instantiated with the options it was compiled with.
void Configure(JS::CompileOptions& options, bool ownScope, const std::string& file, int line) {
    options.setFileAndLine(file.c_str(), static_cast<unsigned>(line));
    // A script run on a scope of its own declares its names there.
    if (ownScope) options.setNonSyntacticScope(true);
}

} // namespace

// A line below 1 becomes 1 (0 and -3 both do), so Configure's cast to unsigned never wraps a
// negative.
ZQXJSOffThreadScript::ZQXJSOffThreadScript(bool ownScope, const char* file, int line)
    : bOwnScope(ownScope), sFile(file ? file : ""), iLine(line < 1 ? 1 : line) {}

ZQXJSOffThreadScript::~ZQXJSOffThreadScript() {
    Uncount();
}

bool ZQXJSOffThreadScript::WaitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(gGoingLock);
    return gGoingEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return gGoing == 0; });
}

void ZQXJSOffThreadScript::Uncount() {
    std::lock_guard<std::mutex> lock(gGoingLock);
    // Finished, Cancel and the destructor may all come here for one job; the flag, read under the
    // lock, lets only the first lower the count.
    if (!bCounted) return;
    bCounted = false;
    if (--gGoing == 0) gGoingEnded.notify_all();
}

template <class Unit>
std::unique_ptr<ZQXJSOffThreadScript> ZQXJSOffThreadScript::Begin(JSContext* cx, bool ownScope, const Unit* text,
                                                                  size_t n, std::shared_ptr<const void> keep,
                                                                  const char* file, int line) {
    // n counts units, which for UTF-8 are bytes: 100 characters of three bytes each count as 300.
    if (!cx || !text || n < size_t(kShortestUnits)) return nullptr;
    std::unique_ptr<ZQXJSOffThreadScript> job(new ZQXJSOffThreadScript(ownScope, file, line));
    job->lpKeep = std::move(keep);
    job->iCount = n;
    JS::CompileOptions options(cx);
    Configure(options, ownScope, job->sFile, job->iLine);
    if (!JS::CanCompileOffThread(cx, options, n)) return nullptr;
    JS::SourceText<Unit> source;
    {
        // Counted before it starts: a helper may finish it at once.
        std::lock_guard<std::mutex> lock(gGoingLock);
        // Set after the start, this could come too late: a quick Finished would lower nothing, and
        // the count would hold up WaitIdle until the job was cancelled or destroyed.
        job->bCounted = true;
        ++gGoing;
    }
    // Borrowed text is not owned by the library, so lpKeep has to hold it while the helper reads
    // it.
    if (source.init(cx, text, n, JS::SourceOwnership::Borrowed))
        job->lpToken = JS::CompileToStencilOffThread(cx, options, source, &ZQXJSOffThreadScript::Finished, job.get());
    // The job dies on this return, and its destructor takes back the count made above.
    if (!job->lpToken) {
        JS_ClearPendingException(cx);
        return nullptr;
    }
    return job;
}

std::unique_ptr<ZQXJSOffThreadScript> ZQXJSOffThreadScript::Start(JSContext* cx, bool ownScope,
                                                                  const ZQXString& text, const char* file,
                                                                  int line) {
    if (text.Len() < kShortestUnits) return nullptr;
    auto copy = std::make_shared<const ZQXString>(text);
    // ZQXString's units are UTF-16 code units, as the library reads them.
    const char16_t* units = reinterpret_cast<const char16_t*>(**copy);
    // Pointer and length are read before the move below: arguments are evaluated in no fixed
    // order, so copy could already be empty.
    const size_t n = size_t(copy->Len());
    return Start(cx, ownScope, units, n, std::move(copy), file, line);
}

std::unique_ptr<ZQXJSOffThreadScript> ZQXJSOffThreadScript::Start(JSContext* cx, bool ownScope, std::string utf8,
                                                                  const char* file, int line) {
    if (utf8.size() < size_t(kShortestUnits)) return nullptr;
    auto kept = std::make_shared<const std::string>(std::move(utf8));
    const char* bytes = kept->data();
    const size_t n = kept->size();
    return Start(cx, ownScope, bytes, n, std::move(kept), file, line);
}

std::unique_ptr<ZQXJSOffThreadScript> ZQXJSOffThreadScript::Start(JSContext* cx, bool ownScope,
                                                                  const char16_t* units, size_t n,
                                                                  std::shared_ptr<const void> keep,
                                                                  const char* file, int line) {
    std::unique_ptr<ZQXJSOffThreadScript> job = Begin(cx, ownScope, units, n, std::move(keep), file, line);
    if (job) job->lpUnits = units;
    return job;
}

std::unique_ptr<ZQXJSOffThreadScript> ZQXJSOffThreadScript::Start(JSContext* cx, bool ownScope, const char* utf8,
                                                                  size_t n, std::shared_ptr<const void> keep,
                                                                  const char* file, int line) {
    std::unique_ptr<ZQXJSOffThreadScript> job =
        Begin(cx, ownScope, reinterpret_cast<const mozilla::Utf8Unit*>(utf8), n, std::move(keep), file, line);
    if (job) job->lpUtf8 = utf8;
    return job;
}

void ZQXJSOffThreadScript::Remember(JSContext* cx) {
    ZQXString text;
    if (lpUnits)
        text.FromText16(reinterpret_cast<const unsigned short*>(lpUnits), static_cast<int>(iCount));
    else if (lpUtf8)
        text.FromText8(lpUtf8, static_cast<int>(iCount));
    zqxJSRememberSource(cx, sFile.c_str(), iLine, text);
}

// Called on a helper thread, so it leaves the context alone; Begin gets the token from the start
// call instead.
void ZQXJSOffThreadScript::Finished(JS::OffThreadToken*, void* self) {
    auto* job = static_cast<ZQXJSOffThreadScript*>(self);
    job->iDone.store(true);
    job->Uncount();
}

// Returns 0 when the script ran through, else -1 with rval undefined. A job runs once: a second
// call, or one after Cancel, finds no token and returns -1 without a report.
int ZQXJSOffThreadScript::Run(JSContext* cx, JS::HandleObject scope, JS::MutableHandleValue rval) {
    rval.setUndefined();
    if (!lpToken) return -1;
    while (!Done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ZQXJSRun run(cx);
    JS::OffThreadToken* token = lpToken;
    lpToken = nullptr;
    RefPtr<JS::Stencil> stencil = JS::FinishCompileToStencilOffThread(cx, token);
    bool ok = false;
    // A text that did not compile gives no stencil, so ok stays false and the failure is reported
    // below.
    if (stencil) {
        JS::CompileOptions options(cx);
        Configure(options, bOwnScope, sFile, iLine);
        JS::InstantiateOptions instantiate(options);
        JS::RootedScript script(cx, JS::InstantiateGlobalStencil(cx, instantiate, stencil));
        // Running on a scope chain needs a script compiled for a non-syntactic scope, which
        // Configure set from the same flag. Without the flag, scope is unused and the script runs
        // on the current global.
        if (script && bOwnScope) {
            JS::RootedObjectVector chain(cx);
            ok = chain.append(scope) && JS_ExecuteScript(cx, chain, script, rval);
        } else if (script) {
            ok = JS_ExecuteScript(cx, script, rval);
        }
    }
    if (ok) return 0;
    Remember(cx);
    // As zqxJSEvaluate: an error without a place of its own is placed at
    // the text's start.
    zqxJSReportPendingAt(cx, sFile.c_str(), iLine);
    rval.setUndefined();
    return -1;
}

void ZQXJSOffThreadScript::Cancel(JSContext* cx) {
    if (!lpToken) return;
    JS::OffThreadToken* token = lpToken;
    lpToken = nullptr;
    // Waits for a helper thread at work on it.
    JS::CancelCompileToStencilOffThread(cx, token);
    // A cancelled compile may never reach Finished, so its count is taken back here; if Finished
    // did run, this changes nothing.
    Uncount();
}
