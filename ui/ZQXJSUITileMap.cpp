#include "ZQXJSUITileMap.h"

#include "ZQXJSConvert.h"
#include "ZQXJSUIDiv.h"
#include "ZQXJSUIItem.h"
#include "ZQXUITileMap.h"
#include "ZQXUITileMapLayer.h"

const JSClass ZQXJSUITileMap::kClass = ZQXJS_CLASS("ZQXJSUITileMap");

// Tile-map methods never end the script: on anything but a live tile map,
// or with arguments they cannot use, they do nothing.
ZQXJS_TRAITS(ZQXUITileMap, ZQXJSDerivedTraits<ZQXUITileMap, ZQXUIItem, ZQXJSFreed::kNothing>);

namespace {

typedef ZQXUITileMap Map;
typedef ZQXUITileMapLayer Layer;

// The layer named by argument i (layer 0 when there are no more
// arguments); null for an index outside 0..4 (negative ones included) or
// an absent layer.
Layer* LayerArg(JSContext* cx, const JS::CallArgs& args, unsigned i, Map* map) {
    const unsigned index = args.length() > i ? static_cast<unsigned>(zqxJSArgInt(cx, args, i)) : 0u;
    return index < unsigned(Map::kLayers) ? map->Layer(int(index)) : nullptr;
}

ZQXJS_METHOD(Map, getMapDefURL) {
    Layer* layer = LayerArg(cx, args, 0, self);
    if (layer && layer->sDefURL.Len())
        zqxJSPutText(cx, args, layer->sDefURL);
    else
        args.rval().setNull();
}

// The definition is read from the page's description only.
ZQXJS_METHOD(Map, setMapDefURL) {}

template <int32_t Layer::*field> bool GetSize(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Map>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Map* map) {
        Layer* layer = LayerArg(cx, args, 0, map);
        args.rval().setInt32(layer ? layer->*field : 0);
    });
}

// Cells: (x, y[, layer]) to read, (x, y, value[, layer]) to write.
template <int (Layer::*get)(int, int)> bool GetCell(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Map>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Map* map) {
        if (args.length() != 2 && args.length() != 3) return;
        Layer* layer = LayerArg(cx, args, 2, map);
        const int x = zqxJSArgInt(cx, args, 0), y = zqxJSArgInt(cx, args, 1);
        args.rval().setInt32(layer ? (layer->*get)(x, y) : 0);
    });
}

template <void (Layer::*set)(int, int, int)> bool SetCell(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Map>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Map* map) {
        if (args.length() < 3) return;
        Layer* layer = LayerArg(cx, args, 3, map);
        if (!layer) return;
        const int x = zqxJSArgInt(cx, args, 0), y = zqxJSArgInt(cx, args, 1), v = zqxJSArgInt(cx, args, 2);
        (layer->*set)(x, y, v);
    });
}

// The map's own values take exactly one argument to set and read back only
// when given one.
template <int32_t Map::*field> bool GetOne(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Map>(cx, argc, vp, [](JSContext*, const JS::CallArgs& args, Map* map) {
        if (args.length() == 1) args.rval().setInt32(map->*field);
    });
}

template <int32_t Map::*field> bool SetOne(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Map>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Map* map) {
        if (args.length() == 1) map->*field = zqxJSArgInt(cx, args, 0);
    });
}

const JSFunctionSpec kMapFS[] = {
    ZQXJS_FN("getMapDefURL", getMapDefURL),
    ZQXJS_FN("setMapDefURL", setMapDefURL),
    ZQXJS_FN("getCellW", GetSize<&Layer::iCellW>),
    ZQXJS_FN("getCellH", GetSize<&Layer::iCellH>),
    ZQXJS_FN("getMapW", GetSize<&Layer::iMapW>),
    ZQXJS_FN("getMapH", GetSize<&Layer::iMapH>),
    ZQXJS_FN("getCellImg", GetCell<&Layer::GetCellValue>),
    ZQXJS_FN("setCellImg", SetCell<&Layer::SetCellValue>),
    ZQXJS_FN("getCellColide", GetCell<&Layer::GetCellColide>),
    ZQXJS_FN("setCellColide", SetCell<&Layer::SetCellColide>),
    ZQXJS_FN("getCellExtra", GetCell<&Layer::GetCellExtra>),
    ZQXJS_FN("setCellExtra", SetCell<&Layer::SetCellExtra>),
    ZQXJS_FN("getAniSkip", GetOne<&Map::iAniSkip>),
    ZQXJS_FN("setAniSkip", SetOne<&Map::iAniSkip>),
    ZQXJS_FN("getColideBase", GetOne<&Map::iColideBase>),
    ZQXJS_FN("setColideBase", SetOne<&Map::iColideBase>),
    ZQXJS_FN("isUseCache", GetOne<&Map::iUseCache>),
    ZQXJS_FN("setUseCache", SetOne<&Map::iUseCache>),
    JS_FS_END,
};

} // namespace

int ZQXJSUITileMap::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIDiv::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kMapFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXJSUITileMap, kClass, ZQXJSUIItem::RegisterClass(&kClass))

JSObject* ZQXJSUITileMap::Create(JSContext* cx, ZQXUITileMap* map) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, map);
}

ZQXJS_BOUND_CLASS_OF(ZQXJSUITileMap, ZQXUITileMap, ZQXJSUITileMap::kClass);
