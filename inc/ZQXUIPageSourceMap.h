#pragma once
#include <string>
#include <vector>

#include "ZQXJSErrorLog.h"
#include "ZQXString.h"

// Where each stretch of a page's text came from once includes were spliced
// into it: the page file itself or an included file, and the line of that
// file the stretch starts on. Script errors then name the file and line an
// author wrote, not the spliced text's.
class ZQXUIPageSourceMap {
public:
    // The page's own text, before any include.
    void Reset(const ZQXString& url, int length);
    // text[from, to) is about to be cut out of text.
    void Erase(const ZQXString& text, int from, int to);
    // length units of url's text are about to be put into text at `at`.
    void Insert(const ZQXString& text, int at, const ZQXString& url, int length);
    // Whether any include was spliced in.
    bool Spliced() const { return iSpliced; }

    // The origins of the lines of the script block text[from, to), named as
    // the interpreter will know it (block): the page's own lines keep the
    // block's name, included lines name their file.
    std::vector<ZQXJSErrorLog::Origin> Origins(const ZQXString& text, int from, int to,
                                                const std::string& block) const;

    // The line (from 1) of text that pos lies on, line breaks as the
    // interpreter counts them.
    static int LineAt(const ZQXString& text, int pos);

private:
    struct Piece {
        int start;
        int length;
        std::string url; // empty: the page itself
        int line;        // the line of its file the piece starts on
    };
    // Splits the piece holding `at` (not at its start) in two; the index of
    // the piece that starts at `at`, or the count when none does.
    size_t SplitAt(const ZQXString& text, int at);

    std::vector<Piece> iPieces;
    bool iSpliced = false;
};
