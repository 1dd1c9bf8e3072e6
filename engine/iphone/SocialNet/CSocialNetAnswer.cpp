/*
 * Converts the SNValue tree with an explicit stack of levels instead of recursion, so the work can
 * stop when the budget runs out and go on at the next Build. The constructor pushes the top list;
 * each step then either takes one child of the last level or pops that level. A list or record
 * joins its parent while still empty and is filled afterwards, so the result is complete only once
 * the stack is empty.
 */
#include "CSocialNetAnswer.h"

#include <js/Array.h>

#include <cstring>
#include <utility>

#include "ZQXAnswerText.h"

namespace {

const char* const kValueKey = "value";

// The text up to its first NUL, as the engine's text always read it, made
// in one pass: an answer's text may be tens of MiB.
JSString* NewUTF8String(JSContext* cx, const std::string& text) {
    return ZQXAnswerText::NewString(cx, text.c_str(), static_cast<int>(std::strlen(text.c_str())));
}

} // namespace

CSocialNetAnswer::CSocialNetAnswer(JSContext* cx, SNValue answer)
    : lpCx(cx), iAnswer(std::move(answer)), iResult(cx, JS::NewArrayObject(cx, 0)) {
    if (!iResult) {
        iFailed = true;
        return;
    }
    const SNValue* top = &iAnswer;
    // A bare number, boolean or null leaves iTop empty, and the script gets [].
    if (iAnswer.GetKind() != SNValue::kArray) {
        iTop = SNValue::Array();
        if (iAnswer.GetKind() == SNValue::kDict || iAnswer.GetKind() == SNValue::kString)
            iTop.Items().push_back(std::move(iAnswer));
        top = &iTop;
    }
    // Levels point into iAnswer or iTop, so neither may change from here on.
    iLevels.emplace_back(new Level(cx, top, true, iResult));
}

CSocialNetAnswer::~CSocialNetAnswer() = default;

// Popping a level costs budget too: {"a":1} takes four steps, one for the record, one for its
// property and two pops.
bool CSocialNetAnswer::Build(size_t& budget) {
    while (!Done() && budget > 0) {
        --budget;
        if (!Step()) iFailed = true;
    }
    return Done();
}

// The level roots the new object persistently, as it must outlive a garbage collection between two
// slices; v must stay in place until its level is popped.
bool CSocialNetAnswer::Push(const SNValue* v, bool records, JS::MutableHandleValue out) {
    JS::RootedObject obj(lpCx, records ? JS::NewArrayObject(lpCx, 0) : JS_NewPlainObject(lpCx));
    if (!obj) return false;
    iLevels.emplace_back(new Level(lpCx, v, records, obj));
    out.setObject(*obj);
    return true;
}

bool CSocialNetAnswer::Convert(const SNValue& v, JS::MutableHandleValue out) {
    switch (v.GetKind()) {
    case SNValue::kNull:
        out.setNull();
        return true;
    case SNValue::kBool:
        out.setBoolean(v.GetBool());
        return true;
    case SNValue::kInteger:
    case SNValue::kDate:
        // Exact up to 2^53: 9007199254740993 arrives as 9007199254740992.
        out.setNumber(static_cast<double>(v.GetInteger()));
        return true;
    case SNValue::kDouble:
    case SNValue::kFloat:
        out.setNumber(v.GetDouble());
        return true;
    case SNValue::kString:
    case SNValue::kData:
    case SNValue::kJSON: {
        const std::shared_ptr<ZQXAnswerText>& made = v.Made();
        JSString* s =
            made && made->Ready() ? ZQXAnswerText::NewString(lpCx, made) : NewUTF8String(lpCx, v.GetText());
        if (!s) return false;
        out.setString(s);
        return true;
    }
    case SNValue::kArray:
        return Push(&v, true, out);
    case SNValue::kDict:
        return Push(&v, false, out);
    }
    return false;
}

// [5, null] becomes [{"value":5}, {}]: a null item is a record without properties, while a null
// inside a dictionary is a property holding null.
bool CSocialNetAnswer::Step() {
    Level& level = *iLevels.back();
    const SNValue& value = *level.value;
    // A record that is no dictionary holds its value under "value".
    const size_t count =
        value.GetKind() == SNValue::kDict ? value.Keys().size() : (value.IsNull() || level.records ? 0 : 1);
    if (level.records ? level.next >= value.Items().size() : level.next >= count) {
        iLevels.pop_back();
        return true;
    }
    // Advanced before Push puts a child on top, so this level resumes at the next child.
    const size_t i = level.next++;
    JS::RootedObject target(lpCx, level.object);
    JS::RootedValue converted(lpCx);
    if (level.records) {
        const SNValue& item = value.Items()[i];
        // Each item a record: an object filled by the next steps.
        if (!Push(&item, false, &converted)) return false;
        return JS_DefineElement(lpCx, target, static_cast<uint32_t>(i), converted, JSPROP_ENUMERATE);
    }
    const bool dict = value.GetKind() == SNValue::kDict;
    if (!Convert(dict ? value.Items()[i] : value, &converted)) return false;
    ZQXString name(dict ? value.Keys()[i].c_str() : kValueKey);
    return JS_DefineUCProperty(lpCx, target, reinterpret_cast<const char16_t*>(*name), name.Len(), converted,
                               JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT);
}
