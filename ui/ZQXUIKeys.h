#pragma once
// The own keys of a UI description with their values, each read once: the
// passes of an item's attributes, the keys they leave to the item's script
// object, its type, "onLoad" and the items a division builds all come from
// here, so a getter on a description runs once per key.
#include <jsapi.h>
#include <js/GCVector.h>

#include <vector>

#include "ZQXJSHelper.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIValue.h"

class ZQXUIKeys {
public:
    explicit ZQXUIKeys(JSContext* cx);
    ZQXUIKeys(const ZQXUIKeys&) = delete;
    ZQXUIKeys& operator=(const ZQXUIKeys&) = delete;

    // Reads obj's keys and their values as property reads find them (own or
    // inherited, enumerable or not): false when the keys could not be read.
    // A read that was stopped (zqxJSReadStopped) keeps the keys read so far.
    bool Read(JS::HandleObject obj);

    // The value of the key spelled name, undefined when there is none.
    JS::Value Get(const char* name) const;
    // Gives the key spelled name the value v, as the description had it.
    void Put(const char* name, JS::HandleValue v);

    // Offers each key, lower-cased, to apply(key, value, pass) for pass 0 to
    // passes - 1 until apply takes it (answers true). Symbols count as taken:
    // they are no attributes. A stopped read (zqxJSReadStopped) offers no
    // more: converters call script (valueOf, toString).
    template <class F> void Apply(int passes, F apply) {
        const size_t n = iIds.length();
        iTaken.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            if (!iIds[i].isString() && !iIds[i].isInt()) iTaken[i] = 1;
        // A value that cannot serve names its key, on the line showing its
        // text where the key stands on several: the texts short enough to
        // show, read once.
        std::vector<ZQXString> shown(n);
        for (size_t i = 0; i < n; ++i)
            if (!iTaken[i] && iValues[i].isString() && JS::GetStringLength(iValues[i].toString()) <= kZQXJSShownUnits)
                shown[i] = zqxUIText(cx, iValues[i]);
        JS::RootedValue v(cx);
        for (int pass = 0; pass < passes; ++pass)
            for (size_t i = 0; i < n; ++i) {
                if (iTaken[i]) continue;
                if (zqxJSReadStopped(cx)) return;
                v = iValues[i];
                ZQXScriptPlace::KeyScope key(iKeys[i]);
                ZQXScriptPlace::ValueScope value(shown[i]);
                if (apply(iKeys[i], v, pass)) iTaken[i] = 1;
            }
    }

    // Sets the keys the last Apply left on target.
    void CopyUntaken(JS::HandleObject target);

private:
    JSContext* cx;
    JS::Rooted<JS::IdVector> iIds;
    JS::RootedValueVector iValues;
    std::vector<ZQXString> iKeys; // lower-cased
    std::vector<char> iTaken;
};
