#pragma once
#include <string>
#include <cstdint>

// Resolved addresses of a host name, IPv4 and IPv6 alike, in the order the
// resolver gave them. The port is chosen when a socket opens.
class PlatformAddresses {
public:
    PlatformAddresses() = default;
    ~PlatformAddresses();
    PlatformAddresses(const PlatformAddresses&) = delete;
    PlatformAddresses& operator=(const PlatformAddresses&) = delete;

    int Count() const { return iCount; }
    void Clear();
    int CopyFrom(const PlatformAddresses& other); // 0, or -1 when memory ran out
    // Appends a raw socket address (a sockaddr_in or sockaddr_in6); 0, or -1
    // for another family or size.
    int Add(const void* sockaddr, int length);
    // Appends a numeric address in any form the resolver reads as one
    // ("127.0.0.1", "::1", and "127.1", "0x7f000001", "2130706433",
    // "0177.0.0.1" alike); 0, or -1 when the text is not one.
    int AddNumeric(const char* text);
    // Appends the IPv4 and IPv6 addresses of this machine's own network
    // interfaces, loopback included; 0, or -1 when they cannot be listed.
    int AddOwnInterfaces();

    const void* At(int i) const; // the stored sockaddr
    int LengthAt(int i) const;
    // The raw address i into out: 4 bytes for IPv4, 16 for IPv6; its count.
    int BytesAt(int i, unsigned char out[16]) const;
    // Address i as text ("127.0.0.1", "::1").
    std::string TextAt(int i) const;

private:
    struct Entry;
    Entry* lpEntries = nullptr;
    int iCount = 0;
    int iMax = 0;
};

// Resolves host into out (cleared first); 0 when at least one address was
// found, -1 otherwise. May block for as long as the name service takes.
typedef int (*PlatformResolver)(const char* host, PlatformAddresses& out);

// A host lookup on a thread of its own, so that its caller can give up at
// any moment: a name-service call cannot be interrupted.
class PlatformResolution {
public:
    // Starts resolving host through PlatformSocket::Resolve; null when no
    // thread could be started.
    static PlatformResolution* Start(const char* host);
    // 0 while pending; 1 when resolved (out filled); -1 when it failed.
    int Poll(PlatformAddresses& out);
    // Ends the caller's interest: the object goes when the lookup returns.
    void Abandon();

    PlatformResolution(const PlatformResolution&) = delete;
    PlatformResolution& operator=(const PlatformResolution&) = delete;

private:
    PlatformResolution() = default;
    ~PlatformResolution();
    static void* Run(void* self);
    void Drop();
    struct Shared;
    Shared* lpShared = nullptr;
};

// A TCP client socket that never blocks: Open starts the connection, and
// CanAcceptBytes reports when it is made. Every call returns at once, so a
// thread that polls it can notice at any moment that its work was called
// off. Writes never raise SIGPIPE.
class PlatformSocket {
public:
    // Looks the host up through the installed resolver (getaddrinfo unless a
    // test replaced it).
    static int Resolve(const char* host, PlatformAddresses& out);
    // Test seam: replaces the resolver; null restores getaddrinfo.
    static void SetResolver(PlatformResolver resolver);

    // Starts connecting to address i of addrs on port; null when no socket
    // could be made or the connection was refused at once.
    static PlatformSocket* Open(const PlatformAddresses& addrs, int i, int port);
    ~PlatformSocket(); // closes

    // 1 when a write would take bytes (the connection is made), 0 not yet,
    // -1 when the connection failed or broke.
    int CanAcceptBytes();
    // 1 when a read would return at once (bytes, the end, or an error), else 0.
    int HasBytesAvailable();
    // Bytes read; 0 at the end of the stream; -1 on an error; -2 when no
    // byte is there yet.
    int Read(void* buf, int n);
    // Bytes taken (possibly fewer than n, 0 when the socket is full); -1 on
    // an error.
    int Write(const void* buf, int n);
    // Ends both directions so that a peer (or a reader) sees the end now.
    void Shutdown();
    // Waits at most ms for the socket to become readable; 1 when it is, else 0.
    int WaitReadable(int ms);

    // TLS (OpenSSL) over the connected socket: after a Start call, Read,
    // Write, HasBytesAvailable and Shutdown carry the session's plain text,
    // once TlsHandshake has answered 1.
    //
    // The client checks the peer's certificate chain against the system's
    // trust store (SSL_CERT_FILE and SSL_CERT_DIR apply) and any file given
    // to AddTrustFile, and the certificate's name against host (a DNS name
    // or a numeric address). 0, or -1 when no session could be made.
    int StartClientTls(const char* host);
    // The server side, for the engine's own loopback servers (tests, tools):
    // PEM certificate chain and key files.
    int StartServerTls(const char* certFile, const char* keyFile);
    // 1 when the session is up, 0 while the handshake needs more bytes, -1
    // when it failed (an untrusted certificate or a wrong name included).
    int TlsHandshake();
    // Why the last handshake failed, for a log line; "" when it did not.
    const char* TlsFailure() const { return iTlsFailure; }
    // Adds a PEM file of trusted certificates to every later client session
    // (a private CA); null forgets the files added before. 0, or -1 when the
    // file holds no certificate.
    static int AddTrustFile(const char* pemFile);

    PlatformSocket(const PlatformSocket&) = delete;
    PlatformSocket& operator=(const PlatformSocket&) = delete;

private:
    explicit PlatformSocket(int fd) : iFd(fd) {}
    int StartTls(void* context, const char* host, int server);
    int TlsRead(void* buf, int n);
    int TlsWrite(const void* buf, int n);
    void TlsEnd();
    int iFd;
    int iConnected = 0;
    void* lpTls = nullptr; // the OpenSSL session (SSL*)
    const char* iTlsFailure = "";
    friend class PlatformListener;
};

// A listening TCP socket on 127.0.0.1 (or another address of this machine)
// for the engine's own tests and tools (scripted servers): an ephemeral
// port unless one is asked for.
class PlatformListener {
public:
    static PlatformListener* Open(int port); // null on failure
    // The same on another address of this machine (numeric, IPv4 or IPv6:
    // "127.0.0.2", or an interface's own address).
    static PlatformListener* OpenOn(const char* address, int port);
    ~PlatformListener();
    int Port() const { return iPort; }
    // Waits at most ms for a connection; the connected socket's descriptor
    // wrapped as a PlatformSocket, or null on time-out or error.
    PlatformSocket* Accept(int ms);

    PlatformListener(const PlatformListener&) = delete;
    PlatformListener& operator=(const PlatformListener&) = delete;

private:
    PlatformListener(int fd, int port) : iFd(fd), iPort(port) {}
    int iFd;
    int iPort;
    friend class PlatformSocket;
};
