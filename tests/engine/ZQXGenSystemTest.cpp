// The system service: short codes, log-in and request codes, catalog texts.
#include <gtest/gtest.h>

#include "EngineFakes.h"
#include "ZQXDebug.h"
#include "ZQXSystem.h"

namespace {

// Expected codes were computed independently (SHA-1 of the low bytes, first
// word in upper-case hexadecimal without leading zeros).
TEST(ZQXSystemShortCode, Table) {
    struct {
        // UTF-16 units are needed for the last case: the low byte of U+4E41 is 0x41, the letter A,
        // so it must give the same code as Ab.
        const char16_t* text;
        const char* code;
    } cases[] = {
        {u"abc", "A9993E36"},     {u"9", "ADE7C2C"}, // H0 0x0ADE7C2C: no zero padding
        {u"", "DA39A3EE"},        {u"Ab", "1F43CF7B"},
        {u"\u4E41b", "1F43CF7B"}, // only the low byte of each unit counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ZQXString text;
        // Adds one unit at a time up to the terminating zero, which keeps units above 0xFF intact
        // until ShortCode reduces them.
        for (const char16_t* p = c.text; *p; ++p)
            text += ZQXString::Chr(*p);
        EXPECT_EQ(c.code, Utf8(ZQXSystem::ShortCode(text)));
    }
}

class ZQXGenSystemTest : public testing::Test {
protected:
    TestEngine iEngine;
    // The initializer takes the address of iEngine, so iEngine must stay declared above this
    // member.
    ZQXSystem* iSystem = ZQXSystem::Create(&iEngine);
    // The destructor body runs before the members are destroyed, so the system goes while its
    // engine still exists.
    ~ZQXGenSystemTest() override { delete iSystem; }
};

TEST_F(ZQXGenSystemTest, StartsSignedOut) {
    EXPECT_EQ("", Utf8(iSystem->GetUserId()));
    EXPECT_EQ("", Utf8(iSystem->GetPassword()));
    EXPECT_EQ(0, iSystem->GetSeq());
    // Without a log-in there is no code, and the failed request must not use up a number.
    EXPECT_EQ("", Utf8(iSystem->GenUSPCode(Text("buy:1"))));
    EXPECT_EQ(0, iSystem->GetSeq());
}

TEST_F(ZQXGenSystemTest, SetLoginInfoStoresTheDigestOnly) {
    iSystem->SetLoginInfo(Text("player"), Text("secret"));
    EXPECT_EQ("player", Utf8(iSystem->GetUserId()));
    // This is the short code of the word secret; the plain password cannot be read back.
    EXPECT_EQ("E5E9FA1B", Utf8(iSystem->GetPassword()));
    EXPECT_EQ(0, iSystem->GetSeq());
}

TEST_F(ZQXGenSystemTest, LogInThenNumberedRequests) {
    iSystem->SetLoginInfo(Text("player"), Text("secret"));
    EXPECT_EQ("7327A787", Utf8(iSystem->GenLoginString(Text("K1")))); // code(K1-0-E5E9FA1B)
    // The log-in is hashed with number 0 and leaves 1 as the number for the next request.
    EXPECT_EQ(1, iSystem->GetSeq());
    EXPECT_EQ("9FAEEE4E", Utf8(iSystem->GenUSPCode(Text("buy:1")))); // code(K1-1-buy:1-...)
    EXPECT_EQ(2, iSystem->GetSeq());
    // The same request gives another code because the number is part of the hashed text.
    EXPECT_EQ("CFB05FC9", Utf8(iSystem->GenUSPCode(Text("buy:1")))); // number 2
    EXPECT_EQ(3, iSystem->GetSeq());

    // A new log-in gives the same code and starts the numbering again.
    EXPECT_EQ("7327A787", Utf8(iSystem->GenLoginString(Text("K1"))));
    EXPECT_EQ("9FAEEE4E", Utf8(iSystem->GenUSPCode(Text("buy:1"))));
}

TEST_F(ZQXGenSystemTest, DigestWrittenInPlaceIsUsedAsIs) {
    // GetPassword returns a writable reference. Hashing this value again would change the log-in
    // code, yet it equals the one made from the plain password. No user id is set here, so the
    // code does not depend on it.
    iSystem->GetPassword() = Text("E5E9FA1B");
    EXPECT_EQ("7327A787", Utf8(iSystem->GenLoginString(Text("K1"))));
}

TEST_F(ZQXGenSystemTest, CatalogTextsComeFromTheApplication) {
    // The text id is the position of the catalog in the table below. The first %s takes the name,
    // the second the catalog; names outside the seven, compared exactly, give an empty text.
    for (unsigned long id = 0; id < 7; ++id)
        iEngine.iApp.iTexts[id] = "#" + std::to_string(id) + " \"%s\" asks: \"%s\"";
    struct {
        const char* catalog;
        const char* text;
    } cases[] = {
        {"buy", "#0 \"Game\" asks: \"buy\""},
        {"sell", "#1 \"Game\" asks: \"sell\""},
        {"modify_userinfo", "#2 \"Game\" asks: \"modify_userinfo\""},
        {"delete", "#3 \"Game\" asks: \"delete\""},
        {"modify_system", "#4 \"Game\" asks: \"modify_system\""},
        {"buy_and_use", "#5 \"Game\" asks: \"buy_and_use\""},
        {"subscribe", "#6 \"Game\" asks: \"subscribe\""},
        {"Buy", ""},
        {"buy ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalog);
        EXPECT_EQ(c.text, Utf8(iSystem->GetCatalogNotify(Text("Game"), Text(c.catalog))));
    }
}

TEST_F(ZQXGenSystemTest, CatalogNameIsNeverReadAsAFormat) {
    iEngine.iApp.iTexts[0] = "%s/%s";
    // The placeholders inside the name must come out unchanged; formatting the result a second
    // time would try to fill them.
    EXPECT_EQ("%s%d/buy", Utf8(iSystem->GetCatalogNotify(Text("%s%d"), Text("buy"))));
}

TEST_F(ZQXGenSystemTest, GCRequestIsReadOnce) {
    EXPECT_EQ(0, iSystem->CheckGC());
    iSystem->GC();
    EXPECT_EQ(1, iSystem->CheckGC());
    EXPECT_EQ(0, iSystem->CheckGC());
}

// Neither the password nor its digest ever reaches the log.
TEST(ZQXGenSystemLog, CodesWriteNothingToTheLog) {
    // Static, because a lambda that becomes a plain function pointer cannot capture a local
    // variable.
    static std::string captured;
    ZQXDebug::SetCapture([](void*, int, const char* text, size_t n) { captured.append(text, n); }, nullptr);
    TestEngine engine;
    ZQXSystem* system = ZQXSystem::Create(&engine);
    system->SetLoginInfo(Text("player"), Text("secret"));
    system->GenLoginString(Text("K1"));
    system->GenUSPCode(Text("buy:1"));
    // Deleted while the capture is still on, so that anything the destructor logs is checked as
    // well.
    delete system;
    ZQX_DPF(6, "probe"); // the capture works
    ZQXDebug::SetCapture(nullptr, nullptr);
    EXPECT_NE(std::string::npos, captured.find("probe"));
    EXPECT_EQ(std::string::npos, captured.find("secret"));
    EXPECT_EQ(std::string::npos, captured.find("E5E9FA1B"));
}

} // namespace
