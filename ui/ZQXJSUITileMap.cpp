#include "ZQXJSUITileMap.h"

#include "ZQXJSUIDiv.h"
#include "ZQXJSUIItemNative.h"
#include "ZQXUITileMap.h"
#include "ZQXUITileMapLayer.h"
#include "ZQXUIValue.h"

const JSClass ZQXJSUITileMap::kClass = ZQXJS_CLASS("ZQXJSUITileMap");

namespace {

typedef bool (*MapBody)(JSContext* cx, JS::CallArgs& args, ZQXUITileMap* map);

template <MapBody body> bool MapItemBody(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    auto* map = dynamic_cast<ZQXUITileMap*>(item);
    return map ? body(cx, args, map) : true;
}

int IntArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    int n = 0;
    if (!zqxUIInt(cx, args[i], n)) n = 0;
    return n;
}

// The layer named by argument i (layer 0 when there are no more
// arguments); null for an index outside 0..4 (negative ones included) or
// an absent layer.
ZQXUITileMapLayer* LayerArg(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXUITileMap* map) {
    const unsigned index = args.length() > i ? static_cast<unsigned>(IntArg(cx, args, i)) : 0u;
    return index < unsigned(ZQXUITileMap::kLayers) ? map->Layer(int(index)) : nullptr;
}

bool getMapDefURLBody(JSContext* cx, JS::CallArgs& args, ZQXUITileMap* map) {
    ZQXUITileMapLayer* layer = LayerArg(cx, args, 0, map);
    if (!layer || !layer->sDefURL.Len()) {
        args.rval().setNull();
        return true;
    }
    return zqxSetTextResult(cx, args, layer->sDefURL);
}

bool setMapDefURLBody(JSContext*, JS::CallArgs&, ZQXUITileMap*) {
    return true;
}

template <int32_t ZQXUITileMapLayer::*field>
bool SizeBody(JSContext* cx, JS::CallArgs& args, ZQXUITileMap* map) {
    ZQXUITileMapLayer* layer = LayerArg(cx, args, 0, map);
    args.rval().setInt32(layer ? layer->*field : 0);
    return true;
}

typedef int (ZQXUITileMapLayer::*CellGet)(int, int);
typedef void (ZQXUITileMapLayer::*CellSet)(int, int, int);

template <CellGet get> bool GetCellBody(JSContext* cx, JS::CallArgs& args, ZQXUITileMap* map) {
    if (args.length() != 2 && args.length() != 3) return true;
    ZQXUITileMapLayer* layer = LayerArg(cx, args, 2, map);
    const int x = IntArg(cx, args, 0), y = IntArg(cx, args, 1);
    args.rval().setInt32(layer ? (layer->*get)(x, y) : 0);
    return true;
}

template <CellSet set> bool SetCellBody(JSContext* cx, JS::CallArgs& args, ZQXUITileMap* map) {
    if (args.length() < 3) return true;
    ZQXUITileMapLayer* layer = LayerArg(cx, args, 3, map);
    if (!layer) return true;
    const int x = IntArg(cx, args, 0), y = IntArg(cx, args, 1), v = IntArg(cx, args, 2);
    (layer->*set)(x, y, v);
    return true;
}

template <int32_t ZQXUITileMap::*field> bool GetOneBody(JSContext*, JS::CallArgs& args, ZQXUITileMap* map) {
    if (args.length() == 1) args.rval().setInt32(map->*field);
    return true;
}

template <int32_t ZQXUITileMap::*field> bool SetOneBody(JSContext* cx, JS::CallArgs& args, ZQXUITileMap* map) {
    if (args.length() == 1) map->*field = IntArg(cx, args, 0);
    return true;
}

#define ZQX_MAP_METHODS(X)                                                                                   \
    X(getMapDefURL, getMapDefURLBody) X(setMapDefURL, setMapDefURLBody)                                      \
    X(getCellW, SizeBody<&ZQXUITileMapLayer::iCellW>) X(getCellH, SizeBody<&ZQXUITileMapLayer::iCellH>)      \
    X(getMapW, SizeBody<&ZQXUITileMapLayer::iMapW>) X(getMapH, SizeBody<&ZQXUITileMapLayer::iMapH>)          \
    X(getCellImg, GetCellBody<&ZQXUITileMapLayer::GetCellValue>)                                             \
    X(setCellImg, SetCellBody<&ZQXUITileMapLayer::SetCellValue>)                                             \
    X(getCellColide, GetCellBody<&ZQXUITileMapLayer::GetCellColide>)                                         \
    X(setCellColide, SetCellBody<&ZQXUITileMapLayer::SetCellColide>)                                         \
    X(getCellExtra, GetCellBody<&ZQXUITileMapLayer::GetCellExtra>)                                           \
    X(setCellExtra, SetCellBody<&ZQXUITileMapLayer::SetCellExtra>)                                           \
    X(getAniSkip, GetOneBody<&ZQXUITileMap::iAniSkip>) X(setAniSkip, SetOneBody<&ZQXUITileMap::iAniSkip>)    \
    X(getColideBase, GetOneBody<&ZQXUITileMap::iColideBase>)                                                 \
    X(setColideBase, SetOneBody<&ZQXUITileMap::iColideBase>)                                                 \
    X(isUseCache, GetOneBody<&ZQXUITileMap::iUseCache>) X(setUseCache, SetOneBody<&ZQXUITileMap::iUseCache>)

#define ZQX_MAP_NATIVE(name, ...) ZQX_ITEM_NATIVE(name, MapItemBody<__VA_ARGS__>, false)
ZQX_MAP_METHODS(ZQX_MAP_NATIVE)
#undef ZQX_MAP_NATIVE

} // namespace

int ZQXJSUITileMap::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIDiv::SetupDynaPSandFS(instance, statics);
    static const JSFunctionSpec kFS[] = {
#define ZQX_MAP_FS(name, ...) JS_FN(#name, name, 0, 0),
        ZQX_MAP_METHODS(ZQX_MAP_FS)
#undef ZQX_MAP_FS
            JS_FS_END,
    };
    return instance.AddFS(kFS);
}

JSObject* ZQXJSUITileMap::InitClass(JSContext* cx, JS::HandleObject global) {
    ZQXJSUIItem::RegisterClass(&kClass);
    return zqxJSInitDynaClass<ZQXJSUITileMap>(cx, global, kClass);
}

JSObject* ZQXJSUITileMap::Create(JSContext* cx, ZQXUITileMap* map) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, map);
}
