#pragma once
#include <jsapi.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ZQXString.h"

// What a script context's error lines draw on, kept with the context: the
// script texts it evaluated (the interpreter gives a source line only for
// syntax errors, so runtime errors look theirs up here) and the lines
// already written (an error repeated every frame is written once; its
// repeats are counted and the count written when the context ends).
//
// zqxJSInstallWarningReporter attaches one to a context; zqxJSEndErrorLog
// writes the counts and frees it before the context is destroyed. Contexts
// without one write every line as it comes, with no source look-up.
class ZQXJSErrorLog {
public:
    static ZQXJSErrorLog* Of(JSContext* cx);
    static void Attach(JSContext* cx);
    static void Detach(JSContext* cx);

    // Remembers text, evaluated as file from line on (1 = the file's top).
    // A text given again for the same file and line replaces the old one.
    void AddSource(const char* file, int line, const ZQXString& text);
    // The source line of file at line, shortened around column when long;
    // false when no remembered text covers it.
    bool SourceLine(const char* file, int line, int column, ZQXString& out) const;

    // The line (from 1) of text holding offset; shown gets that line.
    static int LineOfOffset(const ZQXString& text, int offset, ZQXString& shown);

    // Writes line unless it was written before; then only counts it.
    void Write(const ZQXString& line);
    // One line per repeated error with its count; the counts start again.
    void WriteRepeats();

    // Bounds: remembered script text (UTF-16 units) and distinct lines.
    static const size_t kMaxSourceUnits = 4u << 20;
    static const size_t kMaxLines = 512;

private:
    struct Block {
        std::string file;
        int line;
        std::u16string text;
    };
    std::vector<Block> iBlocks; // oldest first
    size_t iUnits = 0;
    std::unordered_map<std::u16string, int> iRepeats; // line -> repeats not written
    std::vector<std::u16string> iOrder;              // lines in the order first written

    static ZQXString Shown(const std::u16string& text, size_t start, int column);
};

// Remembers a script text the context evaluates (see ZQXJSErrorLog).
void zqxJSRememberSource(JSContext* cx, const char* file, int line, const ZQXString& text);
// Writes the repeat counts and forgets the context's record; call before
// JS_DestroyContext on every context zqxJSInstallWarningReporter was given.
void zqxJSEndErrorLog(JSContext* cx);
