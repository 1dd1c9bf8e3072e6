// Precompiled into every test program: GoogleTest and, where the program's
// libraries bring its include folder, SpiderMonkey's jsapi.h. Together they
// are most of what a test file costs to parse.
#include <gtest/gtest.h>
#if __has_include(<jsapi.h>)
#include <jsapi.h>
#endif
