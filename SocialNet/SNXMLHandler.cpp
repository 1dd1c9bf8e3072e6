/*
 * Builds a tree of SNValue from an XML answer that Parse pushes through expat. The callbacks get
 * the handler back through the user pointer and forward each event to it. Two stacks run in step,
 * one of unfinished values and one of element names, with the innermost open element at the back.
 * Text gathers in sChars until the next start or end tag flushes it into that element. An ended
 * element moves into its parent or, for the outermost, into iRootObject, and a recorded
 * sParseError makes Parse return -1.
 */
#include "SNXMLHandler.h"

#include <expat.h>

#include <cstring>
#include <utility>

namespace {

void OnStart(void* user, const XML_Char* name, const XML_Char** attrs) {
    static_cast<SNXMLHandler*>(user)->StartElement(name, attrs);
}

void OnEnd(void* user, const XML_Char*) {
    static_cast<SNXMLHandler*>(user)->EndElement();
}

void OnText(void* user, const XML_Char* text, int length) {
    static_cast<SNXMLHandler*>(user)->Characters(text, length);
}

void OnDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<SNXMLHandler*>(user)->Fail("document type declarations are not accepted");
}

// True for an empty string too. The four characters are XML's white space, so indentation between
// tags never counts as text.
bool IsBlank(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

} // namespace

int SNXMLHandler::Parse(const char* data, size_t size) {
    // A handler can parse again, so all results of the last run go first; the stop flag stays set.
    iStack.clear();
    iNameStack.clear();
    iRootObject = SNValue();
    sRootName.clear();
    sChars.clear();
    iHasChars = false;
    sParseError.clear();

    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) {
        Fail("out of memory");
        return -1;
    }
    lpParser = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

    bool ok = true;
    // Fed in pieces: expat takes an int length.
    const size_t kPiece = 1 << 20;
    size_t at = 0;
    // The loop body runs at least once, so an empty answer still reaches expat as a final piece.
    // 2.5 MiB goes in as 1, 1 and 0.5 MiB, with last true just for the third.
    do {
        size_t n = size - at < kPiece ? size - at : kPiece;
        bool last = at + n == size;
        if (XML_Parse(parser, data + at, static_cast<int>(n), last) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        at += n;
    } while (at < size);
    // A reason recorded by Fail wins over expat's own message, which must be read before the
    // parser is freed.
    if (!ok && sParseError.empty())
        Fail(std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
             std::to_string(XML_GetCurrentLineNumber(parser)));
    XML_ParserFree(parser);
    lpParser = nullptr;
    if (ok && sRootName.empty()) Fail("no root element");
    return sParseError.empty() ? 0 : -1;
}

void SNXMLHandler::Fail(const std::string& why) {
    if (sParseError.empty()) sParseError = why;
    if (lpParser) XML_StopParser(static_cast<XML_Parser>(lpParser), XML_FALSE);
}

void SNXMLHandler::StartElement(const char* name, const char** attrs) {
    // Both refusals come before the push, so the two stacks stay equally long.
    if (iStack.size() >= kMaxDepth) return Fail("answer nested too deeply");
    if (lpStop && lpStop->load(std::memory_order_relaxed)) return Fail("reading stopped");
    Flush();
    bool list = false;
    for (int i = 0; attrs && attrs[i]; i += 2)
        if (std::strcmp(attrs[i], "list") == 0 && std::strcmp(attrs[i + 1], "true") == 0) list = true;
    iStack.push_back(list ? SNValue::Array() : SNValue());
    iNameStack.push_back(name);
}

void SNXMLHandler::Characters(const char* text, int length) {
    if (iStack.empty() || !sParseError.empty()) return; // around the root element, or stopped
    sChars.append(text, static_cast<size_t>(length));
    iHasChars = true;
}

// Gives the gathered text to the innermost element. In a list, <id>7</id> becomes the dictionary
// {id: 7}, which keeps the element's name, since array entries have none.
void SNXMLHandler::Flush() {
    if (!iHasChars) return;
    std::string text;
    text.swap(sChars);
    iHasChars = false;
    if (IsBlank(text) || iStack.empty()) return;
    if (iStack.size() >= 2) {
        SNValue& below = iStack[iStack.size() - 2];
        if (below.IsNull()) below = SNValue::Dict();
        if (below.GetKind() == SNValue::kArray) {
            SNValue entry = SNValue::Dict();
            entry.Set(iNameStack.back(), SNValue::Text(text));
            iStack.back() = std::move(entry);
            return;
        }
    }
    iStack.back() = SNValue::Text(text);
}

void SNXMLHandler::EndElement() {
    // A stopped parser still ends the element whose start stopped it (an
    // empty element tag), which never went on the stack.
    if (!sParseError.empty()) return;
    Flush();
    SNValue object = std::move(iStack.back());
    std::string name = std::move(iNameStack.back());
    iStack.pop_back();
    iNameStack.pop_back();
    if (iStack.empty()) {
        iRootObject = std::move(object);
        sRootName = std::move(name);
        return;
    }
    SNValue& parent = iStack.back();
    // Text before a child element (mixed content) gives way to the children.
    if (parent.GetKind() != SNValue::kArray && parent.GetKind() != SNValue::kDict) parent = SNValue::Dict();
    if (parent.GetKind() == SNValue::kArray)
        parent.Append(std::move(object));
    else
        parent.Set(name, std::move(object));
}
