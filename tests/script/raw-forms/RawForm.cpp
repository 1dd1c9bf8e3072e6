// One way binding code might read a native raw, chosen by RAW_FORM; 0 is
// the holding reader, which must compile (so a failure of the others is
// theirs, not the file's). CMakeLists.txt beside this file compiles each.
#include "ZQXJSBinding.h"

class Foo {
    // A class's own lookup, private with its traits the only friend.
    template <class> friend struct ZQXJSTraits;
    static Foo* FooOf(JSObject* obj);
};
const JSClass kFooClass = ZQXJS_CLASS("Foo");
ZQXJS_TRAITS(Foo, ZQXJSOfTraits<Foo, &Foo::FooOf, ZQXJS_NO_HOLD(Foo, "a test class that nothing ever frees")>);
ZQXJS_DEFINE_OF(Foo, FooOf, kFooClass)

Foo* Read(JSContext* cx, const JS::CallArgs& args, JSObject* obj) {
    (void)cx;
    (void)args;
    (void)obj;
#if RAW_FORM == 0
    return zqxJSNativeOf<Foo>(obj).get();
#elif RAW_FORM == 1
    return static_cast<Foo*>(zqxJSGetNative(obj, kFooClass));
#elif RAW_FORM == 2
    return zqxJSNative<Foo>(obj, kFooClass);
#elif RAW_FORM == 3
    return zqxJSThis<Foo>(cx, args, kFooClass);
#elif RAW_FORM == 4
    return ZQXJSRawNative::Of<Foo>(obj, kFooClass);
#elif RAW_FORM == 5
    return ZQXJSLookup<Foo>::Of<Foo>(obj, kFooClass);
#elif RAW_FORM == 6
    return Foo::FooOf(obj);
#elif RAW_FORM == 7
    return ZQXJSTraits<Foo>::From(*obj);
#elif RAW_FORM == 8
    return ZQXJSTraitsFrom::From<Foo>(*obj);
#elif RAW_FORM == 9
    return ZQXJSTraitsFrom::This<Foo>(args);
#endif
}
