#include "ZQXJSErrorLog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXScriptPlace.h"
#include "ZQXShellText.h"

namespace {

// The context whose running script the log lines of this thread place.
thread_local JSContext* tPlaceCx = nullptr;

// "FILE line N" of the running script, in the file its author wrote; while
// a page is built, of the line the key stands on.
std::string ScriptPlace(const std::string& key, const std::string& value) {
    if (!tPlaceCx) return std::string();
    ZQXJSErrorLog* log = ZQXJSErrorLog::Of(tPlaceCx);
    JS::AutoFilename file;
    unsigned line = 0;
    std::string where;
    int at = 0;
    if (JS::DescribeScriptedCaller(tPlaceCx, &file, &line) && file.get()) {
        where = file.get();
        at = static_cast<int>(line);
    } else if (!log || !log->BuildPlace(key, ZQXFromUtf8(value), where, at)) {
        return std::string();
    }
    std::string author;
    if (log && log->Locate(where.c_str(), at, author, at)) where = author;
    // A page's script blocks count their lines from the top of the page
    // file: the page's URL is the place.
    for (const char* block : {"Pre of ", "Body of ", "Post of "})
        if (where.compare(0, std::strlen(block), block) == 0) {
            where.erase(0, std::strlen(block));
            break;
        }
    return where + " line " + std::to_string(at);
}

// Longest source text shown: a window around the error's column.
const size_t kShownUnits = 240;

bool IsBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// Start of the line `skip` lines into text (the interpreter's line breaks:
// LF, CR, CR LF, LS, PS); npos when the text has fewer lines.
size_t LineStart(const std::u16string& text, int skip) {
    size_t at = 0;
    for (; skip > 0; --skip) {
        while (at < text.size() && !IsBreak(text[at]))
            ++at;
        if (at == text.size()) return std::u16string::npos;
        at += text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
    }
    return at;
}

bool IsNamePart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$';
}

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Whether key stands at text[at] as a property name: whole (quoted or
// not, letters compared without case) and followed by a colon.
bool KeyAt(const std::u16string& text, size_t at, const std::string& key) {
    if (at + key.size() > text.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (Lower(text[at + i]) != Lower(static_cast<unsigned char>(key[i]))) return false;
    size_t before = at;
    if (before > 0 && (text[before - 1] == u'\'' || text[before - 1] == u'"')) --before;
    if (before > 0 && IsNamePart(text[before - 1])) return false;
    size_t after = at + key.size();
    if (after < text.size() && (text[after] == u'\'' || text[after] == u'"')) ++after;
    else if (after < text.size() && IsNamePart(text[after])) return false;
    while (after < text.size() && (text[after] == u' ' || text[after] == u'\t'))
        ++after;
    return after < text.size() && text[after] == u':';
}

// Whether the rest of the line from at holds value.
bool LineHolds(const std::u16string& text, size_t at, const std::u16string& value) {
    size_t end = at;
    while (end < text.size() && !IsBreak(text[end]))
        ++end;
    const size_t found = text.find(value, at);
    return found != std::u16string::npos && found + value.size() <= end;
}

// The line breaks before offset at (a CR LF counts once); start gets the
// offset of the line at stands in.
int LinesBefore(const std::u16string& text, size_t at, size_t& start) {
    int lines = 0;
    start = 0;
    for (size_t i = 0; i < at; ++i) {
        if (!IsBreak(text[i])) continue;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        ++lines;
        start = i + 1;
    }
    return lines;
}

ZQXString Text(const std::u16string& s) {
    ZQXString out;
    out.FromText16(reinterpret_cast<const unsigned short*>(s.data()), static_cast<int>(s.size()));
    return out;
}

std::u16string Units(const ZQXString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(*s), static_cast<size_t>(s.Len()));
}

} // namespace

ZQXJSErrorLog* ZQXJSErrorLog::Of(JSContext* cx) {
    return cx ? static_cast<ZQXJSErrorLog*>(JS_GetContextPrivate(cx)) : nullptr;
}

void ZQXJSErrorLog::Attach(JSContext* cx) {
    if (cx && !Of(cx)) JS_SetContextPrivate(cx, new ZQXJSErrorLog());
    if (cx) {
        tPlaceCx = cx;
        ZQXScriptPlace::SetSource(ScriptPlace);
    }
}

void ZQXJSErrorLog::Detach(JSContext* cx) {
    if (cx && cx == tPlaceCx) {
        tPlaceCx = nullptr;
        ZQXScriptPlace::SetSource(nullptr);
    }
    ZQXJSErrorLog* log = Of(cx);
    if (!log) return;
    log->WriteRepeats();
    JS_SetContextPrivate(cx, nullptr);
    delete log;
}

void ZQXJSErrorLog::AddSource(const char* file, int line, const ZQXString& text) {
    const std::string name(file ? file : "");
    if (line < 1) line = 1;
    for (size_t i = 0; i < iBlocks.size(); ++i)
        if (iBlocks[i].line == line && iBlocks[i].file == name) {
            iUnits -= iBlocks[i].text.size();
            iBlocks.erase(iBlocks.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    iBlocks.push_back(Block{name, line, Units(text)});
    iUnits += iBlocks.back().text.size();
    // The oldest texts go first; the newest always stays.
    while (iUnits > kMaxSourceUnits && iBlocks.size() > 1) {
        iUnits -= iBlocks.front().text.size();
        iBlocks.erase(iBlocks.begin());
    }
}

void ZQXJSErrorLog::SetOrigins(const char* file, std::vector<Origin> origins) {
    const std::string name(file ? file : "");
    for (size_t i = 0; i < iOrigins.size(); ++i)
        if (iOrigins[i].first == name) {
            iOrigins.erase(iOrigins.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    if (origins.empty()) return;
    iOrigins.emplace_back(name, std::move(origins));
    if (iOrigins.size() > kMaxOriginFiles) iOrigins.erase(iOrigins.begin());
}

bool ZQXJSErrorLog::Locate(const char* file, int line, std::string& where, int& at) const {
    if (!file) return false;
    for (const auto& entry : iOrigins) {
        if (entry.first != file) continue;
        const Origin* found = nullptr;
        for (const Origin& o : entry.second)
            if (o.fromLine <= line && (!found || o.fromLine >= found->fromLine)) found = &o;
        if (!found) return false;
        where = found->file;
        at = found->line + (line - found->fromLine);
        return true;
    }
    return false;
}

// The line of text that begins at start, shortened around column when long.
ZQXString ZQXJSErrorLog::Shown(const std::u16string& text, size_t start, int column) {
    size_t end = start;
    while (end < text.size() && !IsBreak(text[end]))
        ++end;
    if (end - start <= kShownUnits) return Text(text.substr(start, end - start));
    // A long (minified) line: the part around the column.
    size_t from = start + (column > 0 ? static_cast<size_t>(column) : 0);
    from = from > start + kShownUnits / 2 ? from - kShownUnits / 2 : start;
    if (from + kShownUnits > end) from = end - kShownUnits;
    std::u16string shown = text.substr(from, kShownUnits);
    if (from > start) shown = u"..." + shown;
    if (from + kShownUnits < end) shown += u"...";
    return Text(shown);
}

bool ZQXJSErrorLog::SourceLine(const char* file, int line, int column, ZQXString& out) const {
    if (!file) return false;
    for (size_t i = iBlocks.size(); i-- > 0;) {
        const Block& b = iBlocks[i];
        if (line < b.line || b.file != file) continue;
        const size_t start = LineStart(b.text, line - b.line);
        if (start == std::u16string::npos) continue;
        out = Shown(b.text, start, column);
        return true;
    }
    return false;
}

bool ZQXJSErrorLog::BuildPlace(const std::string& key, const ZQXString& value, std::string& file, int& line) {
    if (iBuilding.empty()) return false;
    file = iBuilding;
    line = 0;
    const Block* block = nullptr;
    for (size_t i = iBlocks.size(); i-- > 0 && !block;)
        if (iBlocks[i].file == iBuilding) block = &iBlocks[i];
    if (!block) return true; // its text was too long to keep
    line = block->line;
    const std::u16string& text = block->text;
    if (key.empty() || iBuildBudget < text.size()) return true;
    iBuildBudget -= text.size();
    // A value quoted whole (not cut for the log) picks among the key's lines.
    const std::u16string shown = value.Len() > 0 && value.Len() <= kZQXJSShownUnits ? Units(value) : u"";
    size_t first = std::u16string::npos;
    for (size_t at = 0; at < text.size(); ++at) {
        if (!KeyAt(text, at, key)) continue;
        if (first == std::u16string::npos) first = at;
        if (shown.empty()) break;
        if (LineHolds(text, at, shown)) {
            first = at;
            break;
        }
    }
    size_t start = 0;
    if (first != std::u16string::npos) line += LinesBefore(text, first, start);
    return true;
}

ZQXJSBuildScope::ZQXJSBuildScope(JSContext* cx, const char* file) : lpCx(cx), iOuterBudget(0) {
    ZQXJSErrorLog* log = ZQXJSErrorLog::Of(cx);
    if (!log) return;
    sOuter = log->iBuilding;
    iOuterBudget = log->iBuildBudget;
    log->iBuilding = file ? file : "";
    log->iBuildBudget = kBudgetUnits;
}

ZQXJSBuildScope::~ZQXJSBuildScope() {
    ZQXJSErrorLog* log = ZQXJSErrorLog::Of(lpCx);
    if (!log) return;
    log->iBuilding = sOuter;
    log->iBuildBudget = iOuterBudget;
}

int ZQXJSErrorLog::LineOfOffset(const ZQXString& text, int offset, ZQXString& shown) {
    const std::u16string units = Units(text);
    const size_t at = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), units.size());
    size_t start = 0;
    const int before = LinesBefore(units, at, start);
    shown = Shown(units, start, static_cast<int>(at - start));
    return before + 1;
}

void ZQXJSErrorLog::Write(const ZQXString& line) {
    std::u16string key = Units(line);
    auto seen = iRepeats.find(key);
    if (seen != iRepeats.end()) {
        ++seen->second;
        return;
    }
    if (iOrder.size() < kMaxLines) {
        iRepeats.emplace(key, 0);
        iOrder.push_back(std::move(key));
    }
    zqxJSLogLine(line);
}

void ZQXJSErrorLog::WriteRepeats() {
    for (const std::u16string& line : iOrder) {
        int& n = iRepeats[line];
        if (n > 0) zqxJSLogLine(ZQXString(ZQX_T("Repeated ")) + ZQXString(n, 1) + ZQX_T(" more times: ") + Text(line));
        n = 0;
    }
}

void zqxJSRememberSource(JSContext* cx, const char* file, int line, const ZQXString& text) {
    if (ZQXJSErrorLog* log = ZQXJSErrorLog::Of(cx)) log->AddSource(file, line, text);
}

void zqxJSEndErrorLog(JSContext* cx) {
    ZQXJSErrorLog::Detach(cx);
}
