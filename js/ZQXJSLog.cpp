#include "ZQXDebug.h"
#include "ZQXJSBinding.h"

// Script errors, warnings and DBOut lines go to channel 6. The text is an
// argument, never the format: a "%" in a message prints as itself.
void zqxJSLogLine(const ZQXString& text) { ZQXDebug::DPF(6, ZQX_T("%s"), text); }
