// The platform group of the "System" functions: memory figures, access
// points, vibration, the address book and the data channel.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <js/Array.h>

#include "PlatformContacts.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSDataChannel.h"
#include "ZQXJSSystem.h"
#include "ZQXJSEnding.h"

namespace {

// Scripts can list these properties but not assign, delete or redefine them. The elements of the
// phone array are defined with JSPROP_ENUMERATE alone.
const unsigned kContactAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

bool DefineText(JSContext* cx, JS::HandleObject obj, const char* name, const std::string& utf8) {
    // Rooted because defining the property can allocate, and a collection could otherwise free or
    // move the string.
    JS::RootedString s(cx, zqxJSNewString(cx, ZQXString(utf8.c_str())));
    return s && JS_DefineProperty(cx, obj, name, s, kContactAttrs);
}

// Returns null as soon as one step fails, so a half-filled contact never reaches the caller.
JSObject* ContactObject(JSContext* cx, const PlatformContact& c) {
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    if (!obj || !DefineText(cx, obj, "givenName", c.givenName) || !DefineText(cx, obj, "familyName", c.familyName))
        return nullptr;
    JS::RootedObject phones(cx, JS::NewArrayObject(cx, 0));
    if (!phones) return nullptr;
    for (size_t i = 0; i < c.phones.size(); ++i) {
        JS::RootedString s(cx, zqxJSNewString(cx, ZQXString(c.phones[i].c_str())));
        if (!s || !JS_DefineElement(cx, phones, static_cast<uint32_t>(i), s, JSPROP_ENUMERATE)) return nullptr;
    }
    if (!JS_DefineProperty(cx, obj, "phoneNumber", phones, kContactAttrs)) return nullptr;
    return obj;
}

} // namespace

bool ZQXJSSystem::getTotalMemory(JSContext*, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp).rval().setInt32(0);
    return true;
}

bool ZQXJSSystem::getAvailMemory(JSContext*, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp).rval().setInt32(0);
    return true;
}

bool ZQXJSSystem::enumAccessPoints(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (JSObject* array = JS::NewArrayObject(cx, 0)) args.rval().setObject(*array);
    return true;
}

bool ZQXJSSystem::vibra(JSContext*, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp);
    return true;
}

// Takes a start index and a count, both 0 by default. Failures to allocate or store are reported
// here and the function still returns true, so the calling script goes on.
bool ZQXJSSystem::getContacts(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    JS::RootedObject result(cx, JS::NewArrayObject(cx, 0));
    if (!result) return zqxJSReportPending(cx), true;
    // Set before the address book is read, so the early return below answers with an empty array.
    args.rval().setObject(*result);
    // Kept in 64 bits because start + count can exceed an int, as 2147483647 + 1 does. A negative
    // start becomes 0.
    const int64_t start = std::max(0, zqxJSArgIntOr(cx, args, 0, 0));
    const int64_t count = zqxJSArgIntOr(cx, args, 1, 0);
    std::vector<PlatformContact> people;
    // The count is tested first, so asking for nothing never reads the address book.
    if (count <= 0 || PlatformContacts::ReadAll(people) != 0) return true;
    // With 5 people, start 3 and count 10, end is 5 and contacts 3 and 4 land at 0 and 1. A start
    // past the last person skips the loop.
    const int64_t end = std::min(static_cast<int64_t>(people.size()), start + count);
    for (int64_t i = start; i < end; ++i) {
        JS::RootedObject entry(cx, ContactObject(cx, people[static_cast<size_t>(i)]));
        // An empty object stands in for a contact that could not be built, so later ones keep
        // their positions.
        if (!entry) entry = JS_NewPlainObject(cx);
        if (!entry || !JS_DefineElement(cx, result, static_cast<uint32_t>(i - start), entry, JSPROP_ENUMERATE))
            return zqxJSReportPending(cx), true;
    }
    return true;
}

bool ZQXJSSystem::createDataChannel(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // A refusal returns before any channel object is created.
    if (ZQXJSEnding::Refused("System.createDataChannel")) return true;
    if (JSObject* obj = ZQXJSDataChannel::NewObject(cx)) args.rval().setObject(*obj);
    return true;
}
