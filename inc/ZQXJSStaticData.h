#pragma once

// The script library's process-wide state.
//
// SpiderMonkey keeps its own statics and must be initialised once per
// process (zqxJSProcessInit: JS_Init on first call, JS_ShutDown at process
// exit). The engine's static-data table keeps a lifecycle of its own on top:
// the application builds it before the first runtime and destroys it after
// the last, and modules reach their records through GetStaticData.

enum { ZQXJS_STATIC_SLOTS = 72 };

// JS_Init once for the process; later calls return at once. 0, or -1 when
// the library cannot be initialised.
int zqxJSProcessInit();

// The table pointer (a single process-wide value despite the names).
void* GetTls();
void SetTls(void* table);

// Builds the table (and initialises the script library for the process).
void JS_InitStaticData();
// Stores a heap copy of size bytes of initial in the slot; needs a table.
void SetStaticData(int slot, const void* initial, int size);
// The slot's block, or null when there is no table (or the slot is outside
// the table).
void* GetStaticData(int slot);
// Clears the pointer, then frees every slot's block and the table. A second
// call does nothing.
void JS_DestoryStaticData();
