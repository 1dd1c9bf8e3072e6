/*
 * Checks the strings AdNetURLDownload makes and reads for requests: percent-encoding, query
 * strings built from a dictionary and split back into one, the user agent and the hashed
 * identifier. Each test calls static methods on inputs of its own, so the tests can run in any
 * order. Only the user agent test has steps that build on each other.
 */
#include "AdNetProfile.h"
#include "AdNetURLDownload.h"

#include <gtest/gtest.h>

namespace {

TEST(AdNetQuery, EncodeURLKeepsOnlyUnreserved) {
    EXPECT_EQ("aZ09-_.~", AdNetURLDownload::EncodeURL("aZ09-_.~"));
    EXPECT_EQ("%2F%3F%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%25%23%5B%5D%20",
              AdNetURLDownload::EncodeURL("/?!*'();:@&=+$,%#[] "));
    EXPECT_EQ("caf%C3%A9", AdNetURLDownload::EncodeURL("caf\xC3\xA9"));
}

TEST(AdNetQuery, QueryStringFromDictionary) {
    SNValue d = SNValue::Dict();
    d.Set("q", SNValue::Text("a b&c"));
    d.Set("n", SNValue::Integer(5));
    d.Set("k y", SNValue::Double(0.5));
    EXPECT_EQ("q=a%20b%26c&n=5&k%20y=0.5", AdNetURLDownload::QueryStringFromDictionary(d));
    EXPECT_EQ("", AdNetURLDownload::QueryStringFromDictionary(SNValue::Dict()));
}

TEST(AdNetQuery, DictionaryFromQueryString) {
    // Keys are lowered, so a=3 replaces the 1 from A=1 yet keeps its first place. Dropped are
    // empty parts, bare without =, c with two =, the bad escape %zz, and %FF, which is not UTF-8.
    SNValue d = AdNetURLDownload::DictionaryFromQueryString("A=1;;b=x%20y&&bare&c=1=2&D=%zz&E=%C3%A9&e2=%FF&a=3");
    std::string shown;
    for (size_t i = 0; i < d.Keys().size(); ++i)
        shown += d.Keys()[i] + "=" + d.Items()[i].GetText() + "|";
    EXPECT_EQ("a=3|b=x y|e=\xC3\xA9|", shown);
    EXPECT_TRUE(AdNetURLDownload::DictionaryFromQueryString("").Keys().empty());
}

TEST(AdNetQuery, UserAgent) {
    AdNetProfile p;
    p.model = "iPhone";
    p.systemName = "iPhone OS";
    p.systemVersion = "3.1.2";
    p.machine = "x86_64";
    p.locale = "en_GB";
    EXPECT_EQ("Mozilla/5.0 (iPhone; U; CPU iPhone OS 3_1_2 like Mac OS X; HW x86_64; en_gb) AppleWebKit/525.18.1 "
              "(KHTML, like Gecko) (AdNet-iSDK-20100908)",
              AdNetURLDownload::MakeUserAgent(p));
    p.sdkName = "iphoneos3.2";
    p.model = "iPad";
    EXPECT_NE(std::string::npos,
              AdNetURLDownload::MakeUserAgent(p).find("(iPad compatibility; U;"));
    EXPECT_NE(std::string::npos, AdNetURLDownload::MakeUserAgent(p).find("(AdNet-iSDK-20100908; iphoneos3.2)"));
    p.idiom = 1; // a pad that says so is a pad
    EXPECT_NE(std::string::npos, AdNetURLDownload::MakeUserAgent(p).find("(iPad; U;"));
    // With reportsIdiom off, the idiom of 1 set above no longer counts.
    p.reportsIdiom = false;
    EXPECT_NE(std::string::npos, AdNetURLDownload::MakeUserAgent(p).find("(iPad compatibility; U;"));
}

TEST(AdNetQuery, HashedISUIsUpperCaseMD5) {
    EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", AdNetURLDownload::HashedISU("abc"));
    // Empty input stays empty instead of giving the MD5 of no bytes.
    EXPECT_EQ("", AdNetURLDownload::HashedISU(""));
}

} // namespace
