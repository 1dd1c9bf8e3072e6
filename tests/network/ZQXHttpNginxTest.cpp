/*
 * Runs real requests through the hub against a local nginx and checks what each recorder saw.
 * Before a test, the fixture puts three files in place and starts the server. Fetch then hands a
 * request to the hub and pumps the rig until the recorder has ended. The expected bodies come from
 * the same generators that made the files, so they are compared byte for byte. Without an nginx
 * binary the tests are skipped.
 */
#include "HttpTestCodec.h"
#include "HttpTestEngine.h"
#include "NginxServer.h"
#include "ZQXTestText.h"

#include <gtest/gtest.h>

namespace zqx_http_nginx_test {

ZQXString S(const std::string& s) {
    return ZQXString(s.c_str());
}

std::string Text(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i)
        s += "line " + std::to_string(i) + " of the fixture text\n";
    return s;
}

// An xor-shift generator with a fixed start, so a second call with the same n gives the same bytes
// and serves as the expected body. The start must not be zero, since xor-shift would then stay at
// zero.
std::string Binary(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = static_cast<char>(x);
    }
    return s;
}

class Nginx : public ::testing::Test {
protected:
    NginxServer nginx;
    HttpTestRig rig;

    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so no file is put and no server is started.
        if (!NginxServer::Binary()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh adds it)";
        nginx.Put("small.txt", Text(2000));
        nginx.Put("data.bin", Binary(300000));
        nginx.Put("empty.txt", "");
        ASSERT_TRUE(nginx.Start()) << nginx.ErrorLog();
    }

    // Runs one request to the end and returns its recorder.
    void Fetch(Recorder& r, const std::string& path, int lane = 1) {
        rig.Hub()->Request(S(nginx.URL(path)), &r, 0, 0, lane, 0);
        ASSERT_TRUE(rig.PumpUntil([&] { return r.Ended(); }));
    }
};

TEST_F(Nginx, GzipTextComesChunkedAndInflates) {
    Recorder r(&rig);
    std::string headers;
    // The headers are copied out while the callback holds the stub; the test looks at them only
    // after Fetch is back.
    r.onEnd = [&](ZQXHttpHubStub* stub) {
        std::u16string all = U16(stub->GetAllResponseHeader());
        headers.assign(all.begin(), all.end());
    };
    Fetch(r, "/small.txt");
    EXPECT_EQ(r.events.back(), "done");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(headers.find("Content-Encoding: gzip"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Transfer-Encoding: chunked"), std::string::npos) << headers;
    EXPECT_EQ(r.body, Text(2000));
}

TEST_F(Nginx, BinaryWithALengthArrivesExactly) {
    Recorder r(&rig);
    int length = -1;
    r.onEnd = [&](ZQXHttpHubStub* stub) { length = stub->GetContentLength(); };
    Fetch(r, "/data.bin", 0);
    EXPECT_EQ(r.events.back(), "done");
    EXPECT_EQ(length, 300000);
    EXPECT_EQ(r.body, Binary(300000));
    // 300000 bytes in at least 20 events means pieces of 15000 bytes or less on average.
    EXPECT_GE(r.Count("download"), 20);
}

TEST_F(Nginx, MissingFileEmptyFileHeadAndPost) {
    Recorder missing(&rig), empty(&rig), head(&rig), post(&rig);
    Fetch(missing, "/nothing-here.txt");
    EXPECT_EQ(missing.events.back(), "done");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.body.find("404"), std::string::npos);

    Fetch(empty, "/empty.txt");
    EXPECT_EQ(empty.events.back(), "done");
    EXPECT_EQ(empty.body, "");

    head.onOpen = [](ZQXHttpHubStub* stub) { stub->SetRequestMethod(S("HEAD")); };
    Fetch(head, "/data.bin");
    EXPECT_EQ(head.events.back(), "done");
    EXPECT_EQ(head.body, "");

    post.onOpen = [](ZQXHttpHubStub* stub) {
        stub->SetRequestMethod(S("POST"));
        stub->SetSendText(S("a=1&b=2"));
    };
    Fetch(post, "/echo");
    EXPECT_EQ(post.events.back(), "done");
    EXPECT_EQ(post.body, "method=POST\n");
}

TEST_F(Nginx, ManyRequestsAtOnceAllComplete) {
    Recorder r[8] = {Recorder(&rig), Recorder(&rig), Recorder(&rig), Recorder(&rig),
                     Recorder(&rig), Recorder(&rig), Recorder(&rig), Recorder(&rig)};
    // Odd requests take the text and even ones the binary file. Lane 0 gets requests 0, 3 and 6,
    // lane 1 the rest, so both lanes carry both files.
    for (int i = 0; i < 8; ++i)
        rig.Hub()->Request(S(nginx.URL(i % 2 ? "/small.txt" : "/data.bin")), &r[i], 0, 0, i % 3 == 0 ? 0 : 1, 0);
    // All eight were issued before the first pump; waiting in index order is enough, whichever
    // ends first.
    for (auto& x : r)
        ASSERT_TRUE(rig.PumpUntil([&] { return x.Ended(); }));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r[i].Joined().substr(r[i].Joined().size() - 4), "done") << i;
        EXPECT_EQ(r[i].body, i % 2 ? Text(2000) : Binary(300000)) << i;
    }
}

} // namespace zqx_http_nginx_test
