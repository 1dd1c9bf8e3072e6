#pragma once
// One row of a script table: a name for the test, script text and the
// literal text of its result.
#include <string>

#include <gtest/gtest.h>

struct ScriptCase {
    const char* name;
    const char* script;
    const char* result;
};

inline std::string ScriptCaseName(const ::testing::TestParamInfo<ScriptCase>& i) {
    return i.param.name;
}
