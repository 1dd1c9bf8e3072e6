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

    // Where lines of an evaluated text came from when it was put together
    // from several files: the lines from fromLine on (in the evaluated
    // text's numbering) are file's lines from line on, up to the next
    // origin. Error lines name that file and line.
    struct Origin {
        int fromLine;
        std::string file;
        int line;
    };
    // Replaces the origins of file; none forgets them.
    void SetOrigins(const char* file, std::vector<Origin> origins);
    // The file and line an error at file's line points to; false when file
    // has no origins.
    bool Locate(const char* file, int line, std::string& where, int& at) const;

    // While a description evaluated as file is applied (no script runs):
    // where a line about key belongs. The first line of file's remembered
    // text on which key stands as a property name, preferring one that also
    // holds value's text; the text's first line when key stands nowhere.
    // false when nothing is being built. Bounded: past a budget of scanned
    // text per build, lines name the text's first line.
    bool BuildPlace(const std::string& key, const ZQXString& value, std::string& file, int& line);

    // The line (from 1) of text holding offset; shown gets that line.
    static int LineOfOffset(const ZQXString& text, int offset, ZQXString& shown);

    // Writes line unless it was written before; then only counts it.
    void Write(const ZQXString& line);
    // One line per repeated error with its count; the counts start again.
    void WriteRepeats();

    // Bounds: remembered script text (UTF-16 units) and distinct lines.
    static const size_t kMaxSourceUnits = 4u << 20;
    static const size_t kMaxLines = 512;
    // Files whose origins are kept (pages put together from includes).
    static const size_t kMaxOriginFiles = 64;

private:
    struct Block {
        std::string file;
        int line;
        std::u16string text;
    };
    std::vector<Block> iBlocks; // oldest first
    // Evaluated file -> its origins, most recently set last.
    std::vector<std::pair<std::string, std::vector<Origin>>> iOrigins;
    size_t iUnits = 0;
    std::string iBuilding;  // the text a description is applied from, if any
    size_t iBuildBudget = 0; // units BuildPlace may still scan for it
    friend class ZQXJSBuildScope;
    std::unordered_map<std::u16string, int> iRepeats; // line -> repeats not written
    std::vector<std::u16string> iOrder;              // lines in the order first written

    static ZQXString Shown(const std::u16string& text, size_t start, int column);
};

// While one lives, the context applies a description evaluated as file
// (a page's body): log lines without a running script are placed in it.
class ZQXJSBuildScope {
public:
    ZQXJSBuildScope(JSContext* cx, const char* file);
    ~ZQXJSBuildScope();
    ZQXJSBuildScope(const ZQXJSBuildScope&) = delete;
    ZQXJSBuildScope& operator=(const ZQXJSBuildScope&) = delete;

    // Units of remembered text scanned for keys, at most, per build.
    static const size_t kBudgetUnits = 64u << 20;

private:
    JSContext* lpCx;
    std::string sOuter;
    size_t iOuterBudget;
};

// Remembers a script text the context evaluates (see ZQXJSErrorLog).
void zqxJSRememberSource(JSContext* cx, const char* file, int line, const ZQXString& text);
// Writes the repeat counts and forgets the context's record; call before
// JS_DestroyContext on every context zqxJSInstallWarningReporter was given.
void zqxJSEndErrorLog(JSContext* cx);
