#include "ZQXJSBinding.h"

// The engine's global object: the standard global hooks, with the engine in
// application slot 0 and the class-prototype table in slot 1 (both inside
// the slots SpiderMonkey leaves to the embedding).
static_assert(ZQXJS_GLOBAL_PROTOS_SLOT < JSCLASS_GLOBAL_APPLICATION_SLOTS,
              "the global's own slots must stay inside the application slots");

const JSClass zqxJSGlobalClass = {"Global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps,
                                  nullptr, nullptr, nullptr};
