// The one mechanism the description readers share: a read counts the items
// it builds up to the bound, reads begun inside it count with it, a stopped
// read builds nothing more, and a read says once that it was cut, for
// depth and for its count.
#include <gtest/gtest.h>

#include "ZQXLogCapture.h"
#include "ZQXNesting.h"

namespace {

const char* const kManyLine = "items: more than 65536 items in one call: the rest are dropped";

TEST(ZQXNestingRead, NestedReadsShareOneCountAndOneLine) {
    LogCapture log;
    {
        ZQXNesting::Read outer;
        for (int i = 0; i < ZQXNesting::kMostItems - 1; ++i)
            ASSERT_TRUE(ZQXNesting::Take("items"));
        {
            ZQXNesting::Read inner; // a getter calling a reader again
            EXPECT_TRUE(ZQXNesting::Take("items"));
            EXPECT_FALSE(ZQXNesting::Take("items"));
        }
        EXPECT_FALSE(ZQXNesting::Take("items"));
        EXPECT_FALSE(ZQXNesting::Take("subunits"));
    }
    EXPECT_EQ(1u, log.Count("more than 65536 items in one call")) << log.Joined();
    EXPECT_EQ(1u, log.Count(kManyLine)) << log.Joined();
    // The next call starts afresh and says so again when it is cut.
    {
        ZQXNesting::Read next;
        EXPECT_TRUE(ZQXNesting::Take("items"));
    }
    // Outside a read nothing is counted.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ZQXNesting::Take("items"));
}

// Refusals for depth in one read: one line (the UI reader's own line
// included); outside a read each is the caller's to log.
TEST(ZQXNestingRead, RefusalsForDepthAreToldOncePerRead) {
    LogCapture log;
    {
        ZQXNesting::Read read;
        EXPECT_TRUE(ZQXNesting::FirstTooDeep());
        EXPECT_FALSE(ZQXNesting::FirstTooDeep());
        ZQXNesting::LogTooDeep("items");
    }
    EXPECT_EQ(0u, log.Count("nested deeper")) << log.Joined();
    {
        ZQXNesting::Read read;
        for (int i = 0; i < 3; ++i)
            ZQXNesting::LogTooDeep("line_items");
        EXPECT_FALSE(ZQXNesting::FirstTooDeep());
    }
    EXPECT_EQ(1u, log.Count("line_items: nested deeper than 128 levels")) << log.Joined();
    EXPECT_TRUE(ZQXNesting::FirstTooDeep());
    EXPECT_TRUE(ZQXNesting::FirstTooDeep());
}

} // namespace
