#pragma once
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "SNValue.h"

// Turns a REST answer (XML) into values: a dictionary for an element with
// children, an array for an element marked list="true", the text for an
// element with non-blank text (a one-entry dictionary {name: text} inside a
// list), the null marker for an empty element.
//
// The answer is outside input: a document type declaration is refused, so
// no entity (internal or external) is ever declared or expanded. The time
// and memory it takes grow in proportion to the answer, however many
// distinct elements a dictionary holds.
class SNXMLHandler {
public:
    // Deeper answers are refused: the values they would give are walked
    // (and freed) recursively.
    static const size_t kMaxDepth = 256;

    // Parses the whole answer; 0, or -1 with ParseError() set.
    int Parse(const char* data, size_t size);
    // A flag another thread may raise to end a running Parse at the next
    // element (it then fails); null for none.
    void SetStopFlag(const std::atomic<bool>* stop) { lpStop = stop; }

    const std::string& RootName() const { return sRootName; }
    const SNValue& RootObject() const { return iRootObject; }
    SNValue& RootObject() { return iRootObject; }
    SNValue TakeRootObject() { return std::move(iRootObject); }
    const std::string& ParseError() const { return sParseError; }

    // Parser events (called by the expat callbacks).
    void StartElement(const char* name, const char** attrs);
    void EndElement();
    void Characters(const char* text, int length);
    // Records the first failure and stops the parser.
    void Fail(const std::string& why);

private:
    void Flush();
    void* lpParser = nullptr; // the running expat parser
    const std::atomic<bool>* lpStop = nullptr;
    std::vector<SNValue> iStack;
    std::vector<std::string> iNameStack;
    SNValue iRootObject;
    std::string sRootName;
    std::string sChars;
    bool iHasChars = false;
    std::string sParseError;
};
