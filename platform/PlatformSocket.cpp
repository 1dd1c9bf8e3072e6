/*
 * Keeps lists of raw IPv4 and IPv6 addresses and opens, accepts and polls non-blocking TCP sockets
 * on them. A lookup fills a PlatformAddresses, PlatformSocket::Open starts a connection to one
 * entry of it, and CanAcceptBytes then tells when that connection stands. Read and Write use the
 * descriptor directly until a TLS session is attached, then hand over to it. PlatformResolution
 * runs the same lookup on a detached thread and shares the result through a block with two
 * holders. The installed resolver is process-wide and is swapped atomically.
 */
#include "PlatformSocket.h"
#include "PlatformThread.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <atomic>
#include <cstdlib>

// sockaddr_storage has room for either family, so both kinds share one array. length keeps the
// real size, which connect and bind need.
struct PlatformAddresses::Entry {
    sockaddr_storage addr;
    socklen_t length;
};

PlatformAddresses::~PlatformAddresses() {
    free(lpEntries);
}

void PlatformAddresses::Clear() {
    iCount = 0;
}

// Family and size must agree, because BytesAt and the port code pick the structure from the family
// alone.
int PlatformAddresses::Add(const void* sockaddr, int length) {
    const auto* sa = static_cast<const struct sockaddr*>(sockaddr);
    bool v4 = sa->sa_family == AF_INET && length == static_cast<int>(sizeof(sockaddr_in));
    bool v6 = sa->sa_family == AF_INET6 && length == static_cast<int>(sizeof(sockaddr_in6));
    if (!v4 && !v6) return -1;
    // The room doubles from 4 (4, 8, 16). realloc's result is kept apart until checked, so that
    // when memory runs out the old list stays whole and owned.
    if (iCount == iMax) {
        int max = iMax ? iMax * 2 : 4;
        auto* grown = static_cast<Entry*>(realloc(lpEntries, sizeof(Entry) * max));
        if (!grown) return -1;
        lpEntries = grown;
        iMax = max;
    }
    memset(&lpEntries[iCount].addr, 0, sizeof(sockaddr_storage));
    memcpy(&lpEntries[iCount].addr, sockaddr, length);
    lpEntries[iCount].length = static_cast<socklen_t>(length);
    ++iCount;
    return 0;
}

int PlatformAddresses::AddOwnInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return -1;
    for (const ifaddrs* at = list; at; at = at->ifa_next) {
        if (!at->ifa_addr) continue;
        const int family = at->ifa_addr->sa_family;
        // ifaddrs gives no length, so the size follows from the family. Entries of other families,
        // such as link-layer ones, are passed over.
        if (family == AF_INET) Add(at->ifa_addr, sizeof(sockaddr_in));
        if (family == AF_INET6) Add(at->ifa_addr, sizeof(sockaddr_in6));
    }
    freeifaddrs(list);
    return 0;
}

int PlatformAddresses::AddNumeric(const char* text) {
    // The resolver reads these forms without asking any name service, and
    // so does every connection made to them.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* list = nullptr;
    if (!text || getaddrinfo(text, nullptr, &hints, &list) != 0) return -1;
    const int added = list ? Add(list->ai_addr, static_cast<int>(list->ai_addrlen)) : -1;
    freeaddrinfo(list);
    return added;
}

// other must be a different object, since Clear would empty it before the loop. On failure the
// entries copied so far remain.
int PlatformAddresses::CopyFrom(const PlatformAddresses& other) {
    Clear();
    for (int i = 0; i < other.iCount; ++i)
        if (Add(other.At(i), other.LengthAt(i)) != 0) return -1;
    return 0;
}

// i is not checked against the count. The pointer leads into the array, which a later Add may
// move.
const void* PlatformAddresses::At(int i) const {
    return &lpEntries[i].addr;
}

int PlatformAddresses::LengthAt(int i) const {
    return static_cast<int>(lpEntries[i].length);
}

int PlatformAddresses::BytesAt(int i, unsigned char out[16]) const {
    const sockaddr_storage& a = lpEntries[i].addr;
    if (a.ss_family == AF_INET) {
        memcpy(out, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, 4);
        return 4;
    }
    memcpy(out, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, 16);
    return 16;
}

std::string PlatformAddresses::TextAt(int i) const {
    unsigned char bytes[16];
    const int n = BytesAt(i, bytes);
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(n == 4 ? AF_INET : AF_INET6, bytes, text, sizeof text);
    return text;
}

namespace {

int SystemResolve(const char* host, PlatformAddresses& out) {
    out.Clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0) return -1;
    for (addrinfo* a = list; a; a = a->ai_next)
        out.Add(a->ai_addr, static_cast<int>(a->ai_addrlen));
    freeaddrinfo(list);
    return out.Count() > 0 ? 0 : -1;
}

// Atomic because lookup threads load it while another thread may replace it.
std::atomic<PlatformResolver> gResolver{&SystemResolve};

int SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    return flags < 0 ? -1 : fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// poll() on one descriptor for `events`; the revents, 0 on time-out, -1 on error.
int PollOne(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int rc;
    do {
        rc = poll(&p, 1, ms);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return -1;
    return rc == 0 ? 0 : p.revents;
}

} // namespace

int PlatformSocket::Resolve(const char* host, PlatformAddresses& out) {
    // Cleared before the host is checked, so an empty host does not leave old addresses behind.
    out.Clear();
    if (!host || !*host) return -1;
    return gResolver.load()(host, out);
}

void PlatformSocket::SetResolver(PlatformResolver resolver) {
    gResolver.store(resolver ? resolver : &SystemResolve);
}

PlatformSocket* PlatformSocket::Open(const PlatformAddresses& addrs, int i, int port) {
    if (i < 0 || i >= addrs.Count() || port <= 0 || port > 65535) return nullptr;
    // The port goes into a local copy, so the list stays unchanged and can serve several ports.
    sockaddr_storage addr{};
    memcpy(&addr, addrs.At(i), addrs.LengthAt(i));
    if (addr.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(static_cast<uint16_t>(port));
    else
        reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port = htons(static_cast<uint16_t>(port));
    int fd = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // Must come before connect, which would otherwise block until the connection is made or fails.
    if (SetNonBlocking(fd) < 0) {
        close(fd);
        return nullptr;
    }
    int one = 1;
    // Small writes go out at once instead of waiting to be joined with later ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), static_cast<socklen_t>(addrs.LengthAt(i)));
    // EINPROGRESS is the usual answer of a non-blocking connect. After EINTR the attempt also goes
    // on in the background, so both are left for CanAcceptBytes to settle.
    if (rc < 0 && errno != EINPROGRESS && errno != EINTR) {
        close(fd);
        return nullptr;
    }
    auto* s = new PlatformSocket(fd);
    s->iConnected = rc == 0 ? 1 : 0;
    return s;
}

PlatformSocket::~PlatformSocket() {
    // The session goes first because its BIO still refers to this descriptor by number.
    TlsEnd();
    close(iFd);
}

int PlatformSocket::CanAcceptBytes() {
    int ev = PollOne(iFd, POLLOUT, 0);
    if (ev < 0) return -1;
    // While connecting, poll reports the socket once the attempt has ended, well or badly, and
    // SO_ERROR tells which. A refused connection gives a nonzero ev and err ECONNREFUSED, hence
    // -1. After a success this check is not repeated.
    if (!iConnected) {
        if (ev == 0) return 0;
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(iFd, SOL_SOCKET, SO_ERROR, &err, &len) < 0 || err != 0) return -1;
        iConnected = 1;
    }
    if (ev & (POLLERR | POLLNVAL)) return -1;
    return (ev & POLLOUT) ? 1 : 0;
}

int PlatformSocket::HasBytesAvailable() {
    // OpenSSL may already have taken these bytes off the socket and decrypted them, where poll
    // cannot see them.
    if (lpTls && SSL_pending(static_cast<SSL*>(lpTls)) > 0) return 1;
    int ev = PollOne(iFd, POLLIN, 0);
    return ev != 0 ? 1 : 0; // errors and hang-ups read at once too
}

int PlatformSocket::Read(void* buf, int n) {
    // This 0 looks the same as the end of the stream, so a caller that watches for the end must
    // ask for at least one byte.
    if (n <= 0) return 0;
    if (lpTls) return TlsRead(buf, n);
    ssize_t got;
    do {
        got = recv(iFd, buf, static_cast<size_t>(n), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? -2 : -1;
    return static_cast<int>(got);
}

// A full socket answers 0 here, while Read answers -2 for "not yet", because its 0 means the end.
// After a short count the caller offers the rest again: 300 taken of 1000 leaves 700 to send.
int PlatformSocket::Write(const void* buf, int n) {
    if (n <= 0) return 0;
    if (lpTls) return TlsWrite(buf, n);
    ssize_t put;
    do {
        put = send(iFd, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
    } while (put < 0 && errno == EINTR);
    if (put < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    return static_cast<int>(put);
}

void PlatformSocket::Shutdown() {
    // The close notice, so the peer sees a clean end.
    if (lpTls && SSL_is_init_finished(static_cast<SSL*>(lpTls))) SSL_shutdown(static_cast<SSL*>(lpTls));
    // Comes after the close notice, which could not be sent any more otherwise. The descriptor
    // itself stays open until the destructor.
    shutdown(iFd, SHUT_RDWR);
}

int PlatformSocket::WaitReadable(int ms) {
    if (lpTls && SSL_pending(static_cast<SSL*>(lpTls)) > 0) return 1;
    return PollOne(iFd, POLLIN, ms) > 0 ? 1 : 0;
}

PlatformListener* PlatformListener::Open(int port) {
    return OpenOn("127.0.0.1", port);
}

PlatformListener* PlatformListener::OpenOn(const char* address, int port) {
    PlatformAddresses where;
    if (where.AddNumeric(address) != 0) return nullptr;
    sockaddr_storage addr{};
    socklen_t len = static_cast<socklen_t>(where.LengthAt(0));
    memcpy(&addr, where.At(0), len);
    int fd = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    int one = 1;
    // Lets a restarted server bind its port again while old connections still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (addr.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(static_cast<uint16_t>(port));
    else
        reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port = htons(static_cast<uint16_t>(port));
    // getsockname overwrites addr with what was really bound. With port 0 the kernel picks a free
    // one, say 40123, and that number becomes Port().
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) < 0 || listen(fd, 16) < 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) < 0) {
        close(fd);
        return nullptr;
    }
    const int bound = addr.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port)
                                                : ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return new PlatformListener(fd, bound);
}

PlatformListener::~PlatformListener() {
    close(iFd);
}

PlatformSocket* PlatformListener::Accept(int ms) {
    if (PollOne(iFd, POLLIN, ms) <= 0) return nullptr;
    int fd = accept4(iFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    // On Linux an accepted socket does not inherit the non-blocking mode, so it is set here.
    if (SetNonBlocking(fd) < 0) {
        close(fd);
        return nullptr;
    }
    auto* s = new PlatformSocket(fd);
    // An accepted connection already stands, so CanAcceptBytes can skip its SO_ERROR check.
    s->iConnected = 1;
    return s;
}

struct PlatformResolution::Shared {
    std::atomic<int> holders{2}; // the caller and the lookup thread
    std::atomic<int> status{0};  // 0 pending, 1 resolved, -1 failed
    char* host = nullptr;
    PlatformAddresses result;
};

PlatformResolution* PlatformResolution::Start(const char* host) {
    auto* r = new PlatformResolution;
    r->lpShared = new Shared;
    r->lpShared->host = strdup(host ? host : "");
    int error = 0;
    PlatformThread* t = r->lpShared->host ? PlatformThread::Start(&PlatformResolution::Run, r, &error) : nullptr;
    if (!t) {
        free(r->lpShared->host);
        delete r->lpShared;
        r->lpShared = nullptr;
        delete r;
        return nullptr;
    }
    // Nobody joins the thread. It reports through status and lets go of the object through Drop.
    t->Detach();
    delete t;
    return r;
}

void* PlatformResolution::Run(void* self) {
    auto* r = static_cast<PlatformResolution*>(self);
    int rc = PlatformSocket::Resolve(r->lpShared->host, r->lpShared->result);
    // Stored only after result is complete, so a Poll that sees 1 may read result without a lock.
    r->lpShared->status.store(rc == 0 ? 1 : -1);
    // Must be the last use of r, since this may delete it.
    r->Drop();
    return nullptr;
}

// out is left alone while the lookup is pending or when it failed. The result stays in place, so a
// later call copies it again.
int PlatformResolution::Poll(PlatformAddresses& out) {
    int status = lpShared->status.load();
    if (status == 1 && out.CopyFrom(lpShared->result) != 0) return -1;
    return status;
}

// Also needed after Poll has given a final answer, as the caller's share is released nowhere else.
// Call it once and do not touch the object afterwards.
void PlatformResolution::Abandon() {
    Drop();
}

void PlatformResolution::Drop() {
    // fetch_sub returns the count before the subtraction. The first holder to leave sees 2 and
    // keeps the object, the second sees 1 and deletes it, whichever of the two it is.
    if (lpShared->holders.fetch_sub(1) == 1) delete this;
}

PlatformResolution::~PlatformResolution() {
    free(lpShared->host);
    delete lpShared;
}
