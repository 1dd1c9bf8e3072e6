/*
 * Remembers which file each stretch of a page's text came from, so that a script error can be
 * given with that file's line. Reset makes one piece of the whole text, Insert and Erase split,
 * shift and remove pieces, and Origins turns those inside a script block into pairs of page line
 * and file line. Insert and Erase need the text as it was before the edit, since SplitAt counts
 * line breaks at the pieces' old positions.
 */
#include "ZQXUIPageSourceMap.h"

#include "ZQXUIPageUtf8.h"

namespace {

// Line breaks in text[from, to), counted as the interpreter counts them.
int Breaks(const ZQXString& text, int from, int to) {
    int n = 0;
    const unsigned short* t = *text;
    const int end = to < text.Len() ? to : text.Len();
    for (int i = from < 0 ? 0 : from; i < end; ++i) {
        const unsigned short c = t[i];
        // A "\r\n" pair is counted once, at its "\n".
        if (c == '\r' && i + 1 < text.Len() && t[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029) ++n;
    }
    return n;
}

bool AtLineStart(const ZQXString& text, int pos) {
    if (pos <= 0) return true;
    if (pos > text.Len()) pos = text.Len(); // a piece may reach past a text cut short
    const unsigned short c = (*text)[pos - 1];
    return c == '\n' || c == 0x2028 || c == 0x2029 || (c == '\r' && (pos >= text.Len() || (*text)[pos] != '\n'));
}

} // namespace

int ZQXUIPageSourceMap::LineAt(const ZQXString& text, int pos) {
    return 1 + Breaks(text, 0, pos);
}

void ZQXUIPageSourceMap::Reset(const ZQXString&, int length) {
    iPieces.assign(1, Piece{0, length, std::string(), 1});
    iSpliced = false;
}

size_t ZQXUIPageSourceMap::SplitAt(const ZQXString& text, int at) {
    for (size_t i = 0; i < iPieces.size(); ++i) {
        Piece& p = iPieces[i];
        if (at == p.start) return i;
        if (at > p.start && at < p.start + p.length) {
            Piece right{at, p.start + p.length - at, p.url, p.line + Breaks(text, p.start, at)};
            p.length = at - p.start;
            iPieces.insert(iPieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, right);
            return i + 1;
        }
    }
    return iPieces.size();
}

void ZQXUIPageSourceMap::Erase(const ZQXString& text, int from, int to) {
    if (iPieces.empty() || to <= from) return;
    SplitAt(text, to);
    // Split second, because this split may insert a piece and shift the indexes after it; an index
    // taken from the split at "to" could be stale.
    const size_t first = SplitAt(text, from);
    size_t last = first;
    while (last < iPieces.size() && iPieces[last].start < to)
        ++last;
    iPieces.erase(iPieces.begin() + static_cast<std::ptrdiff_t>(first),
                  iPieces.begin() + static_cast<std::ptrdiff_t>(last));
    for (size_t i = first; i < iPieces.size(); ++i)
        iPieces[i].start -= to - from;
}

void ZQXUIPageSourceMap::Insert(const ZQXString& text, int at, const ZQXString& url, int length) {
    if (iPieces.empty() || length <= 0) return;
    const size_t i = SplitAt(text, at);
    for (size_t j = i; j < iPieces.size(); ++j)
        iPieces[j].start += length;
    iPieces.insert(iPieces.begin() + static_cast<std::ptrdiff_t>(i), Piece{at, length, zqxPageUtf8(url), 1});
    // Stays set until Reset, even if the inserted text is erased again.
    iSpliced = true;
}

std::vector<ZQXJSErrorLog::Origin> ZQXUIPageSourceMap::Origins(const ZQXString& text, int from, int to,
                                                                const std::string& block) const {
    std::vector<ZQXJSErrorLog::Origin> out;
    // Without inserted text the page's own line numbers are already right.
    if (!iSpliced) return out;
    for (const Piece& p : iPieces) {
        const int end = p.start + p.length;
        if (end <= from || p.start >= to) continue;
        // A piece that starts inside a line owns the lines after that one.
        int pos = p.start > from ? p.start : from;
        if (!AtLineStart(text, pos)) {
            while (pos < end && !AtLineStart(text, pos))
                ++pos;
            // The piece holds no line start of its own, so its text stays with the line begun
            // before it.
            if (pos >= end) continue;
        }
        const int pageLine = LineAt(text, pos);
        const int fileLine = p.line + Breaks(text, p.start, pos);
        out.push_back(ZQXJSErrorLog::Origin{pageLine, p.url.empty() ? block : p.url, fileLine});
    }
    return out;
}
