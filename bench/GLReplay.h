/*
 * Turns recorded calls into a list of steps, a function pointer plus arguments already narrowed to
 * GL's integer type, then issues them in recorded order. Prepare looks the names up in a table and
 * builds the steps; Run only walks them, so table lookups and argument copies stay out of the
 * replay itself. Draws and texture uploads still read their bytes from the recorded calls through
 * a pointer kept in the step. The current client texture unit is the one piece of GL state
 * remembered here, and all instances share it.
 */
#pragma once
// The level frame's peer: a plain program that replays GL calls the engine
// made (recorded by a ZQXGLRecorder that keeps data) straight on OpenGL ES
// 1.1, with the same triangles, textures and states. Each call is turned
// into a direct GL call once, before timing; a draw sets the client arrays
// it read (kept with it) and draws. Queries, name generation and pointer
// calls are not replayed: a plain program knows its state and names, and
// the arrays come with their draws. Texture names are the engine's (GL ES
// 1.1 makes a texture for any name bound).
#include <GLES/gl.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZQXGL.h"

class GLReplay {
public:
    // The calls to replay; "" or the first name it cannot replay. The calls
    // must outlive the replay.
    std::string Prepare(const std::vector<ZQXGLCall>& calls, bool drawing = true) {
        // Preparing again replaces the earlier steps. When an unknown name ends the loop early,
        // the steps built before it stay in the list, so run only after an empty result.
        iSteps.clear();
        for (const ZQXGLCall& call : calls) {
            const auto found = Table().find(call.sName);
            if (found == Table().end()) return call.sName;
            // A null entry means the name is known but deliberately skipped, unlike a missing
            // name, which stops the preparation.
            if (!found->second) continue; // not replayed
            const bool draw = call.sName == "glDrawArrays" || call.sName == "glDrawElements" ||
                              call.sName == "glClear";
            // With drawing off, state changes, matrices and texture uploads still replay; only the
            // two draws and the clear are dropped. This comes after the table check, so an unknown
            // name is reported in either mode.
            if (draw && !drawing) continue;
            Step step{found->second, &call, {}};
            // Narrowing to 32 bits keeps the bit pattern of enums and texture names, which E() and
            // the casts in the table turn back to unsigned.
            for (int64_t a : call.iArgs)
                step.iValues.push_back(GLint(a));
            iSteps.push_back(std::move(step));
        }
        return "";
    }

    // Needs a current GL context. State left by one run, such as matrices and enables, is what the
    // next run starts from.
    void Run() const {
        for (const Step& step : iSteps)
            step.lpOp(step);
    }

    // Counts the steps kept, not the calls given: glGenTextures, glBindTexture, glDrawArrays gives
    // 2 with drawing on and 1 with it off.
    size_t Calls() const { return iSteps.size(); }

private:
    // Declared ahead because Op takes a Step and Step holds an Op.
    struct Step;
    using Op = void (*)(const Step&);
    struct Step {
        Op lpOp;
        // Points into the caller's vector, so growing or changing that vector after Prepare would
        // leave it dangling.
        const ZQXGLCall* lpCall;
        std::vector<GLint> iValues;
        // Indexes are not checked: a recorded call must hold at least as many arguments as its
        // table entry reads.
        GLint V(size_t i) const { return iValues[i]; }
        GLenum E(size_t i) const { return GLenum(iValues[i]); }
        // For GL calls that take an array: the values from i on, valid as long as the step lives.
        const GLfixed* From(size_t i) const { return iValues.data() + i; }
    };

    // Starts at GL's own default unit and changes only when a glClientActiveTexture step runs, so
    // it carries over from one run to the next.
    static GLenum& ClientUnit() {
        static GLenum unit = GL_TEXTURE0;
        return unit;
    }

    static void Draw(const Step& s) {
        // Stride 0 tells GL the elements are tightly packed. The pointers are set anew for each
        // draw, since the recorded pointer calls are skipped.
        for (const ZQXGLArray& a : s.lpCall->iArrays) {
            const void* p = a.iBytes.data();
            switch (a.iArray) {
            case GL_VERTEX_ARRAY:
                glVertexPointer(a.iSize, a.iType, 0, p);
                break;
            case GL_NORMAL_ARRAY:
                glNormalPointer(a.iType, 0, p);
                break;
            case GL_COLOR_ARRAY:
                glColorPointer(a.iSize, a.iType, 0, p);
                break;
            default:
                // Texture coordinates belong to a client unit, so the array's unit is selected for
                // the pointer call and the replay's own unit put back. Without that, a later
                // glEnableClientState step for texture coordinates would act on the wrong unit.
                if (a.iUnit != ClientUnit()) glClientActiveTexture(a.iUnit);
                glTexCoordPointer(a.iSize, a.iType, 0, p);
                if (a.iUnit != ClientUnit()) glClientActiveTexture(ClientUnit());
                break;
            }
        }
        // The table maps only two names here, so anything else is glDrawElements, with its indices
        // read from the recorded data.
        if (s.lpCall->sName == "glDrawArrays")
            glDrawArrays(s.E(0), s.V(1), s.V(2));
        else
            glDrawElements(s.E(0), s.V(1), s.E(2), s.lpCall->iData.data());
    }

    // Empty data becomes a null pointer, with which glTexImage2D reserves the texture's storage
    // without filling it.
    static const void* Pixels(const Step& s) { return s.lpCall->iData.empty() ? nullptr : s.lpCall->iData.data(); }

    static const std::unordered_map<std::string, Op>& Table() {
        // Built once, on the first lookup. The lambdas capture nothing, which is what lets them
        // convert to plain function pointers.
        static const std::unordered_map<std::string, Op> table = {
            {"glEnable", [](const Step& s) { glEnable(s.E(0)); }},
            {"glDisable", [](const Step& s) { glDisable(s.E(0)); }},
            {"glBlendFunc", [](const Step& s) { glBlendFunc(s.E(0), s.E(1)); }},
            {"glDepthMask", [](const Step& s) { glDepthMask(GLboolean(s.V(0))); }},
            {"glDepthFunc", [](const Step& s) { glDepthFunc(s.E(0)); }},
            {"glAlphaFuncx", [](const Step& s) { glAlphaFuncx(s.E(0), s.V(1)); }},
            {"glColor4x", [](const Step& s) { glColor4x(s.V(0), s.V(1), s.V(2), s.V(3)); }},
            {"glLineWidthx", [](const Step& s) { glLineWidthx(s.V(0)); }},
            {"glViewport", [](const Step& s) { glViewport(s.V(0), s.V(1), s.V(2), s.V(3)); }},
            {"glScissor", [](const Step& s) { glScissor(s.V(0), s.V(1), s.V(2), s.V(3)); }},
            {"glClearColorx", [](const Step& s) { glClearColorx(s.V(0), s.V(1), s.V(2), s.V(3)); }},
            {"glClear", [](const Step& s) { glClear(GLbitfield(s.V(0))); }},
            {"glClipPlanex", [](const Step& s) { glClipPlanex(s.E(0), s.From(1)); }},
            {"glFinish", [](const Step&) { glFinish(); }},
            {"glEnableClientState", [](const Step& s) { glEnableClientState(s.E(0)); }},
            {"glDisableClientState", [](const Step& s) { glDisableClientState(s.E(0)); }},
            {"glClientActiveTexture",
             [](const Step& s) {
                 // Remembered so that Draw can return to this unit after setting another unit's
                 // array.
                 ClientUnit() = s.E(0);
                 glClientActiveTexture(s.E(0));
             }},
            {"glDrawArrays", &Draw},
            {"glDrawElements", &Draw},
            {"glMatrixMode", [](const Step& s) { glMatrixMode(s.E(0)); }},
            {"glLoadIdentity", [](const Step&) { glLoadIdentity(); }},
            {"glLoadMatrixx", [](const Step& s) { glLoadMatrixx(s.From(0)); }},
            {"glLoadMatrixf",
             [](const Step& s) {
                 GLfloat m[16];
                 std::memcpy(m, s.From(0), sizeof m); // the floats' bits
                 glLoadMatrixf(m);
             }},
            {"glMultMatrixx", [](const Step& s) { glMultMatrixx(s.From(0)); }},
            {"glPushMatrix", [](const Step&) { glPushMatrix(); }},
            {"glPopMatrix", [](const Step&) { glPopMatrix(); }},
            {"glTranslatex", [](const Step& s) { glTranslatex(s.V(0), s.V(1), s.V(2)); }},
            {"glRotatex", [](const Step& s) { glRotatex(s.V(0), s.V(1), s.V(2), s.V(3)); }},
            {"glScalex", [](const Step& s) { glScalex(s.V(0), s.V(1), s.V(2)); }},
            {"glOrthox", [](const Step& s) { glOrthox(s.V(0), s.V(1), s.V(2), s.V(3), s.V(4), s.V(5)); }},
            {"glDeleteTextures",
             [](const Step& s) { glDeleteTextures(s.V(0), reinterpret_cast<const GLuint*>(s.From(1))); }},
            {"glBindTexture", [](const Step& s) { glBindTexture(s.E(0), GLuint(s.V(1))); }},
            {"glActiveTexture", [](const Step& s) { glActiveTexture(s.E(0)); }},
            {"glTexImage2D",
             [](const Step& s) {
                 glTexImage2D(s.E(0), s.V(1), s.V(2), s.V(3), s.V(4), s.V(5), s.E(6), s.E(7), Pixels(s));
             }},
            {"glTexSubImage2D",
             [](const Step& s) {
                 glTexSubImage2D(s.E(0), s.V(1), s.V(2), s.V(3), s.V(4), s.V(5), s.E(6), s.E(7), Pixels(s));
             }},
            {"glPixelStorei", [](const Step& s) { glPixelStorei(s.E(0), s.V(1)); }},
            {"glTexParameteri", [](const Step& s) { glTexParameteri(s.E(0), s.E(1), s.V(2)); }},
            {"glTexParameterf", [](const Step& s) { glTexParameterf(s.E(0), s.E(1), GLfloat(s.V(2))); }},
            {"glTexEnvx", [](const Step& s) { glTexEnvx(s.E(0), s.E(1), s.V(2)); }},
            {"glLightxv", [](const Step& s) { glLightxv(s.E(0), s.E(1), s.From(2)); }},
            {"glMaterialxv", [](const Step& s) { glMaterialxv(s.E(0), s.E(1), s.From(2)); }},
            {"glFogx", [](const Step& s) { glFogx(s.E(0), s.V(1)); }},
            {"glFogxv", [](const Step& s) { glFogxv(s.E(0), s.From(1)); }},
            // Not replayed.
            {"glGenTextures", nullptr},
            {"glGetFixedv", nullptr},
            {"glGetFloatv", nullptr},
            {"glGetIntegerv", nullptr},
            {"glIsEnabled", nullptr},
            {"glVertexPointer", nullptr},
            {"glNormalPointer", nullptr},
            {"glTexCoordPointer", nullptr},
            {"glColorPointer", nullptr},
        };
        return table;
    }

    std::vector<Step> iSteps;
};
