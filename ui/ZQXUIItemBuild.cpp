#include "ZQXUIItemBuild.h"

#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXUIItem.h"
#include "ZQXUIKeys.h"

// One container whose items are being built: the item (held; null for the
// top), the list of its items and the next of them, and the description
// and onLoad it waits with until they are built.
struct ZQXUIItemBuild::Level {
    Level(JSContext* cx, ZQXRef<ZQXUIItem> made, JSObject* desc, JSObject* items, const JS::Value& load,
          int logEmpty)
        : item(std::move(made)), element(cx, desc), list(cx, items), onLoad(cx, load),
          logEmptyType(logEmpty) {}
    ZQXRef<ZQXUIItem> item;
    JS::PersistentRootedObject element;
    JS::PersistentRootedObject list;
    JS::PersistentRootedValue onLoad;
    uint32_t next = 0;
    int logEmptyType;
};

ZQXUIItemBuild::ZQXUIItemBuild(JSContext* context, ZQXUIItem* top, JS::HandleObject list, int logEmptyType)
    : cx(context), lpTop(top) {
    if (list)
        iLevels.push_back(std::make_unique<Level>(cx, ZQXRef<ZQXUIItem>(), nullptr, list,
                                                  JS::UndefinedValue(), logEmptyType));
}

ZQXUIItemBuild::~ZQXUIItemBuild() = default;

bool ZQXUIItemBuild::Run(const std::function<bool()>& enough) {
    while (!iLevels.empty()) {
        if (bStopped) return false;
        Level* at = iLevels.back().get();
        ZQXUIItem* father = at->item ? at->item.Get() : lpTop;
        bool entered = false, paused = false;
        JS::RootedObject list(cx, at->list);
        zqxJSEachElementFrom(cx, list, {"items", ZQXNesting::kMostItems}, at->next,
                             [&](uint32_t, JS::HandleValue v) {
                                 bool more = true;
                                 const Made made = Build(father, v, at->logEmptyType, more);
                                 if (!more) return false;
                                 if (made == kNone) return !bStopped;
                                 paused = bStopped || (enough && enough());
                                 entered = made == kEntered;
                                 return !paused && !entered;
                             });
        if (paused || bStopped) return false;
        if (!entered) Finish();
    }
    return !bStopped;
}

ZQXUIItemBuild::Made ZQXUIItemBuild::Build(ZQXUIItem* father, JS::HandleValue v, int logEmptyType,
                                           bool& more) {
    JS::RootedObject element(cx);
    ZQXUIKeys keys(cx);
    ZQXRef<ZQXUIItem> item =
        ZQXRef<ZQXUIItem>::Adopt(father->MakeChild(cx, v, &element, keys, logEmptyType, more));
    if (!item) return kNone;
    JS::RootedValue onLoad(cx, keys.Get("onLoad"));
    if (!item->BuildsItems()) {
        item->ApplyFrom(element, keys);
        CallOnLoad(item.Get(), onLoad);
        return kBuilt;
    }
    item->ApplyOwn(keys);
    JS::RootedObject list(cx);
    if (!item->ItemsOf(cx, keys, &list)) {
        item->ItemsBuilt(element);
        CallOnLoad(item.Get(), onLoad);
        return kBuilt;
    }
    // The item was appended within the tree's depth bound and counted by
    // the read: the stack is as deep as the tree nests (deeper only if a
    // script moves the containers begun between frames), never longer than
    // the read's count, and held on the heap.
    iLevels.push_back(std::make_unique<Level>(cx, std::move(item), element, list, onLoad, 0));
    return kEntered;
}

void ZQXUIItemBuild::Finish() {
    const std::unique_ptr<Level> done = std::move(iLevels.back());
    iLevels.pop_back();
    if (!done->item) return; // the top's completion is its caller's
    JS::RootedObject element(cx, done->element);
    done->item->ItemsBuilt(element);
    JS::RootedValue onLoad(cx, done->onLoad);
    if (!bStopped) CallOnLoad(done->item.Get(), onLoad);
}

void ZQXUIItemBuild::CallOnLoad(ZQXUIItem* item, JS::HandleValue onLoad) {
    if (!zqxJSIsHandler(onLoad) || zqxJSReadStopped(cx)) return;
    JS::RootedObject self(cx, item->GetJSObject(1));
    JS::RootedValue ignored(cx);
    zqxJSCall(cx, self, onLoad, JS::HandleValueArray::empty(), &ignored);
}
