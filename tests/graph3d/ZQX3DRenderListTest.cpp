// The render list: farthest first, queue order among equal depths, the
// pool's growth and the depth limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ZQX3DLayerHost.h"
#include "ZQX3DRenderList.h"
#include "ZQXGL.h"
#include "ZQXLogCapture.h"

namespace {

// A camera at the origin looking down -z, moved back by iBack along z.
class Layer : public ZQX3DLayerHost {
public:
    int iBack = 0;
    void Space2View(ZQXFXVECTOR& v) override { v.z -= iBack; }
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return 0; }
    int SetLightOn(int) override { return 0; }
};

struct Drawn {
    std::vector<std::string> names;
    std::vector<int> depths;
};
Drawn* gDrawn = nullptr;

void Draw(ZQXFXVECTOR& viewPos, void* user, void* extra) {
    EXPECT_EQ(extra, nullptr);
    gDrawn->names.push_back(static_cast<const char*>(user));
    gDrawn->depths.push_back(-viewPos.z);
}

class RenderListTest : public testing::Test {
protected:
    Layer layer;
    ZQX3DRenderList list{&layer};
    Drawn drawn;
    const int kNear = -(8 << 16);

    void SetUp() override { gDrawn = &drawn; }
    void TearDown() override { gDrawn = nullptr; }

    void Add(const char* name, int depth, int nearLimit) {
        ZQXFXVECTOR pos = {1, 2, -depth};
        list.AddNode(pos, Draw, const_cast<char*>(name), 0, nearLimit);
    }
    void Add(const char* name, int depth) { Add(name, depth, kNear); }
    std::string Order() {
        std::string out;
        for (const std::string& n : drawn.names)
            out += (out.empty() ? "" : ",") + n;
        return out;
    }
};

TEST_F(RenderListTest, DrawsFarthestFirst) {
    list.SetupBuffer(10);
    Add("10", 10 << 16);
    Add("30", 30 << 16);
    Add("20", 20 << 16);
    ZQXGLRecorder rec;
    list.RenderNodes();
    EXPECT_EQ(Order(), "30,20,10");
    EXPECT_EQ(rec.Text(), "glMatrixMode(" + std::to_string(GL_MODELVIEW) + ")\n");
    EXPECT_EQ(list.lpRoot, nullptr);
}

TEST_F(RenderListTest, EqualDepthsKeepQueueOrder) {
    list.SetupBuffer(10);
    const char* names[] = {"a", "b", "c", "d", "e"};
    const int depths[] = {5, 5, 9, 5, 9};
    for (int i = 0; i < 5; ++i)
        Add(names[i], depths[i] << 16);
    list.RenderNodes();
    EXPECT_EQ(Order(), "c,e,a,b,d");
}

TEST_F(RenderListTest, PositionsAreMappedToViewSpaceByTheLayer) {
    list.SetupBuffer(4);
    layer.iBack = 3 << 16;
    Add("moved", 1 << 16);
    list.RenderNodes();
    ASSERT_EQ(drawn.depths.size(), 1u);
    EXPECT_EQ(drawn.depths[0], 4 << 16);
}

// A frame that queues more draws than the pool holds draws them all, in
// order: the pool grows, and the log says so once.
TEST_F(RenderListTest, AFullPoolGrowsAndSaysSoOnce) {
    LogCapture log;
    list.SetupBuffer(2);
    const char* names[] = {"1", "2", "3", "4", "5"};
    for (int i = 0; i < 5; ++i)
        Add(names[i], (i + 1) << 16);
    list.RenderNodes();
    EXPECT_EQ(Order(), "5,4,3,2,1");
    EXPECT_EQ(list.iNodeNum, 8);
    EXPECT_EQ(log.Count("render list: a frame queued more than 2 blended draws; the list grew to 4"), 1u);
    drawn.names.clear();
    for (int frame = 0; frame < 2; ++frame)
        for (int i = 0; i < 5; ++i)
            Add(names[i], (5 - i) << 16);
    list.RenderNodes();
    EXPECT_EQ(Order(), "1,1,2,2,3,3,4,4,5,5");
    EXPECT_EQ(log.Count("render list"), 1u);
}

// Past its growth limit the list drops draws, and says so once.
TEST_F(RenderListTest, AListAtItsLimitDropsDrawsAndSaysSoOnce) {
    LogCapture log;
    list.SetupBuffer(ZQX3DRenderList::kMaxNodes / 2 + 1);
    uint32_t seed = 12345;
    for (int i = 0; i < ZQX3DRenderList::kMaxNodes + 10; ++i) {
        seed = seed * 1103515245u + 12345u;
        Add("d", int(seed >> 12)); // scattered depths keep the tree shallow
    }
    list.RenderNodes();
    EXPECT_EQ(drawn.names.size(), size_t(ZQX3DRenderList::kMaxNodes));
    EXPECT_EQ(list.iNodeNum, ZQX3DRenderList::kMaxNodes);
    EXPECT_EQ(log.Count("the list grew to 65536"), 1u);
    EXPECT_EQ(log.Count("render list: no free entry of 65536; blended draws beyond them are not drawn"), 1u);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(RenderListTest, DepthLimits) {
    list.SetupBuffer(10);
    Add("far-edge", 0x960000);           // exactly 150.0: dropped
    Add("far-inside", 0x95FFFF);         // kept
    Add("near-edge", -(8 << 16));        // exactly the near limit: dropped
    Add("near-inside", -(79 << 16) / 10); // -7.9: kept
    Add("beyond", 0x7FFFFFFF);
    Add("behind", -0x7FFFFFFF - 1 + 1);
    Add("camera-near", 0, -(3 << 15));   // another caller's limit
    Add("too-near", -(2 << 16), -(3 << 15));
    list.RenderNodes();
    EXPECT_EQ(Order(), "far-inside,camera-near,near-inside");
}

TEST_F(RenderListTest, WithoutPoolNothingIsQueued) {
    LogCapture log;
    Add("x", 1 << 16);
    list.SetupBuffer(0);
    Add("y", 1 << 16);
    list.SetupBuffer(-4);
    Add("z", 1 << 16);
    list.RenderNodes();
    EXPECT_EQ(Order(), "");
    EXPECT_EQ(list.iNodeNum, 0);
    EXPECT_EQ(log.Count("render list: no free entry of 0"), 1u);
}

TEST_F(RenderListTest, SetupBufferEmptiesTheQueue) {
    list.SetupBuffer(3);
    Add("old", 1 << 16);
    list.SetupBuffer(3);
    Add("a", 1 << 16);
    Add("b", 2 << 16);
    Add("c", 3 << 16);
    list.RenderNodes();
    EXPECT_EQ(Order(), "c,b,a");
}

// A deep, one-sided tree (every draw nearer than the last) is walked
// without recursion.
TEST_F(RenderListTest, ALongSortedQueueDrawsInOrder) {
    const int n = 20000;
    list.SetupBuffer(n);
    for (int i = 0; i < n; ++i)
        Add("d", (i + 1) * 64);
    list.RenderNodes();
    ASSERT_EQ(drawn.depths.size(), size_t(n));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(drawn.depths[size_t(i)], (n - i) * 64);
}

// Many draws over few depths, in front of and behind the camera's plane:
// farthest first and queue order among equal depths, frame after frame
// (the second frame reuses the entries the first gave back).
TEST_F(RenderListTest, ManyDrawsWithSharedDepthsKeepQueueOrderAmongEqualDepths) {
    list.SetupBuffer(50); // grows on the first frame
    static const char* const kNames[] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"};
    for (int frame = 0; frame < 2; ++frame) {
        drawn = Drawn();
        std::vector<std::pair<int, int>> queued; // depth, index in queue
        uint32_t seed = 99u + uint32_t(frame);
        for (int i = 0; i < 300; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int depth = (int(seed >> 16) % 7 - 2) * 65536 + int(seed >> 28); // -2.0 .. 4.0, few distinct
            Add(kNames[i % 10], depth);
            queued.emplace_back(depth, i);
        }
        std::stable_sort(queued.begin(), queued.end(),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first > b.first; });
        list.RenderNodes();
        ASSERT_EQ(drawn.names.size(), queued.size());
        for (size_t k = 0; k < queued.size(); ++k) {
            ASSERT_EQ(drawn.depths[k], queued[k].first) << "frame " << frame << ", draw " << k;
            ASSERT_EQ(drawn.names[k], kNames[queued[k].second % 10]) << "frame " << frame << ", draw " << k;
        }
    }
}

void Requeue(ZQXFXVECTOR& viewPos, void* user, void* extra);
ZQX3DRenderList* gList = nullptr;

void Requeue(ZQXFXVECTOR& viewPos, void* user, void* extra) {
    Draw(viewPos, user, extra);
    ZQXFXVECTOR pos = {0, 0, viewPos.z - 65536};
    gList->AddNode(pos, Draw, const_cast<char*>("again"), 0, -(8 << 16));
}

TEST_F(RenderListTest, DrawsQueuedWhileRenderingWaitForTheNextRender) {
    gList = &list;
    list.SetupBuffer(4);
    ZQXFXVECTOR pos = {0, 0, -(2 << 16)};
    list.AddNode(pos, Requeue, const_cast<char*>("first"), 0, kNear);
    Add("second", 1 << 16);
    list.RenderNodes();
    EXPECT_EQ(Order(), "first,second");
    drawn.names.clear();
    list.RenderNodes();
    EXPECT_EQ(Order(), "again");
    gList = nullptr;
}

} // namespace
