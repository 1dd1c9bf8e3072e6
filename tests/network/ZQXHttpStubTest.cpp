/*
 * Drives the HTTP stub by hand, with no server or socket. A test sets the URL and options, lets
 * BuildHeader write the request text, then moves the stub to the head-receiving state and feeds it
 * a canned answer. The head parser takes the pieces until the state changes, then the body parser
 * does, until the stub is done or has failed. Tests judge that final state and the buffers and
 * fields the stub leaves behind. The last tests cover URL encoding and what may appear in the log.
 * The memory limit and the log capture belong to the whole process, so the tests that set them put
 * them back.
 */
#include "HttpTestCodec.h"
#include "ZQXDebug.h"
#include "ZQXGenHttpHub.h"
#include "ZQXMemBudget.h"
#include "ZQXTestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zqx_http_stub_test {

// Holds a stub for one scope and releases it at the end, also when a failed ASSERT leaves the test
// early.
struct StubPtr {
    ZQXGenHttpHubStub* p = ZQXGenHttpHubStub::Create();
    ~StubPtr() { p->Release(); }
    ZQXGenHttpHubStub* operator->() { return p; }
};

// Reads up to the first NUL. Text with a NUL inside is passed as UTF-16 through Z instead.
ZQXString S(const char* utf8) {
    return ZQXString(utf8);
}

// Built with an explicit size, because the text in the buffer is measured by iBufSize and not by a
// terminator.
std::string HeadText(ZQXGenHttpHubStub* stub) {
    return std::string(reinterpret_cast<const char*>(stub->iHeadData.lpBuf), stub->iHeadData.iBufSize);
}

std::string Body(ZQXGenHttpHubStub* stub) {
    return std::string(reinterpret_cast<const char*>(stub->iContent.lpBuf), stub->iContent.iBufSize);
}

// Feeds an answer to a stub that has built its request, in pieces of the
// given size (0: all at once), the way the worker hands them over.
int Feed(ZQXGenHttpHubStub* stub, const std::string& answer, size_t piece = 0) {
    // With an empty answer the step stays 0, but the loop then never runs.
    if (piece == 0) piece = answer.size();
    stub->SetState(ZQXGenHttpHubStub::STATE_RECEIVING_HEAD);
    for (size_t at = 0; at < answer.size(); at += piece) {
        int n = static_cast<int>(std::min(piece, answer.size() - at));
        // The state is read again for each piece, because the parser just called may have changed
        // it. A piece that holds the end of the head and the start of the body goes whole to the
        // head parser, which has to pass the rest on. Once the stub is done or has failed, the
        // remaining pieces are not fed.
        int state = stub->GetState();
        if (state == ZQXGenHttpHubStub::STATE_RECEIVING_HEAD)
            stub->ParseResponseHead(answer.data() + at, n);
        else if (state == ZQXGenHttpHubStub::STATE_RECEIVING_BODY)
            stub->ParseResponseContent(answer.data() + at, n);
        else
            break;
    }
    return stub->GetState();
}

// Feeds the end of the data (the connection closed).
int FeedEnd(ZQXGenHttpHubStub* stub) {
    // A piece of length 0 stands for the close. The second test is not an else: if the head parser
    // left the stub in its body, the body has to learn of the close too.
    if (stub->GetState() == ZQXGenHttpHubStub::STATE_RECEIVING_HEAD) stub->ParseResponseHead("", 0);
    if (stub->GetState() == ZQXGenHttpHubStub::STATE_RECEIVING_BODY) stub->ParseResponseContent("", 0);
    return stub->GetState();
}

// The result of BuildHeader is dropped here; a test sees a refused URL by the failed state.
StubPtr Built(const char* url) {
    StubPtr stub;
    stub->sURL = S(url);
    stub->BuildHeader();
    return stub;
}

const int kDone = ZQXGenHttpHubStub::STATE_DONE;
const int kFailed = ZQXGenHttpHubStub::STATE_FAILED;
const int kBody = ZQXGenHttpHubStub::STATE_RECEIVING_BODY;

// ---- Request text ----

TEST(HttpStubRequest, RequestLineHostAndPortFromTheURL) {
    // A port goes into the Host line only when it is not the default of its scheme, 80 or 443. A
    // URL without a path gets "/" before its query or parameters: "h?q=1" asks for "/?q=1" and,
    // having no scheme, uses port 80.
    struct Case {
        const char* url;
        const char* head;
        int port;
    } cases[] = {
        {"http://h:8080/x", "GET /x HTTP/1.1\r\nHost: h:8080\r\nAccept-Encoding: gzip,deflate\r\n\r\n", 8080},
        {"http://h/x", "GET /x HTTP/1.1\r\nHost: h\r\nAccept-Encoding: gzip,deflate\r\n\r\n", 80},
        {"HTTP://h", "GET / HTTP/1.1\r\nHost: h\r\nAccept-Encoding: gzip,deflate\r\n\r\n", 80},
        {"h?q=1", "GET /?q=1 HTTP/1.1\r\nHost: h\r\nAccept-Encoding: gzip,deflate\r\n\r\n", 80},
        {"http://h/a/b?c", "GET /a/b?c HTTP/1.1\r\nHost: h\r\nAccept-Encoding: gzip,deflate\r\n\r\n", 80},
        {"http://h;jsessionid=1", "GET /;jsessionid=1 HTTP/1.1\r\nHost: h\r\nAccept-Encoding: gzip,deflate\r\n\r\n",
         80},
        {"https://h/x", "GET /x HTTP/1.1\r\nHost: h\r\nAccept-Encoding: gzip,deflate\r\n\r\n", 443},
        {"HTTPS://h:8443", "GET / HTTP/1.1\r\nHost: h:8443\r\nAccept-Encoding: gzip,deflate\r\n\r\n", 8443},
        // User info names no host and never reaches the wire.
        {"http://user:pw@h:81/x", "GET /x HTTP/1.1\r\nHost: h:81\r\nAccept-Encoding: gzip,deflate\r\n\r\n", 81},
    };
    for (const Case& c : cases) {
        StubPtr stub = Built(c.url);
        // Building the text leaves the state at 0; only a refusal moves it.
        EXPECT_EQ(stub->GetState(), 0) << c.url;
        EXPECT_EQ(HeadText(stub.p), c.head) << c.url;
        EXPECT_EQ(stub->GetPort(), c.port) << c.url;
        EXPECT_EQ(U16(stub->GetHost()), u"h") << c.url;
        // Only the https rows use ports 443 and 8443, so the expected port also tells whether TLS
        // is due.
        EXPECT_EQ(stub->iTls, c.port == 443 || c.port == 8443) << c.url; // https: the worker speaks TLS
    }
}

TEST(HttpStubRequest, UnusableURLsFailWithoutRequestText) {
    // Ports must lie in 1 to 65535 and be written out if there is a colon; 99999999999 does not
    // even fit in 32 bits. An empty host is refused, and so are line breaks and control
    // characters, which would otherwise end the request line early and start a header of their
    // own.
    for (const char* url : {"http://h:0/x", "http://h:70000/x", "http://h:/x", "http://h:99999999999/",
                            "https://h:0/x", "https:///x", "http:///x", "", "http://h/a\r\nX-Injected: 1",
                            "http://h/a\nb", "http://h/\x01"}) {
        StubPtr stub = Built(url);
        EXPECT_EQ(stub->GetState(), kFailed) << url;
        // An empty buffer shows that no half-built request is left that could be sent.
        EXPECT_EQ(stub->iHeadData.iBufSize, 0) << url;
    }
    // No tunnel through a proxy: https would go out in the clear.
    StubPtr proxied;
    proxied->sURL = S("https://h/x");
    proxied->SetProxy(S("proxy"), 3128);
    EXPECT_EQ(proxied->BuildHeader(), -1);
}

TEST(HttpStubRequest, MethodMustBeATokenAndIsSentAsGiven) {
    StubPtr post;
    post->sURL = S("http://h/");
    post->SetRequestMethod(S("POST"));
    EXPECT_EQ(post->BuildHeader(), 0);
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(HeadText(post.p).rfind("POST / HTTP/1.1\r\n", 0), 0u);
    // The method is the first word of the request line. A blank or a line break in it would add
    // words or lines: with the second entry the real target would end up as the value of a header
    // X.
    for (const char* method : {"", "GET /evil HTTP/1.1\r\nX:", "G ET", "GET\n"}) {
        StubPtr stub;
        stub->sURL = S("http://h/");
        stub->SetRequestMethod(S(method));
        EXPECT_EQ(stub->BuildHeader(), -1) << method;
    }
}

TEST(HttpStubRequest, BodyLengthLineOnlyWhenThereIsABody) {
    StubPtr text;
    text->sURL = S("http://h/p");
    text->SetSendText(S("abc"));
    text->BuildHeader();
    EXPECT_EQ(HeadText(text.p),
              "GET /p HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nAccept-Encoding: gzip,deflate\r\n\r\n");
    char buf[8];
    // The stub keeps its place in the body: the first read gives all three bytes, the next returns
    // 0 for the end.
    EXPECT_EQ(text->ReadRequestContent(buf, 8), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_EQ(text->ReadRequestContent(buf, 8), 0);

    // UTF-8 bytes are counted, not units; a stream is measured and rewound.
    StubPtr wide;
    wide->sURL = S("http://h/p");
    // One character in one UTF-16 unit, but two bytes on the wire.
    wide->SetSendText(S("\xc3\xa9"));
    wide->BuildHeader();
    EXPECT_NE(HeadText(wide.p).find("Content-Length: 2\r\n"), std::string::npos);

    ZQXDataBuf data;
    data.PackData("12345", 5);
    ZQXMemStream* stream = ZQXMemStream::Create(data, 0);
    // The stream stands at 3 of 5 bytes. Measured from there the length would be 2 and the first
    // three bytes would be lost.
    stream->Seek(3, 0);
    StubPtr streamed;
    streamed->sURL = S("http://h/p");
    streamed->SetSendText(S("ignored when a stream is set"));
    streamed->SetSendStream(stream);
    streamed->BuildHeader();
    EXPECT_NE(HeadText(streamed.p).find("Content-Length: 5\r\n"), std::string::npos);
    EXPECT_EQ(streamed->ReadRequestContent(buf, 8), 5);
    stream->Close();
}

TEST(HttpStubRequest, HeadersAreTrimmedAppendedAndInjectionIsRefused) {
    StubPtr stub;
    stub->sURL = S("http://h/");
    EXPECT_EQ(stub->AddRequestHeader(S("  X-A "), S(" 1 ")), 0);
    // The same name again adds a second line and does not replace the first; both follow in the
    // order they were added.
    EXPECT_EQ(stub->AddRequestHeader(S("X-A"), S("2")), 0);
    ASSERT_EQ(stub->BuildHeader(), 0);
    EXPECT_EQ(HeadText(stub.p), "GET / HTTP/1.1\r\nHost: h\r\nAccept-Encoding: gzip,deflate\r\nX-A: 1\r\nX-A: 2\r\n\r\n");

    // Each row would break the header block: a line break starts a new line, and a blank, a colon
    // or nothing at all is no valid name. The strings are UTF-16 objects with a length because a
    // plain literal would end at the NUL in "a\0b".
    struct Bad {
        std::u16string name, value;
    } bad[] = {{u"X-A", u"1\r\nX-Evil: 1"}, {u"X-A", u"1\nX"}, {u"X-A\r\nX-Evil", u"1"},
               {u"X A", u"1"},           {u"", u"1"},          {u"X-A", std::u16string(u"a\0b", 3)},
               {u"X:A", u"1"}};
    for (const Bad& b : bad) {
        StubPtr s;
        s->sURL = S("http://h/");
        // A new stub for each row, since a refused header stays with its stub and makes
        // BuildHeader fail.
        EXPECT_EQ(s->AddRequestHeader(Z(b.name), Z(b.value)), -1);
        EXPECT_EQ(s->BuildHeader(), -1); // the request fails rather than go without it
    }
}

TEST(HttpStubRequest, ProxySendsTheWholeURLAsTarget) {
    StubPtr stub;
    stub->sURL = S("http://h:81/a?b");
    stub->SetProxy(S("proxy"), 3128);
    stub->BuildHeader();
    // The target is the absolute URL, so the proxy knows where to connect. The Host line still
    // names the origin h:81, not the proxy.
    EXPECT_EQ(HeadText(stub.p).rfind("GET http://h:81/a?b HTTP/1.1\r\nHost: h:81\r\n", 0), 0u);
}

// ---- Answers ----

TEST(HttpStubAnswer, HeadSplitAcrossPiecesIsParsedWhenTheBlankLineArrives) {
    StubPtr stub = Built("http://h/");
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nA: 1\r\n\r\nhello";
    stub->SetState(ZQXGenHttpHubStub::STATE_RECEIVING_HEAD);
    // The status line takes 17 bytes, so these 20 hold all of it and "Con". The status code still
    // reads 0, because nothing is parsed before the blank line is there.
    stub->ParseResponseHead(answer.data(), 20);
    EXPECT_EQ(stub->GetState(), ZQXGenHttpHubStub::STATE_RECEIVING_HEAD);
    EXPECT_EQ(stub->GetStatusCode(), 0);
    // This piece ends the head and carries the whole body. The head parser passes the five bytes
    // on, so the stub is done without a call to the body parser.
    stub->ParseResponseHead(answer.data() + 20, static_cast<int>(answer.size()) - 20);
    EXPECT_EQ(stub->GetState(), kDone);
    EXPECT_EQ(stub->GetStatusCode(), 200);
    EXPECT_EQ(U16(stub->GetStatusText()), u"OK");
    EXPECT_EQ(Body(stub.p), "hello");
}

TEST(HttpStubAnswer, EveryAnswerArrivingOneBytePerPieceGivesTheSameResult) {
    // The rows pair what servers may vary with the body that must come out: a coding name in other
    // case with a blank behind it, a chunk extension, a trailer after the last chunk, the same
    // length given twice, and a status line without a reason text. Extension and trailer must not
    // show up in the body.
    struct Case {
        std::string answer, body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "abc"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked \r\n\r\n3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n",
         "abcde"},
        // Chunked wins over a length: the body ends with its last chunk.
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "abc"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello", "hello"},
        {"HTTP/1.0 200\r\nContent-Length: 5\r\n\r\nhello", "hello"},
    };
    for (const Case& c : cases) {
        // Single bytes put a cut inside every CRLF and size line; sevens cut at other places and
        // mix head and body in one piece.
        for (size_t piece : {size_t(0), size_t(1), size_t(7)}) {
            StubPtr stub = Built("http://h/");
            EXPECT_EQ(Feed(stub.p, c.answer, piece), kDone) << c.answer << " piece " << piece;
            EXPECT_EQ(Body(stub.p), c.body) << c.answer << " piece " << piece;
        }
    }
}

TEST(HttpStubAnswer, LengthAndTypeComeOnlyFromLinesNamedExactlySo) {
    // A length of 0 is also what a stub reports when no length was recognised. "Content-Length"
    // and "Content-length" are recognised, the spelling in lower case throughout is not. A name
    // that only ends in the right words, or a value that contains them, does not count either.
    struct Case {
        const char* head;
        int length;
        int endsAtHead; // 1: complete after the head and 5 bytes; 0: runs to the close
        const char16_t* type;
    } cases[] = {
        {"Content-Length: 5\r\nContent-Type: text/plain", 5, 1, u"text/plain"},
        {"Content-length:   5  \r\nContent-type: a/b", 5, 1, u"a/b"},
        {"X-Original-Content-Length: 2\r\nContent-Length: 5", 5, 1, u""},
        {"X-Note: Content-Length: 2", 0, 0, u""},
        {"content-length: 5\r\ncontent-type: a/b", 0, 0, u""},
    };
    for (const Case& c : cases) {
        StubPtr stub = Built("http://h/");
        std::string answer = std::string("HTTP/1.1 200 OK\r\n") + c.head + "\r\n\r\nhello";
        int state = Feed(stub.p, answer);
        EXPECT_EQ(stub->GetContentLength(), c.length) << c.head;
        EXPECT_EQ(U16(stub->sContentType), c.type) << c.head;
        if (c.endsAtHead) {
            EXPECT_EQ(state, kDone) << c.head;
        } else {
            // With no length the five bytes are already in, but only the close can tell that the
            // body is complete.
            EXPECT_EQ(state, kBody) << c.head;
            EXPECT_EQ(FeedEnd(stub.p), kDone) << c.head;
        }
        EXPECT_EQ(Body(stub.p), "hello") << c.head;
    }
}

TEST(HttpStubAnswer, AnswersWithoutABodyEndWithTheirHead) {
    // Codes 204 and 304 have no body whatever their headers say. Waiting for the 10 announced
    // bytes would hang, and a gzip coding on a 304 must not make the absent body count as one that
    // fails to inflate.
    for (const char* answer : {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 204 No Content\r\n\r\n",
                               "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n",
                               "HTTP/1.1 304 Not Modified\r\nContent-Encoding: gzip\r\n\r\n"}) {
        StubPtr stub = Built("http://h/");
        EXPECT_EQ(Feed(stub.p, answer), kDone) << answer;
        EXPECT_EQ(Body(stub.p), "") << answer;
    }
    StubPtr head;
    head->sURL = S("http://h/");
    // An answer to HEAD looks like any other, so the stub must go by the method it sent. The
    // length of 99 can still be read but is not waited for.
    head->SetRequestMethod(S("HEAD"));
    head->BuildHeader();
    EXPECT_EQ(Feed(head.p, "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n"), kDone);
    EXPECT_EQ(head->GetContentLength(), 99);
}

TEST(HttpStubAnswer, SurplusBeyondTheLengthIsDropped) {
    StubPtr stub = Built("http://h/");
    // The stub is done after "abc"; "def" belongs to no body of this answer and must not be
    // appended.
    EXPECT_EQ(Feed(stub.p, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"), kDone);
    EXPECT_EQ(Body(stub.p), "abc");
}

TEST(HttpStubAnswer, BrokenAnswersFail) {
    // 80000000 is one above the largest size allowed. 100000000000000003 has 18 hex digits; kept
    // in 64 bits it would wrap round to 3 and match the "abc" behind it. The row with the NUL
    // gives its length of 48, as the literal would otherwise stop at the NUL.
    struct Case {
        const char* why;
        std::string answer;
        // Set where the answer is merely unfinished, so that only the close makes it wrong. The
        // other rows must fail on their bytes alone.
        bool thenClose;
    } cases[] = {
        {"closed inside the head", "HTTP/1.1 200 OK\r\nContent-Le", true},
        {"closed before the announced length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true},
        {"chunked body closed early", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab", true},
        {"chunk size not hexadecimal", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false},
        {"empty chunk-size line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nabc", false},
        {"chunk size beyond 0x7FFFFFFF", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n80000000\r\n", false},
        {"chunk size overflowing 64 bits",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000000000003\r\nabc", false},
        {"endless chunk-size line",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1" + std::string(5000, ' '), false},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", false},
        {"length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nabc", false},
        {"length beyond the body limit", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", false},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nhello", false},
        {"lengths differing in another spelling",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\ncontent-length: 5\r\n\r\nhello", false},
        {"NUL in a header", std::string("HTTP/1.1 200 OK\r\nX-A: a\0b\r\nContent-Length: 0\r\n\r\n", 48), false},
        {"no status line", "hello\r\nContent-Length: 0\r\n\r\n", false},
        {"status code of two digits", "HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n", false},
        {"status code with a letter", "HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n", false},
        {"other protocol", "ICY 200 OK\r\nContent-Length: 0\r\n\r\n", false},
        {"version without its dot", "HTTP/11 200 OK\r\nContent-Length: 0\r\n\r\n", false},
        {"code run on into text", "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        // Whole and in single bytes, so the verdict cannot depend on a faulty line arriving in one
        // call.
        for (size_t piece : {size_t(0), size_t(1)}) {
            StubPtr stub = Built("http://h/");
            int state = Feed(stub.p, c.answer, piece);
            if (c.thenClose) state = FeedEnd(stub.p);
            EXPECT_EQ(state, kFailed) << c.why << " piece " << piece;
        }
    }
}

// The body limit holds for the bytes received, the announced length and
// the inflated body alike.
TEST(HttpStubAnswer, BodiesStopAtTheStubLimit) {
    const std::string packed = HttpTestCodec::Gzip(std::string(5000, 'z'));
    // The limit is 4096: 4097 fails from the head alone, 4096 still succeeds. The chunk size 1388
    // is hexadecimal for the 5000 letters behind it. The packed body inflates to 5000 bytes as
    // well.
    struct Case {
        const char* why;
        std::string answer;
        bool thenClose;
        int state;
    } cases[] = {
        {"announced length above it", "HTTP/1.1 200 OK\r\nContent-Length: 4097\r\n\r\n", false, kFailed},
        {"length at it", "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + std::string(4096, 'a'), false, kDone},
        {"running to the close past it", "HTTP/1.1 200 OK\r\n\r\n" + std::string(5000, 'a'), true, kFailed},
        {"chunks past it", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1388\r\n" + std::string(5000, 'a'),
         false, kFailed},
        {"inflating past it",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) +
             "\r\n\r\n" + packed,
         false, kFailed},
    };
    for (const Case& c : cases) {
        StubPtr stub = Built("http://h/");
        // Set before any answer is fed, because an announced length is held against the limit as
        // soon as the head is parsed.
        stub->iMaxBody = 4096;
        int state = Feed(stub.p, c.answer);
        if (c.thenClose && state == kBody) state = FeedEnd(stub.p);
        EXPECT_EQ(state, c.state) << c.why;
        EXPECT_LE(stub->iContent.iBufSize, 4096) << c.why;
        EXPECT_LE(stub->iContent.iBufMax, 4096) << c.why; // no block sized past it either
    }
}

// A body of known length comes into one block of that length, whatever the
// server then sends: a length shorter than the body still cuts it, a longer
// one still fails at the close.
TEST(HttpStubAnswer, AKnownLengthIsReceivedIntoOneBlockOfThatLength) {
    // The body column is what the buffer holds at the end, the smaller of announced and sent.
    struct Case {
        const char* why;
        int announced, sent, state;
        size_t body;
    } cases[] = {
        {"length as sent", 300000, 300000, kDone, 300000},
        {"length shorter than the body", 100000, 150000, kDone, 100000},
        {"length longer than the body", 150000, 100000, kFailed, 100000},
    };
    for (const Case& c : cases) {
        StubPtr stub = Built("http://h/");
        const std::string sent(static_cast<size_t>(c.sent), 'b');
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.announced) + "\r\n\r\n" + sent;
        // Pieces of 10240 bytes bring 300000 bytes in about thirty calls, so a buffer that grew
        // step by step would have many chances to miss the announced size.
        int state = Feed(stub.p, answer, 10240);
        if (state == kBody) state = FeedEnd(stub.p);
        EXPECT_EQ(state, c.state) << c.why;
        // Exact equality also for the failed row: the block has 150000 bytes although only 100000
        // came.
        EXPECT_EQ(stub->iContent.iBufMax, c.announced) << c.why;
        EXPECT_EQ(Body(stub.p), sent.substr(0, c.body)) << c.why;
    }
}

// An answer's block is admitted against the memory budget as it grows.
// What the process holds counts blocks mapped but not yet written, which
// the peers' budget (resident memory) does not see: a body that does not
// fit fails "for want of memory", its block never had, the refusal counted.
// Such a block was had whatever memory was left, and one that could not be
// had ended the process.
TEST(HttpStubAnswer, BodiesTheMemoryBudgetRefusesFailForWantOfMemory) {
    const int64_t kMiB = 1 << 20;
    struct Case {
        const char* why;
        std::string head;
        int pieces; // of 1 MiB each, after the head
    } cases[] = {
        {"announced length", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(48 * kMiB) + "\r\n\r\n", 0},
        {"running to the close", "HTTP/1.1 200 OK\r\n\r\n", 48},
        {"one chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3000000\r\n", 48},
    };
    const std::string piece(static_cast<size_t>(kMiB), 'm');
    const int64_t old = ZQXMemBudget::Limit();
    for (const Case& c : cases) {
        // The limit is what the process holds now plus 300 MiB. The 256 MiB taken next leave about
        // 44, too little for a body of 48. The order matters: measured after the malloc, the limit
        // would leave room for the body.
        ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() + 300 * kMiB);
        void* unwritten = std::malloc(static_cast<size_t>(256 * kMiB)); // held from now on, not resident
        ASSERT_NE(nullptr, unwritten);
        const unsigned refusals = ZQXMemBudget::Refusals();
        StubPtr stub = Built("http://h/");
        // 64 MiB is more than the 48 of the body, so it cannot be the body limit that makes the
        // stub fail.
        stub->iMaxBody = int(64 * kMiB);
        int state = Feed(stub.p, c.head);
        // The row with the announced length has no pieces, since it must fail on its head. The
        // others stop feeding at the first refusal. 3000000 in the chunk row is hexadecimal for 48
        // MiB.
        for (int i = 0; i < c.pieces && state == kBody; ++i) {
            stub->ParseResponseContent(piece.data(), int(piece.size()));
            state = stub->GetState();
        }
        // The block is freed and the old limit put back before the checks, so the rest of the test
        // and later tests run with the usual budget.
        std::free(unwritten);
        ZQXMemBudget::SetLimit(old);
        EXPECT_EQ(kFailed, state) << c.why;
        EXPECT_NE(std::string::npos, stub->BoundRefusal().find("for want of memory")) << c.why;
        // The announced size must never have been allocated, neither for the body nor for the
        // chunk data.
        EXPECT_LT(stub->iContent.iBufMax, 48 * kMiB) << c.why;
        EXPECT_LT(stub->iChunkData.iBufMax, 48 * kMiB) << c.why;
        EXPECT_GT(ZQXMemBudget::Refusals(), refusals) << c.why;
    }
}

TEST(HttpStubAnswer, HeadWithoutItsBlankLineAfterOneMebibyteFails) {
    StubPtr stub = Built("http://h/");
    // The status line and the header name add 24 bytes to the run of letters, so the head passes
    // the limit without ever reaching a blank line.
    std::string answer = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(ZQXGenHttpHubStub::kMaxHead, 'a');
    EXPECT_EQ(Feed(stub.p, answer, 10240), kFailed);
    // A piece may be added before the size is checked, so the head may run over by up to one
    // piece.
    EXPECT_LE(stub->iRecvHead.iBufSize, ZQXGenHttpHubStub::kMaxHead + 10240);
}

TEST(HttpStubAnswer, HeaderListLookupAndFolding) {
    StubPtr stub = Built("http://h/");
    Feed(stub.p, "HTTP/1.1 404 Not Found\r\nA: 1\r\nB: 2\r\n\r\n");
    EXPECT_EQ(stub->GetStatusCode(), 404);
    EXPECT_EQ(U16(stub->GetStatusText()), u"Not Found");
    // The list leaves out the status line and ends with the blank line. It can be read although
    // this answer, which gives no length, has not ended.
    EXPECT_EQ(U16(stub->GetAllResponseHeader()), u"A: 1\r\nB: 2\r\n\r\n");
    ZQXString value;
    // The lookup ignores case, so "b" finds "B".
    EXPECT_EQ(stub->GetResponseHeader(S("b"), value), 0);
    EXPECT_EQ(U16(value), u"2");
    // A missing name returns -3 and empties the value, so the "2" of the lookup before does not
    // linger.
    EXPECT_EQ(stub->GetResponseHeader(S("C"), value), -3);
    EXPECT_EQ(U16(value), u"");

    StubPtr folded = Built("http://h/");
    // A line that starts with a blank continues the one before. The line break becomes one blank
    // and the two that follow stay, which makes three between a and b. Blanks at the end of a line
    // are dropped.
    Feed(folded.p, "HTTP/1.1 200 OK\r\nX: a\r\n  b\r\nY: c   \r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(U16(folded->GetAllResponseHeader()), u"X: a   b\r\nY: c\r\nContent-Length: 0\r\n\r\n");

    StubPtr none;
    EXPECT_EQ(U16(none->GetAllResponseHeader()), u"\r\n");
}

TEST(HttpStubAnswer, LastModifiedIsReadOrLeftAtNow) {
    StubPtr stub = Built("http://h/");
    Feed(stub.p, "HTTP/1.1 200 OK\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\nContent-Length: 0\r\n\r\n");
    ZQXDate date;
    stub->GetLastModified(date);
    // The date in milliseconds since 1970.
    EXPECT_EQ(date.GetTimer(), 784111777000LL);

    // The clock is held at a known value, so "now" can be compared exactly. The date still carries
    // 1994 from above, which shows that the call overwrites it.
    ZQXScopedClock clock(123456789);
    StubPtr none = Built("http://h/");
    Feed(none.p, "HTTP/1.1 200 OK\r\nLast-Modified: nonsense\r\nContent-Length: 0\r\n\r\n");
    none->GetLastModified(date);
    EXPECT_EQ(date.GetTimer(), 123456789);
}

// ---- Content codings ----

TEST(HttpStubCoding, GzipWithEveryOptionalHeaderFieldAndDeflateInBothForms) {
    std::string plain;
    for (int i = 0; i < 3000; ++i)
        plain += "line " + std::to_string(i) + "\n";
    // In a gzip header the flag bits 2, 4, 8 and 16 announce a checksum, an extra field, a file
    // name and a comment, all to be skipped before the data. For deflate, 15 gives the zlib
    // wrapper and -15 leaves it out; the stub has to tell the two apart by the bytes. The coding
    // name may be in either case.
    struct Case {
        const char* coding;
        std::string body;
    } cases[] = {
        {"gzip", HttpTestCodec::Gzip(plain)},
        {"GZIP", HttpTestCodec::Gzip(plain, 4 | 8 | 16 | 2)},
        {"gzip", HttpTestCodec::Gzip(plain, 8)},
        {"deflate", HttpTestCodec::Deflate(plain, 15)},
        {"deflate", HttpTestCodec::Deflate(plain, -15)}, // bare deflate sent as "deflate"
    };
    for (const Case& c : cases) {
        StubPtr stub = Built("http://h/");
        std::string answer = std::string("HTTP/1.1 200 OK\r\nContent-Encoding: ") + c.coding +
                             "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body;
        EXPECT_EQ(Feed(stub.p, answer, 1000), kDone) << c.coding;
        EXPECT_EQ(Body(stub.p), plain) << c.coding;
        // The length stays that of the packed bytes received, not of the inflated text.
        EXPECT_EQ(stub->GetContentLength(), static_cast<int>(c.body.size()));
    }
}

TEST(HttpStubCoding, BodiesThatDoNotInflateFailInsteadOfEndingEmpty) {
    std::string gz = HttpTestCodec::Gzip("some text that compresses, some text that compresses");
    std::string cut = gz.substr(0, gz.size() / 2);
    std::string badFlags = gz;
    // Byte 3 of a gzip header holds the flags. Bit 0x20 is reserved, so nobody can tell what
    // follows a header that sets it.
    badFlags[3] = '\x20';
    std::string badMagic = gz;
    // A gzip header must start with 0x1f.
    badMagic[0] = 'x';
    struct Case {
        const char* why;
        const char* coding;
        std::string body;
    } cases[] = {
        {"cut short", "gzip", cut},
        {"reserved flag bits", "gzip", badFlags},
        {"not gzip", "gzip", badMagic},
        {"header only", "gzip", gz.substr(0, 6)},
        {"plain text as deflate", "deflate", "this is not compressed at all"},
        {"unknown coding", "br", "\xff\xff\xff\xff"},
    };
    for (const Case& c : cases) {
        StubPtr stub = Built("http://h/");
        // The length matches the damaged body, so the transfer itself is complete and only the
        // decoding can fail.
        std::string answer = std::string("HTTP/1.1 200 OK\r\nContent-Encoding: ") + c.coding +
                             "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body;
        EXPECT_EQ(Feed(stub.p, answer), kFailed) << c.why;
    }
}

TEST(HttpStubCoding, IdentityAndEmptyCodingsLeaveTheBodyAlone) {
    // Each of these means that nothing was packed; the name is compared without regard to case.
    for (const char* coding : {"identity", "", "Identity"}) {
        StubPtr stub = Built("http://h/");
        std::string answer = std::string("HTTP/1.1 200 OK\r\nContent-Encoding: ") + coding +
                             "\r\nContent-Length: 5\r\n\r\nhello";
        EXPECT_EQ(Feed(stub.p, answer), kDone) << coding;
        EXPECT_EQ(Body(stub.p), "hello") << coding;
    }
}

// ---- Reading and cancelling ----

TEST(HttpStubRead, BodyAsDataAndAsText) {
    StubPtr stub = Built("http://h/");
    // The literal is split before "abc" because a, b and c are hex digits and would be read as
    // part of the escape \xad. The body is one character of three bytes plus three letters, 6 in
    // all.
    Feed(stub.p, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n\xe4\xb8\xad" "abc");
    ZQXDataBuf buf;
    // The buffer starts with an "x" to show that ReadAllData appends and does not overwrite.
    buf.PackData("x", 1);
    stub->ReadAllData(buf);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.lpBuf), buf.iBufSize), "x\xe4\xb8\xad" "abc");
    ZQXString text;
    // The text is complete although ReadAllData has already handed out the same body.
    stub->ReadAllAsText(text);
    EXPECT_EQ(U16(text), u"\u4e2d" u"abc");
    EXPECT_EQ(stub->ReadData(buf), 0);
}

// Counts the cancel calls and tries to cancel again from inside the callback, where a stub that
// was not yet marked would call it without end.
struct CountingListener : ZQXHttpHubListener {
    int cancels = 0;
    int OnHttpOpen(ZQXHttpHubStub*) override { return 0; }
    int OnHttpError(ZQXHttpHubStub*) override { return 0; }
    int OnHttpDone(ZQXHttpHubStub*) override { return 0; }
    int OnHttpCancel(ZQXHttpHubStub* stub) override {
        ++cancels;
        EXPECT_EQ(stub->Cancel(), -1); // a second cancel inside the first does nothing
        return 0;
    }
};

TEST(HttpStubRead, CancelTellsTheListenerOnceAndOnlyBeforeTheEnd) {
    CountingListener listener;
    StubPtr open;
    open->lpListener = &listener;
    // This stub has built no request yet; cancelling is possible from the start.
    EXPECT_EQ(open->Cancel(), 0);
    EXPECT_EQ(listener.cancels, 1);
    // The stub lets go of its listener, so it can report nothing more to it.
    EXPECT_EQ(open->lpListener, nullptr);
    EXPECT_EQ(open->Cancel(), -1);
    // Cancelled is final: SetState returns the state that holds, not the one asked for.
    EXPECT_EQ(open->SetState(ZQXGenHttpHubStub::STATE_SENT), ZQXGenHttpHubStub::STATE_CANCELLED);
    EXPECT_EQ(open->GetState(), ZQXGenHttpHubStub::STATE_CANCELLED);

    StubPtr done = Built("http://h/");
    done->lpListener = &listener;
    Feed(done.p, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(done->Cancel(), -1);
    // Still 1 from the first stub: a finished request refuses the cancel and does not tell the
    // listener.
    EXPECT_EQ(listener.cancels, 1);
}

// ---- Encoding helpers ----

TEST(HttpUtils, HttpEncodeStringTable) {
    // Characters are turned into UTF-8 and each byte into a lower-case escape, so U+00E9 becomes
    // %c3%a9. Control characters from 1 to 1f are escaped, while NUL and 7f pass unchanged. The
    // strings have a length so that the NUL row is not cut short.
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"abc", u"abc"},
        {u"x y", u"x%20y"},
        {u"/", u"%2f"},
        {u"\n", u"%0a"},
        {u"\u4e2d", u"%e4%b8%ad"},
        {u"\u00e9", u"%c3%a9"},
        {u" #&;/?:@=%,+$", u"%20%23%26%3b%2f%3f%3a%40%3d%25%2c%2b%24"},
        {u"-_.!~*'()<>\"", u"-_.!~*'()<>\""},
        {u"\x7f", u"\x7f"},
        {u"\x1f\x01", u"%1f%01"},
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(ZQXHttpUtils::HttpEncodeString(Z(c.in))), c.out);
}

TEST(HttpUtils, LogSafeURLHidesCredentialsSessionValuesAndQueries) {
    // Parameter names stay readable while their values become an ellipsis, up to the next
    // semicolon, slash or question mark. The whole query goes, names included. User info reaches
    // to the last @ before the path, so "a:b@c" is hidden as one; an @ after the first slash is
    // part of the path and stays.
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"http://h/a.zml", u"http://h/a.zml"},
        {u"http://h/a.zml?user=1&pw=2", u"http://h/a.zml?\u2026"},
        {u"http://h/a;jsessionid=S3CR3T;mid=42?x=1", u"http://h/a;jsessionid=\u2026;mid=\u2026?\u2026"},
        {u"http://h/dwr;httpSessionId=abc/x", u"http://h/dwr;httpSessionId=\u2026/x"},
        {u"https://player:s3cret@h:8080/a.zml", u"https://\u2026@h:8080/a.zml"},
        {u"http://a:b@c@h/x?q=1", u"http://\u2026@h/x?\u2026"},
        {u"http://h/a@b", u"http://h/a@b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(ZQXHttpUtils::LogSafeURL(Z(c.in))), c.out);
}

// A global, because the capture is a plain function and is installed here without a context
// pointer.
std::string gLogged;
void Keep(void*, int, const char* text, size_t n) {
    gLogged.append(text, n);
}

TEST(HttpUtils, LengthLogLineCarriesNoSessionText) {
    // Installed before the stub is built, so that lines logged while building are checked as well.
    ZQXDebug::SetCapture(&Keep, nullptr);
    gLogged.clear();
    StubPtr stub = Built("http://h/page;jsessionid=S3CR3T;mid=M1D?user=me&pw=P4SS");
    Feed(stub.p, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    // Taken off before the checks, so nothing logged later goes into gLogged.
    ZQXDebug::SetCapture(nullptr, nullptr);
    // The three bytes e2 80 a6 are the ellipsis in UTF-8. The misspelt word is matched as the stub
    // logs it, so the two must change together.
    EXPECT_NE(gLogged.find("ConnetentLength on \"http://h/page;jsessionid=\xe2\x80\xa6;mid=\xe2\x80\xa6?\xe2\x80\xa6\" is: 0"),
              std::string::npos)
        << gLogged;
    // Searches everything captured, not just the length line.
    for (const char* secret : {"S3CR3T", "M1D", "P4SS", "user=me"})
        EXPECT_EQ(gLogged.find(secret), std::string::npos) << secret;
}

} // namespace zqx_http_stub_test
