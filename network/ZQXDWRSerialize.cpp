/*
 * Turns the arguments of a remote call into lines of the batch's body, in the form
 * name=type:value. Serialize writes simple values itself and hands arrays and objects on; those
 * give each member a new name from the batch's iRefSeq, call Serialize for it, and end with one
 * line of references to those names. Members' lines therefore come before their container's. The
 * path of open objects is shared through the recursion and stops cycles.
 */
#include <js/Array.h>

#include "ZQXGenDWREngine.h"
#include "ZQXJSConvert.h"
#include "ZQXNesting.h"

namespace {

// Nesting deeper than this (logged), and any object met again on its own
// path (a cycle), is written as null: the walk recurses on the native stack.
const size_t kMaxDepth = ZQXNesting::kMostLevels;

// The rising seq keeps names distinct: call 0 and seq 3 give c0-e3.
ZQXString Member(int call, int seq) {
    return ZQXString(ZQX_T("c")) + ZQXString(call, 1) + ZQX_T("-e") + ZQXString(seq, 1);
}

} // namespace

void ZQXGenDWREngine::Serialize(JSContext* cx, Batch* batch, int call, JS::HandleValue value,
                                const ZQXString& name, JS::MutableHandle<JS::StackGCVector<JSObject*>> path) {
    const ZQXString crlf(ZQX_T("\r\n"));
    ZQXString text;
    if (value.isNumber() || value.isBigInt()) {
        zqxJSVAL2String(cx, value, text);
        batch->iLines.AddAll(name, ZQX_T("=number:"), text, crlf);
    } else if (value.isString()) {
        zqxJSVAL2String(cx, value, text);
        batch->iLines.AddAll(name, ZQX_T("=string:"));
        // Encoded because a raw line break in the string would end its line early.
        ZQXHttpUtils::HttpEncodeInto(batch->iLines, text);
        batch->iLines.Add(crlf);
    } else if (value.isBoolean()) {
        batch->iLines.AddAll(name, value.toBoolean() ? ZQX_T("=boolean:true") : ZQX_T("=boolean:false"),
                             crlf);
    } else if (value.isObject()) {
        JS::RootedObject obj(cx, &value.toObject());
        if (JS::IsCallable(obj)) return; // functions are not sent
        // The path holds only the ancestors here: with exactly kMaxDepth of them the object is
        // still written, with one more it becomes null.
        bool seen = path.length() > kMaxDepth;
        if (seen) ZQXNesting::LogTooDeep("callRemote");
        // Only ancestors count as a cycle. An object that two siblings share is written twice,
        // since popBack below takes it off the path in between.
        for (size_t i = 0; i < path.length() && !seen; ++i)
            seen = path[i] == obj;
        bool isArray = false;
        // On failure isArray stays false, so the value goes on as a plain object.
        if (!seen && !JS::IsArrayObject(cx, obj, &isArray)) zqxJSReportPending(cx);
        if (seen || !path.append(obj)) {
            batch->iLines.AddAll(name, ZQX_T("=null:null"), crlf);
            return;
        }
        if (isArray)
            SerializeArray(cx, batch, call, obj, name, path);
        else
            SerializeObject(cx, batch, call, obj, name, path);
        path.popBack();
    } else { // null, undefined and anything without a wire form
        batch->iLines.AddAll(name, ZQX_T("=null:null"), crlf);
    }
}

void ZQXGenDWREngine::SerializeArray(JSContext* cx, Batch* batch, int call, JS::HandleObject array,
                                     const ZQXString& name,
                                     JS::MutableHandle<JS::StackGCVector<JSObject*>> path) {
    // Collected apart, as the elements put their own lines into iLines meanwhile. With iRefSeq at
    // 1, [7, 8] named c0-e1 gives c0-e2=number:7, c0-e3=number:8, then
    // c0-e1=Array:[reference:c0-e2,reference:c0-e3].
    ZQXTextBuilder text("callRemote", kZQXJSMostTextUnits);
    text.AddText(ZQX_T("Array:["));
    zqxJSEachElement(cx, array, {"callRemote"}, [&](uint32_t i, JS::HandleValue element) {
        if (i > 0) text.Add(',');
        const ZQXString member = Member(call, ++batch->iRefSeq);
        Serialize(cx, batch, call, element, member, path);
        text.AddAll(ZQX_T("reference:"), member);
        return !text.Refused() && !batch->iLines.Refused();
    });
    text.Add(']');
    batch->iLines.AddAll(name, ZQX_T("="));
    batch->iLines.AddBuilt(text);
    batch->iLines.AddText(ZQX_T("\r\n"));
}

void ZQXGenDWREngine::SerializeObject(JSContext* cx, Batch* batch, int call, JS::HandleObject obj,
                                      const ZQXString& name,
                                      JS::MutableHandle<JS::StackGCVector<JSObject*>> path) {
    // A snapshot of the keys: a getter run below may delete a later property, which then reads as
    // undefined unless the prototype has it.
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, obj, &ids)) {
        zqxJSReportPending(cx);
        return;
    }
    ZQXTextBuilder text("callRemote", kZQXJSMostTextUnits);
    text.AddText(ZQX_T("Object_Object:{"));
    int members = 0;
    JS::RootedValue value(cx);
    JS::RootedId id(cx);
    for (size_t i = 0;
         i < ids.length() && !zqxJSReadStopped(cx) && !text.Refused() && !batch->iLines.Refused(); ++i) {
        id = ids[i];
        if (!id.isString()) continue;
        // A getter that throws costs only its own member.
        if (!JS_GetPropertyById(cx, obj, id, &value)) {
            zqxJSReportPending(cx);
            continue;
        }
        // Null members and functions are left out; undefined ones are sent as null.
        if (value.isNull() || (value.isObject() && JS::IsCallable(&value.toObject()))) continue;
        ZQXString key;
        if (zqxJSStringToText(cx, id.toString(), key) != 0) continue;
        const ZQXString member = Member(call, ++batch->iRefSeq);
        Serialize(cx, batch, call, value, member, path);
        // Counts the members written, not i: in {a: null, b: 1} b comes first and gets no comma.
        if (members++ > 0) text.AddText(ZQX_T(", "));
        ZQXHttpUtils::HttpEncodeInto(text, key);
        text.AddAll(ZQX_T(":reference:"), member);
    }
    text.Add('}');
    batch->iLines.AddAll(name, ZQX_T("="));
    batch->iLines.AddBuilt(text);
    batch->iLines.AddText(ZQX_T("\r\n"));
}
