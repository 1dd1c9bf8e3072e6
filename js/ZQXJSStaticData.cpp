/*
 * Starts the script library once per process, shuts it down at exit, and keeps a table of heap
 * blocks by slot. SetStaticData stores a copy and GetStaticData lends the table's own block.
 * Without a table, sets do nothing and gets return null.
 */
#include "ZQXJSStaticData.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <js/Initialization.h>

#include "ZQXJSWatchdog.h"

static void* gTable = nullptr;

static void ShutDownScriptLibrary() {
    // Must precede JS_ShutDown: it waits for an interrupt request in progress and turns later ones
    // away, so no watch thread enters the library as it goes.
    ZQXJSWatchdog::EndLibrary(); // contexts left alive are not touched again
    JS_ShutDown();
}

int zqxJSProcessInit() {
    static int result = -1;
    static std::once_flag once;
    std::call_once(once, [] {
        if (JS_Init()) {
            result = 0;
            std::atexit(ShutDownScriptLibrary);
        }
    });
    return result;
}

void* GetTls() {
    return gTable;
}
void SetTls(void* table) {
    gTable = table;
}

void JS_InitStaticData() {
    zqxJSProcessInit();
    // SpiderMonkey 102 keeps no records in this table, so no module fills a
    // slot; the slots start empty and destruction frees only what was set.
    void** table = static_cast<void**>(std::calloc(ZQXJS_STATIC_SLOTS, sizeof(void*)));
    SetTls(table);
}

void SetStaticData(int slot, const void* initial, int size) {
    void** table = static_cast<void**>(GetTls());
    if (!table || slot < 0 || slot >= ZQXJS_STATIC_SLOTS || size < 0) return;
    void* block = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    if (!block) return;
    if (size > 0) std::memcpy(block, initial, static_cast<size_t>(size));
    // Freed only after the copy, so initial may point into the old block and a failed allocation
    // keeps the old value. Pointers lent earlier for this slot end here.
    std::free(table[slot]);
    table[slot] = block;
}

void* GetStaticData(int slot) {
    void** table = static_cast<void**>(GetTls());
    if (!table || slot < 0 || slot >= ZQXJS_STATIC_SLOTS) return nullptr;
    return table[slot];
}

void JS_DestoryStaticData() {
    void** table = static_cast<void**>(GetTls());
    SetTls(nullptr);
    if (!table) return;
    for (int i = 0; i < ZQXJS_STATIC_SLOTS; ++i)
        std::free(table[i]);
    std::free(table);
}
