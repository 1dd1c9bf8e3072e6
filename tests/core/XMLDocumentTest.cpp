// Loading XML documents from files.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TempDir.h"
#include "XMLTestUtil.h"

namespace {

std::string Fixture(const char* name) {
    return std::string(ZQX_TEST_DATA_DIR) + "/xml/" + name;
}

// Copying into a sorted map makes the comparison independent of the order in which the hash
// buckets are walked. A node without attributes gives a null enumerator and so an empty map; any
// other enumerator has to be closed after the walk.
std::map<std::string, std::string> AttribMap(ZQXXMLNode* n) {
    std::map<std::string, std::string> out;
    ZQXHashEnum* e = n->GetAttribEnum();
    if (!e) return out;
    for (; e->Key(); e->Next())
        out[U8(e->Key()->ToString())] = U8(e->Object()->ToString());
    e->Close();
    return out;
}

TEST(XmlDocument, ReadsConfigurationProperties) {
    Doc d;
    ASSERT_EQ(d->ParseFmTextFile(Z(Fixture("config.xml"))), 0);
    EXPECT_EQ(U8(d->sDeclaration), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

    ZQXXMLNode* prop = d.Root()->FindNode(Z("/ZQX/Property"));
    ASSERT_NE(prop, nullptr);
    const std::map<std::string, std::string> expected = {
        {"dktpath", "/Documents/dkt"}, {"dktmark", "3688"},
        {"Version", "1.30.3688"},      {"EntryURL", "dod://res/Trelk/ui_login.zml"},
        {"DeviceSpeed", "2"},          {"Title", "Trelk & Co"},
        {"Greeting", "caf\xC3\xA9"},
    };
    EXPECT_EQ(AttribMap(prop), expected);

    ZQXString mark;
    EXPECT_EQ(prop->GetAttrib(Z("dktmark"), mark), 0);
    EXPECT_EQ(U8(mark), "3688");

    ZQXXMLNode* cookie = d.Root()->FindNode(Z("/ZQX/Cookies/Cookie"));
    ASSERT_NE(cookie, nullptr);
    EXPECT_EQ(DumpNode(cookie), "Cookie[domain=Runtime,name=lang,value=en]");
    // The comment before the root element and the line end after it are
    // nodes of the document too.
    ZQXXMLNode* first = d.Root()->GetChild();
    EXPECT_EQ(first->iType, ZQXXML_COMMENT);
    // Two steps lead from the comment over the root element to the line end.
    EXPECT_EQ(DumpNode(first->GetNextNode()->GetNextNode()), "T\"\\n\"");
}

TEST(XmlDocument, ByteOrderMarkIsSkipped) {
    Doc d;
    ASSERT_EQ(d->ParseFmTextFile(Z(Fixture("bom.xml"))), 0);
    EXPECT_EQ(d.Dump(), "a{T\"x\"}");
}

TEST(XmlDocument, TruncatedFileKeepsWhatWasComplete) {
    Doc d;
    ASSERT_EQ(d->ParseFmTextFile(Z(Fixture("truncated.xml"))), 0);
    EXPECT_EQ(d.Dump(), "ZQX{Property[a=1],Cookies}");
}

TEST(XmlDocument, UnreadableFileLeavesTheOldTree) {
    TempDir dir;
    Doc d("<?xml old?><old k=\"1\"/>");
    // The second file exists and holds well-formed XML, yet its path is refused too. In both cases
    // the failure must show before the old tree and declaration are cleared.
    for (const std::string& path : {dir / "missing.xml", dir.Write("a@b.xml", "<new/>")}) {
        EXPECT_EQ(d->ParseFmTextFile(Z(path)), -1) << path;
        EXPECT_EQ(d.Dump(), "old[k=1]");
        EXPECT_EQ(U8(d->sDeclaration), "<?xml old?>");
    }
}

// An empty file counts as read, so in contrast to an unreadable one it does replace the old tree.
TEST(XmlDocument, EmptyFileGivesAnEmptyTree) {
    TempDir dir;
    Doc d("<old/>");
    EXPECT_EQ(d->ParseFmTextFile(Z(dir.Write("empty.xml", ""))), 0);
    EXPECT_EQ(d.Dump(), "");
}

TEST(XmlDocument, ReadsTheWholeFile) {
    TempDir dir;
    std::string text = "<list>";
    // The text grows to about 529,000 bytes with a three-byte character in every item, so a reader
    // working in blocks must neither stop early nor split a character at a block's edge.
    for (int i = 0; i < 20000; ++i)
        text += "<item n=\"" + std::to_string(i) + "\">\xE2\x82\xAC</item>\n";
    text += "</list>";
    Doc d;
    ASSERT_EQ(d->ParseFmTextFile(Z(dir.Write("big.xml", text))), 0);
    int count = 0;
    ZQXXMLNode* last = nullptr;
    // The line feeds between the items give no nodes, so every sibling reached here is an item.
    for (ZQXXMLNode* n = d.Root()->FindNode(Z("list/item")); n; n = n->GetNextNode()) {
        ++count;
        last = n;
    }
    EXPECT_EQ(count, 20000);
    EXPECT_EQ(DumpNode(last), "item[n=19999]{T\"\\u20AC\"}");
}

TEST(XmlDocument, TextEndsAtAZeroByte) {
    TempDir dir;
    Doc d;
    // The explicit length of 13 (8 + 1 + 4) keeps the bytes behind the zero in the string; without
    // it the literal would end there and the test would show nothing.
    ASSERT_EQ(d->ParseFmTextFile(Z(dir.Write("nul.xml", std::string("<a>x</a>\0<b/>", 13)))), 0);
    EXPECT_EQ(d.Dump(), "a{T\"x\"}");
}

} // namespace
