#include <gtest/gtest.h>

#include <cstring>

#include "ZQXJSStaticData.h"

namespace {

TEST(ScriptStaticData, Lifecycle) {
    EXPECT_EQ(nullptr, GetStaticData(0));
    JS_InitStaticData();
    ASSERT_NE(nullptr, GetTls());
    const char image[] = "initial";
    SetStaticData(12, image, sizeof image);
    char* block = static_cast<char*>(GetStaticData(12));
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ("initial", block);
    block[0] = 'X';   // a run changes its record
    EXPECT_EQ(nullptr, GetStaticData(-1));
    EXPECT_EQ(nullptr, GetStaticData(ZQXJS_STATIC_SLOTS));
    JS_DestoryStaticData();
    EXPECT_EQ(nullptr, GetTls());
    EXPECT_EQ(nullptr, GetStaticData(12));
    JS_DestoryStaticData();   // a second destroy does nothing
    EXPECT_EQ(nullptr, GetTls());
    // Without a table, setting a slot does nothing.
    SetStaticData(12, image, sizeof image);
    EXPECT_EQ(nullptr, GetStaticData(12));

    // A new table starts from the initial image again.
    JS_InitStaticData();
    SetStaticData(12, image, sizeof image);
    EXPECT_STREQ("initial", static_cast<char*>(GetStaticData(12)));
    JS_DestoryStaticData();
}

TEST(ScriptStaticData, ProcessInitIsOnce) {
    EXPECT_EQ(0, zqxJSProcessInit());
    EXPECT_EQ(0, zqxJSProcessInit());
}

} // namespace
