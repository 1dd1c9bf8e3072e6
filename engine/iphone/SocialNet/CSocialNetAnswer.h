#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "SNValue.h"
#include "ZQXJSBinding.h"

// A REST answer turned into the script's value, a slice at a time: an
// answer of a few hundred thousand values would hold one frame for a large
// share of a second, so each frame converts at most a budget of values and
// the callback runs once the whole answer is built.
//
// The script value: one object per record of the answer, in an array. An
// answer that is no list counts as a list of one record (a text as
// {"value": text}, nothing as no record). Within a record, texts (and
// bytes) are strings, the null marker null, booleans and numbers (dates as
// milliseconds) as such, lists arrays of records again and records objects
// whose properties are read-only.
class CSocialNetAnswer {
public:
    // Values converted per frame: some 10 ms of work.
    static const size_t kValuesPerSlice = 20000;

    // Takes the answer; cx must outlive this object.
    CSocialNetAnswer(JSContext* cx, SNValue answer);
    ~CSocialNetAnswer();
    CSocialNetAnswer(const CSocialNetAnswer&) = delete;
    CSocialNetAnswer& operator=(const CSocialNetAnswer&) = delete;

    // Converts up to budget values (budget is lessened by what was used);
    // Done() then. A failure leaves an exception pending.
    bool Build(size_t& budget);
    bool Done() const { return iFailed || iLevels.empty(); }
    bool Failed() const { return iFailed; }
    // The array, once Build returned true without a failure.
    JSObject* Result() const { return iResult; }

private:
    // A list being filled with records, or a record with its properties.
    struct Level {
        const SNValue* value;
        bool records; // a list of records (or the answer's top)
        size_t next = 0;
        JS::PersistentRootedObject object;
        Level(JSContext* cx, const SNValue* v, bool r, JSObject* o) : value(v), records(r), object(cx, o) {}
    };
    bool Step();
    // The script value of v; a list or record is made empty and pushed, to
    // be filled by the next steps.
    bool Convert(const SNValue& v, JS::MutableHandleValue out);
    bool Push(const SNValue* v, bool records, JS::MutableHandleValue out);

    JSContext* lpCx;
    SNValue iAnswer;
    SNValue iTop; // the list of one an answer that is no list stands for
    JS::PersistentRootedObject iResult;
    std::vector<std::unique_ptr<Level>> iLevels;
    bool iFailed = false;
};
