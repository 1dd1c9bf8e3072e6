// The plug-in registry: the catalogue of "Plugin/*.xml" and loads that never
// load native code.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFakes.h"
#include "TempDir.h"
#include "ZQXPlugin.h"

namespace fs = std::filesystem;

namespace {

// Checks the plug-in registry through its effects: tests write small XML descriptors into the
// Plugin folder of a temporary directory, start an engine on it and look up what was registered.
// This function builds one such descriptor from a ready-made attribute string, which it inserts
// without escaping. Descriptors must be on disk before the engine starts or before a later
// Refresh, as those are the moments the folder is read. Items are looked up by name again after
// each Refresh, so a check sees the item registered at that point.
std::string Descriptor(const std::string& attributes) {
    return "<?xml version=\"1.0\"?>\n<Plugin " + attributes + "/>\n";
}

class ZQXGenPluginTest : public testing::Test {
protected:
    ZQXPlugin* Start() {
        iEngine.Start(iDir.Path());
        return iEngine.GetPlugin();
    }
    void Write(const std::string& file, const std::string& attributes) {
        iDir.Write("Plugin/" + file, Descriptor(attributes));
    }
    ZQXPlugin::PluginItem* Find(const char* name) { return iEngine.GetPlugin()->FindPlugin(Text(name)); }
    // Num is reached through the concrete registry class. The static_cast checks nothing at run
    // time, so the engine must really have made a ZQXGenPlugin.
    int Count() { return static_cast<ZQXGenPlugin*>(iEngine.GetPlugin())->Num(); }

    TempDir iDir;
    // Declared after iDir, so it is destroyed first and the directory object outlives the engine
    // that reads from it.
    TestEngine iEngine;
};

TEST_F(ZQXGenPluginTest, CataloguesDescriptors) {
    Write("map.xml", "Name=\"Map\" Dll=\"libmap.so\" Description=\"World map\" Version=\"3\" Flag=\"1\"");
    Write("chat.xml", "Name=\"Chat\" Version=\"12\"");
    // Lies in the same folder without the .xml ending; the count of 2 below shows that it is
    // passed over.
    iDir.Write("Plugin/readme.txt", "not a descriptor");
    ASSERT_NE(nullptr, Start());
    EXPECT_EQ(2, Count());

    ZQXPlugin::PluginItem* map = Find("Map");
    ASSERT_NE(nullptr, map);
    EXPECT_EQ("Map", Utf8(map->GetName()));
    EXPECT_EQ("World map", Utf8(map->GetDescription()));
    EXPECT_EQ(3, map->GetVersion());
    EXPECT_EQ(1, map->GetFlag());
    EXPECT_EQ(0, map->GetStatus());
    // The library name is no part of the general item interface, hence the cast to the registry's
    // own item type.
    EXPECT_EQ("libmap.so", Utf8(static_cast<ZQXGenPlugin::GenPluginItem*>(map)->sDll));

    ZQXPlugin::PluginItem* chat = Find("Chat");
    ASSERT_NE(nullptr, chat);
    EXPECT_EQ("", Utf8(chat->GetDescription())); // a missing attribute stays empty
    EXPECT_EQ(0, chat->GetFlag());
    EXPECT_EQ(nullptr, Find("map")); // names compare exactly
    EXPECT_EQ(nullptr, Find("Unknown"));
}

TEST_F(ZQXGenPluginTest, NumbersFollowUnsignedDecimalRules) {
    struct {
        const char* text;
        // The result is a signed int holding 32 unsigned bits, so 4294967295, which is 2^32 - 1,
        // reads back as -1. Leading blanks are skipped and reading stops at the first non-digit,
        // so 7x gives 7, while a sign gives 0.
        int value;
    } cases[] = {
        {"12", 12}, {" 12", 12}, {"+5", 0}, {"-5", 0},
        {"abc", 0}, {"7x", 7},   {"", 0},   {"4294967295", -1}, // all ones
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case gets its own file and name, such as p1.xml with P1, because items sharing a
        // name would replace one another. Version and Flag carry the same text, so one table
        // covers both.
        Write("p" + std::to_string(i) + ".xml",
              "Name=\"P" + std::to_string(i) + "\" Version=\"" + c.text + "\" Flag=\"" + c.text + "\"");
        ++i;
    }
    Start();
    i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ZQXPlugin::PluginItem* item = Find(("P" + std::to_string(i++)).c_str());
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(c.value, item->GetVersion());
        EXPECT_EQ(c.value, item->GetFlag());
    }
}

TEST_F(ZQXGenPluginTest, NewerVersionWinsWhicheverFileComesFirst) {
    // The two passes swap the file names, so version 5 sits in b.xml in one and in a.xml in the
    // other. A registry that just kept the first or the last file by name would fail one of them.
    for (bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst);
        TempDir dir;
        dir.Write(newerFirst ? "Plugin/a.xml" : "Plugin/b.xml",
                  Descriptor("Name=\"Map\" Version=\"5\" Description=\"new\""));
        dir.Write(newerFirst ? "Plugin/b.xml" : "Plugin/a.xml",
                  Descriptor("Name=\"Map\" Version=\"3\" Description=\"old\""));
        // Each pass needs an empty registry, so it uses its own directory and engine instead of
        // the fixture's.
        TestEngine engine;
        engine.Start(dir.Path());
        ZQXPlugin* registry = engine.GetPlugin();
        EXPECT_EQ(1, static_cast<ZQXGenPlugin*>(registry)->Num());
        ZQXPlugin::PluginItem* map = registry->FindPlugin(Text("Map"));
        ASSERT_NE(nullptr, map);
        EXPECT_EQ(5, map->GetVersion());
        EXPECT_EQ("new", Utf8(map->GetDescription()));
    }
}

TEST_F(ZQXGenPluginTest, RefreshReplacesOnlyByAGreaterUnsignedVersion) {
    Write("map.xml", "Name=\"Map\" Version=\"5\" Description=\"first\"");
    ZQXPlugin* registry = Start();
    // The load fails but moves the status from 0 to 2. That mark later tells a kept item from a
    // replaced one.
    registry->Load(Text("Map"));
    ASSERT_EQ(2, Find("Map")->GetStatus());

    // Equal version: the registered item stays, with its status.
    Write("map.xml", "Name=\"Map\" Version=\"5\" Description=\"second\"");
    registry->Refresh(false);
    EXPECT_EQ("first", Utf8(Find("Map")->GetDescription()));
    EXPECT_EQ(2, Find("Map")->GetStatus());

    // Lower version: stays too.
    Write("map.xml", "Name=\"Map\" Version=\"4\" Description=\"older\"");
    registry->Refresh(false);
    EXPECT_EQ("first", Utf8(Find("Map")->GetDescription()));

    // Above 2^31 is greater, compared unsigned; the new item starts unloaded.
    Write("map.xml", "Name=\"Map\" Version=\"3000000000\" Description=\"huge\"");
    // As a signed 32-bit number 3000000000 would be -1294967296 and lose against 5; only an
    // unsigned comparison lets it win.
    registry->Refresh(false);
    EXPECT_EQ("huge", Utf8(Find("Map")->GetDescription()));
    EXPECT_EQ(0, Find("Map")->GetStatus());
    EXPECT_EQ(1, Count());
}

TEST_F(ZQXGenPluginTest, DeletedDescriptorStaysRegistered) {
    Write("map.xml", "Name=\"Map\" Version=\"1\"");
    ZQXPlugin* registry = Start();
    fs::remove(iDir.Path() + "/Plugin/map.xml");
    registry->Refresh(true);
    EXPECT_NE(nullptr, Find("Map"));
    // The second case removes the folder itself, so the refresh has nothing to list at all.
    fs::remove_all(iDir.Path() + "/Plugin");
    registry->Refresh(false);
    EXPECT_NE(nullptr, Find("Map"));
}

TEST_F(ZQXGenPluginTest, UnreadableDescriptorsRegisterAnUnnamedItem) {
    Write("good.xml", "Name=\"Good\" Version=\"1\"");
    iDir.Write("Plugin/empty.xml", "");
    // Well-formed and with a Name, but the root element is not Plugin, so that name is not taken
    // over.
    iDir.Write("Plugin/other.xml", "<Other Name=\"Other\"/>");
    Start();
    EXPECT_NE(nullptr, Find("Good"));
    EXPECT_EQ(nullptr, Find("Other"));
    ZQXPlugin::PluginItem* unnamed = Find("");
    ASSERT_NE(nullptr, unnamed);
    EXPECT_EQ(0, unnamed->GetVersion());
    EXPECT_EQ(2, Count()); // both unnamed descriptions share the one name
}

// The named library is never loaded, whatever the descriptor says.
TEST_F(ZQXGenPluginTest, EveryLoadFailsWithStatusTwo) {
    // Names a library that exists on common x86-64 Linux systems, so there the failure cannot be
    // put down to a missing file.
    Write("map.xml", "Name=\"Map\" Dll=\"/lib/x86_64-linux-gnu/libc.so.6\" Version=\"1\"");
    Write("auto.xml", "Name=\"Auto\" Dll=\"libauto.so\" Flag=\"3\"");
    Write("manual.xml", "Name=\"Manual\" Dll=\"libmanual.so\" Flag=\"2\"");
    ZQXPlugin* registry = Start();

    EXPECT_EQ(-1, registry->Load(Text("Map")));
    EXPECT_EQ(2, Find("Map")->GetStatus());
    EXPECT_EQ(-1, registry->Load(Text("Map")));
    EXPECT_EQ(-1, registry->Load(Text("Nobody")));

    // Flag 3 has its lowest bit set and is tried, ending at status 2; flag 2 has it clear, so that
    // item keeps status 0.
    registry->AutoLoad();
    EXPECT_EQ(2, Find("Auto")->GetStatus());
    EXPECT_EQ(0, Find("Manual")->GetStatus());
}

TEST_F(ZQXGenPluginTest, RefreshWithAutoLoadTriesFlaggedItems) {
    ZQXPlugin* registry = Start();
    EXPECT_EQ(0, Count()); // no folder yet
    Write("auto.xml", "Name=\"Auto\" Flag=\"1\"");
    Write("manual.xml", "Name=\"Manual\" Flag=\"0\"");
    // Both descriptors were written after the start, so this one call has to register them first
    // and then try the flagged one.
    registry->Refresh(true);
    EXPECT_EQ(2, Find("Auto")->GetStatus());
    EXPECT_EQ(0, Find("Manual")->GetStatus());
}

TEST(PluginLibMac, NeverLoads) {
    ZQXGenPlugin::PluginLib* lib = ZQXGenPlugin::PluginLib::Create();
    EXPECT_EQ(-1, lib->Load(Text("/lib/x86_64-linux-gnu/libc.so.6")));
    // A failed load leaves no entry point to call, and Unload then fails too, as nothing was
    // loaded.
    EXPECT_EQ(nullptr, lib->Entry());
    EXPECT_EQ(-1, lib->Unload());
    EXPECT_EQ(0, lib->Release());
}

} // namespace
