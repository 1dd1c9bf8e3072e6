// "MetaPost" scripts against the scripted server: the exact multipart
// bodies, headers that cannot forge lines, the callback, cancelling and
// the object's lifetime.
#include "NetScriptFixture.h"
#include "ScriptedServer.h"
#include "ZQXDate.h"

#include <fstream>

namespace zqx_meta_post_test {

// Content-Length is taken from the body, so the client can tell where the answer ends; an empty
// body gives 0.
std::string Answer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The clock the boundary is made of: low 32 bits 1912276171.
const int64_t kClock = 1234567890123LL;
// Pinning the clock makes the boundary the same in every run, which lets whole bodies be compared
// byte for byte. 1234567890123 less 287 times 2^32 is 1912276171, whose last eight digits,
// 12276171, end this string.
const std::string kB = std::string(25, '-') + "22761712276171";

class MetaPostTest : public NetScriptTest {
protected:
    // As a member it holds the clock from before SetUp until the test body is over.
    ZQXScopedClock iClock{kClock};
    ScriptedServer iServer;

    // The base comes first because Run needs its script engine. got starts as null, so waiting for
    // "got" ends when done stores its array; the third element prints as 1 only if post's third
    // argument became the callback's this.
    void SetUp() override {
        NetScriptTest::SetUp();
        Run("var url = '" + iServer.URL("/up") + "'; var got = null;"
            "function done(status, text) { got = [status, text, this === who]; } var who = {};");
    }
    // The complete request head expected for a body of this size. A length of 0 drops the
    // Content-Length line, and each entry in headers must bring its own line end, as the last
    // "\r\n" here is the blank line.
    std::string Head(int bodyLength, const std::string& headers) {
        return "POST /up HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(iServer.Port()) + "\r\n" +
               (bodyLength > 0 ? "Content-Length: " + std::to_string(bodyLength) + "\r\n" : "") +
               "Accept-Encoding: gzip,deflate\r\n" + headers + "\r\n";
    }
    // For tests where the callback may never run, so that got cannot serve as the signal.
    bool WaitRequests(int n) {
        return PumpUntil([&] { return iServer.Requests() >= n; });
    }
    // Cuts at the first blank line, which ends the head; later ones belong to the parts. A request
    // with no blank line gives an empty string.
    std::string Body(int i) {
        const std::string r = iServer.Request(i);
        const size_t at = r.find("\r\n\r\n");
        return at == std::string::npos ? "" : r.substr(at + 4);
    }
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned. Binary mode keeps line ends unchanged.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = iDir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(MetaPostTest, OneParameterGivesTheExactMultipartBody) {
    iServer.Add({ScriptedServer::Send(Answer(200, "thanks"))});
    Run("var p = new MetaPost(); p.setParameter('a', 1); p.post(url, done, who);");
    ASSERT_TRUE(PumpUntilScript("got"));
    EXPECT_EQ(Run("got"), "[200, \"thanks\", 1]");
    // A delimiter is "--" plus the boundary, and the last one has "--" after it too. With the
    // 39-character boundary this body is 135 bytes long, which is the Content-Length that Head
    // expects.
    const std::string body = "--" + kB + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + kB + "--\r\n";
    EXPECT_EQ(iServer.Request(0),
              Head(int(body.size()), "Content-Type: multipart/form-data; boundary=" + kB + "\r\n") + body);
}

TEST_F(MetaPostTest, NoPartsPostsAnEmptyBodyWithoutContentType) {
    iServer.Add({ScriptedServer::Send(Answer(204, ""))});
    Run("var p = new MetaPost(); p.post(url, done);");
    ASSERT_TRUE(PumpUntilScript("got"));
    EXPECT_EQ(Run("got[0]"), "204");
    // Comparing the whole request also shows that no closing delimiter is sent when there are no
    // parts.
    EXPECT_EQ(iServer.Request(0), Head(0, ""));
}

TEST_F(MetaPostTest, FilePartsCarryNameTypeAndBytes) {
    // The length is passed because the literal holds a zero byte, where a plain C string would
    // stop after four of the seven bytes.
    const std::string png = WriteFile("x.PNG", std::string("\x89PNG\0\r\n", 7));
    const std::string jpeg = WriteFile("a.jpeg", "J");
    const std::string plain = WriteFile("noext", "N");
    iServer.Add({ScriptedServer::Send(Answer(200, "ok"))});
    Run("var p = new MetaPost();"
        "p.setFile('f', {value: 'file://" + png + "'});"
        "p.setFile('g', {value: '" + jpeg + "'});"
        "p.setFile('h', {value: '" + plain + "'});"
        "p.setFile('s', '" + plain + "');"  // a plain string names no file
        "p.setFile('missing', {value: '/no/such/file.txt'});"
        "p.setFile('one');"                 // too few arguments: nothing
        "p.post(url, done);");
    ASSERT_TRUE(PumpUntilScript("got"));
    const std::string d = "--" + kB + "\r\nContent-Disposition: form-data; name=";
    // Parts appear in the order they were set. The file name is the last path component and the
    // type follows its extension whatever its case, so x.PNG gives image/png while no extension
    // gives a bare "application/". The missing file still makes a part, with its name and type but
    // no bytes.
    const std::string want = d + "\"f\"; filename=\"x.PNG\"\r\nContent-Type: image/png\r\n\r\n" +
                             std::string("\x89PNG\0\r\n", 7) + "\r\n" + d +
                             "\"g\"; filename=\"a.jpeg\"\r\nContent-Type: application/jpeg\r\n\r\nJ\r\n" + d +
                             "\"h\"; filename=\"noext\"\r\nContent-Type: application/\r\n\r\nN\r\n" + d +
                             "\"s\"; filename=\"\"\r\nContent-Type: application/\r\n\r\n\r\n" + d +
                             "\"missing\"; filename=\"file.txt\"\r\nContent-Type: text/plain\r\n\r\n\r\n--" + kB +
                             "--\r\n";
    EXPECT_EQ(Body(0), want);
}

TEST_F(MetaPostTest, CustomHeadersComeFirstAndAContentTypeIsSentTwice) {
    iServer.Add({ScriptedServer::Send(Answer(200, ""))});
    Run("var p = new MetaPost(); p.setRequestHeader('X-One', '1'); p.setRequestHeader('Content-Type', 'text/x');"
        "p.setParameter('k', 'v'); p.post(url, done);");
    ASSERT_TRUE(PumpUntilScript("got"));
    const std::string r = iServer.Request(0);
    // One unbroken match up to the blank line proves the order, both Content-Type lines, and that
    // no header follows them.
    EXPECT_NE(r.find("X-One: 1\r\nContent-Type: text/x\r\nContent-Type: multipart/form-data; boundary=" + kB +
                     "\r\n\r\n"),
              std::string::npos)
        << r;
}

TEST_F(MetaPostTest, HeadersThatWouldForgeLinesAreRefused) {
    iServer.Add({ScriptedServer::Send(Answer(200, ""))});
    // The doubled backslashes leave the escapes for the script to resolve, so its strings hold
    // real line breaks and a real NUL.
    Run("var p = new MetaPost();"
        "p.setRequestHeader('X-A', 'v\\r\\nX-Evil: 1');"
        "p.setRequestHeader('X-B\\nX-Evil', '1');"
        "p.setRequestHeader('Bad Name', '1');"
        "p.setRequestHeader('X-Nul', 'a\\u0000b');"
        "p.setRequestHeader('X-Ok', ' fine ');"
        "p.post(url, done);");
    ASSERT_TRUE(PumpUntilScript("got"));
    // The four refused calls leave no trace and do not stop the post; the accepted value loses its
    // outer spaces.
    EXPECT_EQ(iServer.Request(0), Head(0, "X-Ok: fine\r\n"));
}

TEST_F(MetaPostTest, UrlThatWouldForgeLinesFailsWithoutBeingSent) {
    Run("var p = new MetaPost(); p.setParameter('a', 1); p.post(url + ' HTTP/1.1\\r\\nX-Evil: 1', done);");
    ASSERT_TRUE(PumpUntilScript("got"));
    // The failure reports status 0 and empty text, and the last 0 is there because post was given
    // no this object.
    EXPECT_EQ(Run("got"), "[0, \"\", 0]");
    EXPECT_EQ(iServer.Requests(), 0);
}

TEST_F(MetaPostTest, NamesAndFileNamesCannotBreakOutOfTheirQuotes) {
    const std::string file = WriteFile("q", "Q");
    iServer.Add({ScriptedServer::Send(Answer(200, ""))});
    // In names and file names a quote becomes %22, CR %0D and LF %0A. The parameter's value is
    // sent as it is, since it stands in the body and not inside quotes. The type is built from the
    // escaped extension, giving application/p%22ng.
    Run("var p = new MetaPost(); p.setParameter('a\"b\\r\\nX: 1', 'v\"\\r\\n');"
        "p.setFile('f', {value: '" + file + "\"\\r\\n.p\"ng'}); p.post(url, done);");
    ASSERT_TRUE(PumpUntilScript("got"));
    const std::string body = Body(0);
    EXPECT_NE(body.find("name=\"a%22b%0D%0AX: 1\"\r\n\r\nv\"\r\n\r\n"), std::string::npos) << body;
    EXPECT_NE(body.find("filename=\"q%22%0D%0A.p%22ng\"\r\nContent-Type: application/p%22ng\r\n"),
              std::string::npos)
        << body;
}

TEST_F(MetaPostTest, BoundaryChangesWhenAPartContainsIt) {
    iServer.Add({ScriptedServer::Send(Answer(200, ""))});
    // The first value rules out the usual boundary ending in 171 and the second rules out 172, so
    // the search has to step twice and settle on 173.
    Run("var p = new MetaPost(); p.setParameter('a', '" + kB + "');"
        "p.setParameter('b', '" + std::string(25, '-') + "22761712276172'); p.post(url, done);");
    ASSERT_TRUE(PumpUntilScript("got"));
    const std::string b = std::string(25, '-') + "22761712276173";
    const std::string body = "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n" + kB + "\r\n--" + b +
                             "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n" + std::string(25, '-') +
                             "22761712276172\r\n--" + b + "--\r\n";
    EXPECT_EQ(iServer.Request(0), Head(int(body.size()), "Content-Type: multipart/form-data; boundary=" + b + "\r\n") + body);
}

TEST_F(MetaPostTest, ErrorStatusArrivesThroughTheCallbackFailureAsZero) {
    // Answers are used up in the order added: the 500 goes to the first post, the closed
    // connection to the second.
    iServer.Add({ScriptedServer::Send(Answer(500, "boom"))});
    iServer.Add({ScriptedServer::Close()});
    Run("var p = new MetaPost(); p.post(url, done, who);");
    ASSERT_TRUE(PumpUntilScript("got"));
    EXPECT_EQ(Run("got"), "[500, \"boom\", 1]");
    Run("got = null; var q = new MetaPost(); q.post(url, done);");
    ASSERT_TRUE(PumpUntilScript("got"));
    EXPECT_EQ(Run("got"), "[0, \"\", 0]");
    // A callback that is not a function is simply not called.
    iServer.Add({ScriptedServer::Send(Answer(200, ""))});
    Run("got = null; var r = new MetaPost(); r.post(url, 5);");
    // Nothing in the script can signal the end here, so the server's third request is awaited and
    // the pump then gives the answer time to arrive.
    ASSERT_TRUE(WaitRequests(3));
    Pump(50);
    EXPECT_EQ(Run("got"), "null");
}

TEST_F(MetaPostTest, CancelBeforeTheAnswerSuppressesTheCallback) {
    // The gate holds the answer back until OpenGate, so cancel is certain to run first.
    iServer.Add({ScriptedServer::Gate(1), ScriptedServer::Send(Answer(200, "late"))});
    Run("var p = new MetaPost(); p.post(url, done);");
    ASSERT_TRUE(WaitRequests(1));
    Run("p.cancel();");
    iServer.OpenGate(1);
    // Time for the late answer to come in; checking at once would pass even if the callback were
    // still due.
    Pump(100);
    EXPECT_EQ(Run("got"), "null");
    // After the answer, cancel changes nothing.
    iServer.Add({ScriptedServer::Send(Answer(200, "now"))});
    // The same object is posted again, which shows that a cancelled one stays usable.
    Run("p.post(url, done);");
    ASSERT_TRUE(PumpUntilScript("got"));
    Run("p.cancel();");
    EXPECT_EQ(Run("got[1]"), "\"now\"");
}

TEST_F(MetaPostTest, SecondPostCancelsTheFirstWhichIsNeverSent) {
    iServer.Add({ScriptedServer::Send(Answer(200, "second"))});
    // Both posts run in one script call, with no pumping between them, so the first is replaced
    // before it reaches the server.
    Run("var calls = 0; var p = new MetaPost(); p.setParameter('n', 1);"
        "p.post(url + '?first', function() { calls++; });"
        "p.post(url + '?second', function(s, t) { calls++; got = t; });");
    ASSERT_TRUE(PumpUntilScript("got"));
    // Extra pumping lets a stray callback from the first post show up in calls.
    Pump(50);
    EXPECT_EQ(Run("[calls, got]"), "[1, \"second\"]");
    EXPECT_EQ(iServer.Requests(), 1);
    EXPECT_EQ(iServer.Request(0).rfind("POST /up?second HTTP/1.1\r\n", 0), 0u);
}

// The request is not kept alive for a script that drops its object: the
// collector's finalizer cancels it.
TEST_F(MetaPostTest, DroppedObjectLosesItsRequestQuietly) {
    iServer.Add({ScriptedServer::Gate(1), ScriptedServer::Send(Answer(200, "late"))});
    // The object is held only by a local of this function, so no script variable refers to it once
    // the call returns.
    Run("(function() { var p = new MetaPost(); p.post(url, done); })();");
    // The request must have reached the server before the collection, or the test would not cover
    // one in progress.
    ASSERT_TRUE(WaitRequests(1));
    Run("gc();");
    iServer.OpenGate(1);
    Pump(100);
    EXPECT_EQ(Run("got"), "null");
}

} // namespace zqx_meta_post_test
