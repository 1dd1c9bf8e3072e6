#include "ZQXJSOffThreadScript.h"

#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/OffThreadScriptCompilation.h>
#include <js/SourceText.h>
#include <js/experimental/JSStencil.h>

#include <chrono>
#include <thread>

#include "ZQXJSErrorLog.h"
#include "ZQXJSWatchdog.h"

namespace {

// The same options at the start and at the run: the stencil is
// instantiated with the options it was compiled with.
void Configure(JS::CompileOptions& options, bool ownScope, const std::string& file, int line) {
    options.setFileAndLine(file.c_str(), static_cast<unsigned>(line));
    // A script run on a scope of its own declares its names there.
    if (ownScope) options.setNonSyntacticScope(true);
}

} // namespace

ZQXJSOffThreadScript::ZQXJSOffThreadScript(bool ownScope, const char* file, int line)
    : bOwnScope(ownScope), sFile(file ? file : ""), iLine(line < 1 ? 1 : line) {}

ZQXJSOffThreadScript::~ZQXJSOffThreadScript() = default;

namespace {

template <class Unit>
bool Begin(JSContext* cx, ZQXJSOffThreadScript* job, const JS::CompileOptions& options, const Unit* units,
           size_t n, JS::OffThreadCompileCallback done, JS::OffThreadToken*& token) {
    if (!JS::CanCompileOffThread(cx, options, n)) return false;
    JS::SourceText<Unit> source;
    if (source.init(cx, units, n, JS::SourceOwnership::Borrowed))
        token = JS::CompileToStencilOffThread(cx, options, source, done, job);
    if (!token) JS_ClearPendingException(cx);
    return token != nullptr;
}

} // namespace

std::unique_ptr<ZQXJSOffThreadScript> ZQXJSOffThreadScript::Start(JSContext* cx, bool ownScope,
                                                                  const ZQXString& text, const char* file,
                                                                  int line) {
    if (!cx || text.Len() < kShortestUnits) return nullptr;
    std::unique_ptr<ZQXJSOffThreadScript> job(new ZQXJSOffThreadScript(ownScope, file, line));
    job->iText = text;
    JS::CompileOptions options(cx);
    Configure(options, ownScope, job->sFile, job->iLine);
    // ZQXString's units are UTF-16 code units, as the library reads them.
    if (!Begin(cx, job.get(), options, reinterpret_cast<const char16_t*>(*job->iText),
               static_cast<size_t>(job->iText.Len()), &ZQXJSOffThreadScript::Finished, job->lpToken))
        return nullptr;
    return job;
}

std::unique_ptr<ZQXJSOffThreadScript> ZQXJSOffThreadScript::Start(JSContext* cx, bool ownScope, std::string utf8,
                                                                  const char* file, int line) {
    if (!cx || utf8.size() < size_t(kShortestUnits)) return nullptr;
    std::unique_ptr<ZQXJSOffThreadScript> job(new ZQXJSOffThreadScript(ownScope, file, line));
    job->sUtf8 = std::move(utf8);
    JS::CompileOptions options(cx);
    Configure(options, ownScope, job->sFile, job->iLine);
    if (!Begin(cx, job.get(), options, reinterpret_cast<const mozilla::Utf8Unit*>(job->sUtf8.data()),
               job->sUtf8.size(), &ZQXJSOffThreadScript::Finished, job->lpToken))
        return nullptr;
    return job;
}

void ZQXJSOffThreadScript::Remember(JSContext* cx) {
    if (sUtf8.empty()) {
        zqxJSRememberSource(cx, sFile.c_str(), iLine, iText);
        return;
    }
    ZQXString text;
    text.FromText8(sUtf8.data(), static_cast<int>(sUtf8.size()));
    zqxJSRememberSource(cx, sFile.c_str(), iLine, text);
}

void ZQXJSOffThreadScript::Finished(JS::OffThreadToken*, void* self) {
    static_cast<ZQXJSOffThreadScript*>(self)->iDone.store(true);
}

int ZQXJSOffThreadScript::Run(JSContext* cx, JS::HandleObject scope, JS::MutableHandleValue rval) {
    rval.setUndefined();
    if (!lpToken) return -1;
    while (!Done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ZQXJSRun run(cx);
    // A UTF-8 text is decoded for the error log only when it failed.
    if (sUtf8.empty()) Remember(cx);
    JS::OffThreadToken* token = lpToken;
    lpToken = nullptr;
    RefPtr<JS::Stencil> stencil = JS::FinishCompileToStencilOffThread(cx, token);
    bool ok = false;
    if (stencil) {
        JS::CompileOptions options(cx);
        Configure(options, bOwnScope, sFile, iLine);
        JS::InstantiateOptions instantiate(options);
        JS::RootedScript script(cx, JS::InstantiateGlobalStencil(cx, instantiate, stencil));
        if (script && bOwnScope) {
            JS::RootedObjectVector chain(cx);
            ok = chain.append(scope) && JS_ExecuteScript(cx, chain, script, rval);
        } else if (script) {
            ok = JS_ExecuteScript(cx, script, rval);
        }
    }
    if (ok) return 0;
    if (!sUtf8.empty()) Remember(cx);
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
}
