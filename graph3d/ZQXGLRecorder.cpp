/*
 * Collects GL calls as names with integer arguments, to be read back as text or by name; recorders
 * nest through ZQXGL::lpRecorder.
 */
#include "ZQXGL.h"

std::string ZQXGLCall::Text() const {
    std::string out = sName + "(";
    // Name f with 3 and 7 gives f(3, 7); without arguments, f().
    for (size_t i = 0; i < iArgs.size(); ++i)
        out += (i ? ", " : "") + std::to_string(iArgs[i]);
    return out + ")";
}

ZQXGLRecorder::ZQXGLRecorder(bool forward) : bForward(forward), lpPrevious(ZQXGL::lpRecorder) {
    ZQXGL::lpRecorder = this;
}

ZQXGLRecorder::~ZQXGLRecorder() {
    // Nested recorders must be destroyed newest first, or this reinstates the wrong one.
    ZQXGL::lpRecorder = lpPrevious;
}

void ZQXGLRecorder::Add(const char* name, std::vector<int64_t> args) {
    iCalls.push_back(ZQXGLCall{name, std::move(args)});
}

std::string ZQXGLRecorder::Text() const {
    std::string out;
    for (const ZQXGLCall& call : iCalls)
        out += call.Text() + "\n";
    return out;
}

std::vector<ZQXGLCall> ZQXGLRecorder::Named(const std::string& name) const {
    // Copies in recorded order; empty when no name matches exactly.
    std::vector<ZQXGLCall> out;
    for (const ZQXGLCall& call : iCalls)
        if (call.sName == name) out.push_back(call);
    return out;
}
