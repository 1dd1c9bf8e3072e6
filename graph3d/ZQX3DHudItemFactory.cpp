/*
 * Builds HUD items from script description objects. The type string is lower-cased and looked up
 * in a table of creators, and the item made then takes its settings from the same description.
 * Whatever the item leaves in the description is copied onto its script object, so the description
 * is used up along the way.
 */
#include "ZQX3DHud3x3Item.h"
#include "ZQX3DHudCDIcon.h"
#include "ZQX3DHudFliper.h"
#include "ZQX3DHudIconItem.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DHudKeyItem.h"
#include "ZQX3DHudMap.h"
#include "ZQX3DHudMapMark.h"
#include "ZQX3DHudListBox.h"
#include "ZQX3DHudMenuDock.h"
#include "ZQX3DHudShapeItem.h"
#include "ZQX3DHudTextScores.h"
#include "ZQX3DHudTimeText.h"
#include "ZQX3DHudValueBar.h"
#include "ZQX3DHudValueText.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"

// The HUD factory: a description's "type" picks the item class.

namespace {

// Lambdas without captures convert to plain function pointers, so a row needs no state of its own.
struct HudType {
    const char* name; // lower case
    ZQX3DHudItem* (*create)(ZQXUI3DLayer* layer);
};

// The kinds built so far; every other type makes nothing.
const HudType kTypes[] = {
    {"shape", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudShapeItem::Create(layer); }},
    {"icon", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudIconItem::Create(layer); }},
    {"key", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudKeyItem::Create(layer); }},
    {"fliper", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudFliper::Create(layer); }},
    {"map", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudMap::Create(layer); }},
    {"map_mark", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudMapMark::Create(layer); }},
    {"div3x3", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHud3x3Item::Create(layer); }},
    ZQX_HUD_TEXT_SCORE_TYPES
    // Game-value displays and the clock.
    {"cdicon", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudCDIcon::Create(layer); }},
    {"bar", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudValueBar::Create(layer); }},
    {"num", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudValueText::Create(layer); }},
    {"time", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudTimeText::Create(layer); }},
    {"listbox", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudListBox::Create(layer); }},
    {"menu_dock", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudMenuDock::Create(layer); }},
};

} // namespace

// The caller's description is changed here, even when no item results.
ZQX3DHudItem* ZQX3DHudItem::MakeItem(ZQXUI3DLayer* layer, JSContext* cx, JS::HandleObject desc) {
    if (!layer || !cx || !desc) return nullptr;
    ZQXNesting::Read read; // the item's items are built in the same call
    // Styles go in before the type is read, so whatever they put into the description counts for
    // the lookup and for the item's settings.
    zqxApplyCSS(cx, desc);
    ZQXString type;
    zqxGetStringProperty(cx, desc, ZQXString("type"), type);
    type = type.ToLowerCase();
    // The type must be gone before the own-keys test below, or it would count as a leftover and be
    // merged onto the script object.
    if (!JS_DeleteProperty(cx, desc, "type")) zqxJSReportPending(cx);
    ZQX3DHudItem* item = nullptr;
    for (const HudType& t : kTypes)
        if (type == ZQXString(t.name)) {
            item = t.create(layer);
            break;
        }
    if (!item) {
        // The caller gets null; the author gets the reason and the line.
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString(ZQX_T("unknown HUD item type \"")) + type + ZQX_T("\"; no item made"));
        return nullptr;
    }
    // An item may delete the keys it has read, as ZQX3DHudKeyItem does with "audio" and "key".
    // Only keys still present afterwards, such as an "onFadeDone" handler, make this function ask
    // for a script object.
    item->ApplyFrom(desc);
    if (zqx3DHasOwnKeys(cx, desc)) {
        JS::RootedObject obj(cx, item->GetJSObject(1));
        if (obj) zqxMergeProperty(cx, obj, desc);
    }
    return item;
}
