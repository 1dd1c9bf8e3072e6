#pragma once
#include <jsapi.h>

#include "ZQXJSBinding.h"

class ZQXEngine;
class ZQXSystem;

// The script objects "System" (also the global "Security") and "AdSystem".
// "System" carries the engine's system service in its native slot; its
// functions act on the service of the object they are called on, so they
// work through "System" and "Security" alike and do nothing when called on
// an object of another class.
class ZQXJSSystem {
public:
    static const JSClass kSystemClass;
    static const JSClass kAdSystemClass;

    // Defines "System" (functions and constants), "Security" and "AdSystem"
    // on global. Returns the "System" object, or null when it could not be
    // made ("Security" is then not defined, "AdSystem" still is).
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global, ZQXSystem* system);

    // Credentials.
    static bool loadDefaultUser(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool setDefaultUser(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getUserId(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool hasPassword(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool genLoginString(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool clearPassword(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool savePassword(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getPassword(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool setPassword(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool setPasswordS(JSContext* cx, unsigned argc, JS::Value* vp);
    // Engine, network and cache settings.
    static bool getProperty(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool setProxy(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool setAccessPoint(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool clearCookies(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool clearCache(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool optimizeCache(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool setAppCache(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool closeAppCache(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool clearAppCache(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool optimizeAppCache(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool setHTTPBatch(JSContext* cx, unsigned argc, JS::Value* vp);
    // UI, resources, fonts, downloads, clones.
    static bool snapShotItem(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool fadeImage(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool download(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getMirror(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool setMirror(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool cleanRes(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool lockRes(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool unlockRes(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool loadFont(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getFontName(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool cloneObject(JSContext* cx, unsigned argc, JS::Value* vp);
    // The platform group.
    static bool getTotalMemory(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getAvailMemory(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool enumAccessPoints(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool vibra(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getContacts(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool createDataChannel(JSContext* cx, unsigned argc, JS::Value* vp);
    // "AdSystem".
    static bool adInit(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool adShow(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool adHide(JSContext* cx, unsigned argc, JS::Value* vp);

    // 1 when an application-cache name is refused: it would name another
    // folder once joined into the cache paths.
    static int IsUnsafeCacheName(const unsigned short* name, int n);
};

// The user functions reach the service through `this` ("System" and
// "Security" alike). No hold: the engine owns the service for the runtime's
// whole life.
ZQXJS_TRAITS(ZQXSystem, ZQXJSSlotTraits<ZQXSystem, ZQXJSSystem::kSystemClass,
                                       ZQXJS_NO_HOLD(ZQXSystem, "the engine's service, which outlives the script runtime")>);

