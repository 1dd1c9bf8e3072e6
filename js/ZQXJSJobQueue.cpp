#include "ZQXJSJobQueue.h"

#include <js/Interrupt.h>
#include <js/GCAPI.h>
#include <js/Modules.h>
#include <js/SavedFrameAPI.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSError.h"
#include "ZQXJSWatchdog.h"

namespace {

// The queues of the contexts on this thread (a game's and a web view's may
// share one).
thread_local std::vector<ZQXJSJobQueue*> tJobQueues;

// Unhandled rejections logged one by one after a drain; the rest are
// counted in one line.
const size_t kRejectionsShown = 8;

// Jobs already run are let go once this many sit before the next one, so a
// chain of reactions that queues one more each time holds a short list.
const size_t kJobsKeptRun = 1024;

// import() of a page: one refusal line at the page's line, and the promise
// rejected with an error the page can catch.
bool RefuseDynamicImport(JSContext* cx, JS::HandleValue referencingPrivate, JS::HandleObject moduleRequest,
                         JS::HandleObject promise) {
    JS::RootedString specifier(cx, JS::GetModuleRequestSpecifier(cx, moduleRequest));
    JS::RootedValue shown(cx);
    if (specifier) shown.setString(specifier);
    ZQXString line(ZQX_T("import() refused: this engine loads no modules ("));
    line += zqxJSShownText(cx, shown);
    line += ZQX_T(")");
    zqxJSReportLine(cx, ZQXJSLine::kRefusal, line);
    JS_ReportErrorASCII(cx, "import(): this engine loads no modules");
    JS::RootedValue error(cx);
    if (!JS_GetPendingException(cx, &error)) return false;
    JS_ClearPendingException(cx);
    // As a module whose evaluation failed with that error.
    JS::RootedObject failed(cx, JS::CallOriginalPromiseReject(cx, error));
    return failed && JS::FinishDynamicModuleImport(cx, failed, referencingPrivate, moduleRequest, promise);
}

// Where a promise was rejected (else made), from the stack the interpreter
// kept for it; file stays empty when it kept none.
void RejectionPlace(JSContext* cx, JS::HandleObject promise, std::string& file, int& line) {
    JS::RootedObject frame(cx, JS::GetPromiseResolutionSite(promise));
    if (!frame) frame = JS::GetPromiseAllocationSite(promise);
    JS::RootedString source(cx);
    uint32_t at = 0;
    if (!frame ||
        JS::GetSavedFrameSource(cx, nullptr, frame, &source, JS::SavedFrameSelfHosted::Exclude) !=
            JS::SavedFrameResult::Ok ||
        !source ||
        JS::GetSavedFrameLine(cx, nullptr, frame, &at, JS::SavedFrameSelfHosted::Exclude) !=
            JS::SavedFrameResult::Ok)
        return;
    if (JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, source)) {
        file = chars.get();
        line = static_cast<int>(at);
    }
}

} // namespace

// The queue as it stood before a debugger's interruption; put back when
// the interruption ends.
class ZQXJSJobQueue::Saved : public JS::JobQueue::SavedJobQueue {
public:
    Saved(ZQXJSJobQueue* queue, Jobs&& jobs, size_t next, bool draining)
        : lpQueue(queue), iJobs(queue->cx, std::move(jobs)), iNext(next), iDraining(draining) {}
    ~Saved() override {
        lpQueue->iJobs = std::move(iJobs.get());
        lpQueue->iNext = iNext;
        lpQueue->iDraining = iDraining;
    }

private:
    ZQXJSJobQueue* lpQueue;
    JS::PersistentRooted<Jobs> iJobs;
    size_t iNext;
    bool iDraining;
};

ZQXJSJobQueue::ZQXJSJobQueue(JSContext* context)
    : cx(context), iJobs(context), iRejected(context), iUnhandled(context, PromiseSet()) {}

ZQXJSJobQueue::~ZQXJSJobQueue() = default;

void ZQXJSJobQueue::Install(JSContext* cx) {
    if (!cx || Of(cx)) return;
    ZQXJSJobQueue* queue = new ZQXJSJobQueue(cx);
    tJobQueues.push_back(queue);
    JS::SetJobQueue(cx, queue);
    JS::SetPromiseRejectionTrackerCallback(cx, TrackRejection, queue);
    JS::SetModuleDynamicImportHook(JS_GetRuntime(cx), RefuseDynamicImport);
}

void ZQXJSJobQueue::Remove(JSContext* cx) {
    auto it =
        std::find_if(tJobQueues.begin(), tJobQueues.end(), [cx](ZQXJSJobQueue* q) { return q->cx == cx; });
    if (it == tJobQueues.end()) return;
    ZQXJSJobQueue* queue = *it;
    tJobQueues.erase(it);
    JS::SetJobQueue(cx, nullptr);
    JS::SetPromiseRejectionTrackerCallback(cx, nullptr, nullptr);
    delete queue;
}

ZQXJSJobQueue* ZQXJSJobQueue::Of(JSContext* cx) {
    for (ZQXJSJobQueue* queue : tJobQueues)
        if (queue->cx == cx) return queue;
    return nullptr;
}

void ZQXJSJobQueue::AfterEntry(JSContext* cx) {
    if (ZQXJSJobQueue* queue = Of(cx)) queue->Drain();
}

void ZQXJSJobQueue::RunPending(JSContext* cx) {
    ZQXJSJobQueue* queue = Of(cx);
    if (!queue || queue->Idle()) return;
    ZQXJSRun run(cx); // drains as it ends
}

// Reactions run in the realm of the code that queued them, which is the
// realm running now.
JSObject* ZQXJSJobQueue::getIncumbentGlobal(JSContext* context) {
    return JS::CurrentGlobalOrNull(context);
}

bool ZQXJSJobQueue::enqueuePromiseJob(JSContext* context, JS::HandleObject, JS::HandleObject job,
                                      JS::HandleObject, JS::HandleObject) {
    if (!iJobs.append(job)) {
        JS_ReportOutOfMemory(context);
        return false;
    }
    return true;
}

void ZQXJSJobQueue::runJobs(JSContext*) {
    Drain();
}

bool ZQXJSJobQueue::empty() const {
    return iNext >= iJobs.length();
}

bool ZQXJSJobQueue::Idle() const {
    return empty() && iRejected.empty();
}

js::UniquePtr<JS::JobQueue::SavedJobQueue> ZQXJSJobQueue::saveJobQueue(JSContext* context) {
    auto saved = js::MakeUnique<Saved>(this, std::move(iJobs.get()), iNext, iDraining);
    if (!saved) {
        JS_ReportOutOfMemory(context);
        return nullptr;
    }
    iJobs.clear();
    iNext = 0;
    iDraining = false;
    return saved;
}

// Runs every job queued, and every job those queue, in order. A job that
// throws is reported like any script error and the next one runs; a job
// ended by the watchdog (or a run it ended before) ends the drain.
void ZQXJSJobQueue::Drain() {
    if (iDraining || Idle()) return;
    iDraining = true;
    ZQXJSWatchdog* watchdog = ZQXJSWatchdog::Current();
    if (watchdog && watchdog->Context() != cx) watchdog = nullptr;
    JS::RootedObject job(cx);
    JS::RootedValue result(cx);
    while (!empty()) {
        job = iJobs[iNext];
        JSAutoRealm realm(cx, job);
        // The interrupt is also looked at between jobs: a chain of small
        // reactions may never reach a point inside one where it is seen.
        if ((watchdog && watchdog->RunEnded()) || !JS_CheckForInterrupt(cx)) {
            Drop();
            break;
        }
        if (++iNext >= kJobsKeptRun && iNext * 2 >= iJobs.length()) {
            iJobs.erase(iJobs.begin(), iJobs.begin() + iNext);
            iNext = 0;
        }
        ++iRan;
        if (JS::Call(cx, JS::UndefinedHandleValue, job, JS::HandleValueArray::empty(), &result)) continue;
        if (JS_IsExceptionPending(cx)) {
            zqxJSReportPending(cx);
            continue;
        }
        // Ended without an exception: the watchdog stopped it.
        Drop();
        break;
    }
    iJobs.clear();
    iNext = 0;
    if (watchdog && watchdog->RunEnded())
        Drop();
    else
        ReportUnhandled();
    iDraining = false;
    // WeakRef targets read during the drain may be collected from now on.
    JS::ClearKeptObjects(cx);
}

// Records rejections as they happen; they are looked at once the queue has
// run, when a handler can no longer come in the same turn.
void ZQXJSJobQueue::TrackRejection(JSContext*, bool, JS::HandleObject promise,
                                   JS::PromiseRejectionHandlingState state, void* data) {
    ZQXJSJobQueue* queue = static_cast<ZQXJSJobQueue*>(data);
    if (state == JS::PromiseRejectionHandlingState::Handled) {
        queue->iUnhandled.get().remove(promise);
        return;
    }
    // Out of memory: the rejection goes unlogged.
    if (queue->iUnhandled.get().put(promise) && !queue->iRejected.append(promise))
        queue->iUnhandled.get().remove(promise);
}

void ZQXJSJobQueue::ReportUnhandled() {
    JS::RootedObject promise(cx);
    JS::RootedValue reason(cx);
    size_t shown = 0, more = 0;
    // Reporting may run script (a reason's toString), which may reject more.
    for (size_t i = 0; i < iRejected.length(); ++i) {
        promise = iRejected[i];
        if (!iUnhandled.get().has(promise)) continue;
        iUnhandled.get().remove(promise);
        // A reason's text may be script (a toString): none runs once the
        // run was stopped, and those reasons are only counted.
        if (shown == kRejectionsShown || zqxJSRunEnded(cx)) {
            ++more;
            continue;
        }
        ++shown;
        JSAutoRealm realm(cx, promise);
        reason = JS::GetPromiseResult(promise);
        std::string file;
        int line = 0;
        RejectionPlace(cx, promise, file, line);
        zqxJSReportRejection(cx, reason, file.c_str(), line);
    }
    iRejected.clear();
    iUnhandled.clear();
    if (more == 0) return;
    const std::string line =
        std::to_string(more) + " more promise rejection" + (more == 1 ? "" : "s") + " not handled";
    zqxJSLogLine(ZQXString(line.c_str()));
}

void ZQXJSJobQueue::Drop() {
    const size_t left = iJobs.length() - iNext;
    iDropped += left;
    iJobs.clear();
    iNext = 0;
    // Nothing more of the stopped script runs, not even a rejection's toString.
    iRejected.clear();
    iUnhandled.clear();
    if (left == 0) return;
    const std::string line = std::to_string(left) + " promise reaction" + (left == 1 ? "" : "s") +
                             " not run: the script was stopped";
    zqxJSLogLine(ZQXString(line.c_str()));
}
