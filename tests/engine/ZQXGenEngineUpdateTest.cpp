// The frame update: OS events from other threads, services and updateables.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EngineFakes.h"
#include "TempDir.h"

namespace {

// Logs its steps into a shared list and can act on the engine mid-pass.
class Stepper : public ZQXUpdateable {
public:
    // Keeps a reference to the list, so the list must outlive the stepper.
    Stepper(std::vector<std::string>& log, std::string name) : iLog(log), iName(std::move(name)) {}
    int Update() override {
        iLog.push_back(iName);
        // The name is logged before the action runs, so a step that removes itself from the engine
        // is still on record.
        if (iAction) iAction();
        return 0;
    }
    std::vector<std::string>& iLog;
    std::string iName;
    std::function<void()> iAction;
};

class ZQXGenEngineUpdate : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, iEngine.Start(iDir.Path())); }

    TempDir iDir;
    RecordingFactory iFactory;
    TestEngine iEngine{&iFactory};
};

TEST_F(ZQXGenEngineUpdate, EventsThenServicesThenUpdateablesInOrder) {
    std::vector<std::string> steps;
    Stepper a(steps, "a"), b(steps, "b");
    // AddUpdate returns the position the entry was given, counted from 0.
    EXPECT_EQ(0, iEngine.AddUpdate(&a));
    EXPECT_EQ(1, iEngine.AddUpdate(&b));
    iEngine.iOnEvent = [&](uint32_t) { iFactory.iLog.Add("event"); };
    iEngine.AddOSEvent(ZQXOSEVENT_PENDOWN, 0, 1);
    iFactory.iLog.iCalls.clear();
    // The actions write to the factory's log, so the updateables line up in one sequence with the
    // event and the services; the separate steps list could not show that order.
    a.iAction = [&] { iFactory.iLog.Add("a"); };
    b.iAction = [&] { iFactory.iLog.Add("b"); };

    EXPECT_EQ(0, iEngine.Update());
    std::vector<std::string> expected = {"event",
                                         "audio.update",
                                         "hub.update",
                                         "reslib.update",
                                         "loader.update",
                                         "ui.update",
                                         "dwr.update",
                                         "a",
                                         "b"};
    EXPECT_EQ(expected, iFactory.iLog.iCalls);
}

TEST_F(ZQXGenEngineUpdate, QueuedEventsKeepTheirOrderAndWords) {
    // The second word of the first item is 5 + 20 * 65536 = 1310725: 5 in the low half and 20 in
    // the high half. Two pen moves in a row must not be folded into one, type 7 must pass like the
    // named types, and the word with all bits set must arrive whole.
    const ZQXOSEventItem sent[] = {
        {ZQXOSEVENT_PENMOVE, 0, 5 + 20 * 65536u},
        {ZQXOSEVENT_PENMOVE, 0, 6 + 21 * 65536u},
        {ZQXOSEVENT_PENDOWN, 3, 0xFFFFFFFFu},
        {ZQXOSEVENT_KEYDOWN, 40, 0},
        {7, 1, 2},
        {ZQXOSEVENT_KEYUP, 40, 0},
    };
    for (const auto& e : sent)
        iEngine.AddOSEvent(e.dwType, e.dwP1, e.dwP2);
    iEngine.Update();
    ASSERT_EQ(std::size(sent), iEngine.iEvents.size());
    for (size_t i = 0; i < std::size(sent); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].dwType, iEngine.iEvents[i].dwType);
        EXPECT_EQ(sent[i].dwP1, iEngine.iEvents[i].dwP1);
        EXPECT_EQ(sent[i].dwP2, iEngine.iEvents[i].dwP2);
    }
    iEngine.iEvents.clear();
    iEngine.Update(); // the queue was emptied
    EXPECT_TRUE(iEngine.iEvents.empty());
}

TEST_F(ZQXGenEngineUpdate, NotRunningLeavesTheQueueAndSkipsEverything) {
    std::vector<std::string> steps;
    Stepper a(steps, "a");
    iEngine.AddUpdate(&a);
    iEngine.FreeEngine();
    iEngine.AddOSEvent(ZQXOSEVENT_KEYDOWN, 1, 0);
    iEngine.AddOSEvent(ZQXOSEVENT_KEYUP, 1, 0);
    iFactory.iLog.iCalls.clear();

    EXPECT_EQ(0, iEngine.Update());
    EXPECT_TRUE(iEngine.iEvents.empty());
    EXPECT_TRUE(steps.empty());
    // Both events are still queued: neither FreeEngine nor an Update on a stopped engine drops
    // them, and the next start must leave them for the Update after it.
    EXPECT_EQ(2, iEngine.QueuedLinks());

    iEngine.Start(iDir.Path());
    iEngine.Update();
    ASSERT_EQ(2u, iEngine.iEvents.size());
    EXPECT_EQ(uint32_t(ZQXOSEVENT_KEYDOWN), iEngine.iEvents[0].dwType);
    EXPECT_EQ(uint32_t(ZQXOSEVENT_KEYUP), iEngine.iEvents[1].dwType);
    EXPECT_EQ(0, iEngine.QueuedLinks());
}

TEST_F(ZQXGenEngineUpdate, EventsQueuedByAHandlerWaitForTheNextFrame) {
    iEngine.iOnEvent = [&](uint32_t type) {
        // Queues from inside the running Update. Because the new event waits for the next frame, a
        // handler that answers each event with another cannot keep one Update going for ever.
        if (type == ZQXOSEVENT_PENDOWN) iEngine.AddOSEvent(ZQXOSEVENT_PENUP, 0, 0);
    };
    iEngine.AddOSEvent(ZQXOSEVENT_PENDOWN, 0, 0);
    iEngine.Update();
    ASSERT_EQ(1u, iEngine.iEvents.size());
    iEngine.Update();
    ASSERT_EQ(2u, iEngine.iEvents.size());
    EXPECT_EQ(uint32_t(ZQXOSEVENT_PENUP), iEngine.iEvents[1].dwType);
}

TEST_F(ZQXGenEngineUpdate, LinksAreReusedWithoutAllocation) {
    EXPECT_EQ(20, iEngine.EventLinks()); // the pool starts with 20 links
    // Each frame uses all 20 links and must give them back: 200 frames of 20 events make the 4000
    // checked below, with the pool still at 20.
    for (int frame = 0; frame < 200; ++frame) {
        for (int i = 0; i < 20; ++i)
            iEngine.AddOSEvent(ZQXOSEVENT_KEYDOWN, i, 0);
        iEngine.Update();
    }
    EXPECT_EQ(20, iEngine.EventLinks());
    EXPECT_EQ(4000u, iEngine.iEvents.size());

    // A burst grows the pool once; later bursts of that size reuse it.
    for (int i = 0; i < 21; ++i)
        iEngine.AddOSEvent(ZQXOSEVENT_KEYDOWN, i, 0);
    iEngine.Update();
    const int grown = iEngine.EventLinks();
    // The 21st event is one more than the pool holds. Only growth is required here, not a certain
    // size, but the size reached must then hold through 50 more bursts.
    EXPECT_GT(grown, 20);
    for (int frame = 0; frame < 50; ++frame) {
        for (int i = 0; i < 21; ++i)
            iEngine.AddOSEvent(ZQXOSEVENT_KEYDOWN, i, 0);
        iEngine.Update();
    }
    EXPECT_EQ(grown, iEngine.EventLinks());
}

// A producer thread hammers the queue while this thread runs frames: every
// event arrives exactly once and in the order it was queued.
TEST_F(ZQXGenEngineUpdate, ProducerThreadLosesNothingAndKeepsOrder) {
    const uint32_t kEvents = 200000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (uint32_t i = 0; i < kEvents; ++i)
            iEngine.AddOSEvent(i % 2 ? ZQXOSEVENT_KEYDOWN : ZQXOSEVENT_PENMOVE, i, ~i);
        done = true;
    });
    // The flag is set after the last event is queued, but the loop can see it before those events
    // are taken out. One more Update after the join collects what is left.
    while (!done)
        iEngine.Update();
    producer.join();
    iEngine.Update();

    ASSERT_EQ(kEvents, iEngine.iEvents.size());
    for (uint32_t i = 0; i < kEvents; ++i) {
        const ZQXOSEventItem& e = iEngine.iEvents[i];
        // A plain test instead of three checks per event keeps 200000 rounds cheap, and FAIL
        // leaves the test at the first mismatch.
        if (e.dwP1 != i || e.dwP2 != ~i ||
            e.dwType != uint32_t(i % 2 ? ZQXOSEVENT_KEYDOWN : ZQXOSEVENT_PENMOVE)) {
            FAIL() << "event " << i << " arrived as p1=" << e.dwP1;
        }
    }
    EXPECT_EQ(0, iEngine.QueuedLinks());
}

TEST_F(ZQXGenEngineUpdate, TwoProducersKeepTheirOwnOrder) {
    const uint32_t kEach = 50000;
    std::atomic<int> finished{0};
    auto produce = [&](uint32_t tag) {
        for (uint32_t i = 0; i < kEach; ++i)
            iEngine.AddOSEvent(tag, i, 0);
        ++finished;
    };
    // The tags serve both as event types and as indexes into next[8] below, so they must differ
    // and stay under 8.
    std::thread one(produce, 1u), two(produce, 4u);
    while (finished < 2)
        iEngine.Update();
    one.join();
    two.join();
    iEngine.Update();
    ASSERT_EQ(2 * kEach, iEngine.iEvents.size());
    uint32_t next[8] = {};
    for (const ZQXOSEventItem& e : iEngine.iEvents) {
        // Events of the two threads may interleave freely; only the sequence within each tag is
        // fixed, so each tag has its own counter of the value due next.
        ASSERT_EQ(next[e.dwType], e.dwP1);
        ++next[e.dwType];
    }
    EXPECT_EQ(kEach, next[1]);
    EXPECT_EQ(kEach, next[4]);
}

TEST_F(ZQXGenEngineUpdate, AnUpdateableAddedTwiceIsSteppedTwiceAndRemovedTwice) {
    std::vector<std::string> steps;
    Stepper a(steps, "a"), b(steps, "b");
    iEngine.AddUpdate(&a);
    iEngine.AddUpdate(&b);
    EXPECT_EQ(2, iEngine.AddUpdate(&a));
    iEngine.Update();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "a"}), steps);

    // RemoveUpdate takes out every entry for the object and returns how many there were: 2 here,
    // then 0 once none is left.
    EXPECT_EQ(2, iEngine.RemoveUpdate(&a));
    EXPECT_EQ(0, iEngine.RemoveUpdate(&a));
    steps.clear();
    iEngine.Update();
    EXPECT_EQ((std::vector<std::string>{"b"}), steps);
}

TEST_F(ZQXGenEngineUpdate, ChangesDuringThePass) {
    std::vector<std::string> steps;
    Stepper a(steps, "a"), b(steps, "b"), c(steps, "c"), late(steps, "late");

    // Added during the pass: stepped in the same pass.
    a.iAction = [&] {
        iEngine.AddUpdate(&late);
        a.iAction = nullptr;
    };
    iEngine.AddUpdate(&a);
    iEngine.AddUpdate(&b);
    iEngine.Update();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "late"}), steps);
    // Leaves a and b in the list, so that adding c below gives a, b, c.
    iEngine.RemoveUpdate(&late);

    // Removes itself: the next one takes its place and waits a frame.
    steps.clear();
    iEngine.AddUpdate(&c);
    // With a, b, c in slots 0, 1, 2, removing a moves b into slot 0 while the pass goes on to slot
    // 1, which now holds c. So b is missed once and is stepped again in the next frame.
    a.iAction = [&] { iEngine.RemoveUpdate(&a); };
    iEngine.Update();
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), steps);
    steps.clear();
    iEngine.Update();
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), steps);
}

} // namespace
