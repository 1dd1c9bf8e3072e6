/*
 * Runs OpenSSL sessions over the non-blocking descriptor of a PlatformSocket. A Start call builds
 * or borrows a context and StartTls ties a session to the descriptor through a custom BIO;
 * TlsHandshake is then called until it answers 1 or -1, and Read and Write pass through TlsRead
 * and TlsWrite. Client sessions share one context, guarded by a mutex together with the list of
 * trust files, while each server session gets its own.
 */
#include "PlatformSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <sys/socket.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Guards both gClientContext and gTrustFiles.
std::mutex gTlsMutex;
SSL_CTX* gClientContext = nullptr; // built on first use, rebuilt after AddTrustFile
std::vector<std::string> gTrustFiles;

// A socket BIO that writes with MSG_NOSIGNAL: a peer that went away must
// not raise SIGPIPE in the engine's process.
int SocketWrite(BIO* bio, const char* data, int n) {
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    BIO_clear_retry_flags(bio);
    ssize_t put;
    do {
        put = send(fd, data, static_cast<size_t>(n), MSG_NOSIGNAL);
    } while (put < 0 && errno == EINTR);
    // The retry flag is what makes SSL_get_error answer WANT_WRITE instead of a failure, so a full
    // socket only means "later".
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_write(bio);
    return static_cast<int>(put);
}

// A result of 0, the peer's end of stream, carries no retry flag and so does not count as "later".
int SocketRead(BIO* bio, char* data, int n) {
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    BIO_clear_retry_flags(bio);
    ssize_t got;
    do {
        got = recv(fd, data, static_cast<size_t>(n), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_read(bio);
    return static_cast<int>(got);
}

// Nothing is buffered here, so a flush has succeeded at once. OpenSSL flushes during the handshake
// and would take 0 as a failure.
long SocketCtrl(BIO*, int cmd, long, void*) {
    return cmd == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD* SocketMethod() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zqx socket");
        BIO_meth_set_write(m, SocketWrite);
        BIO_meth_set_read(m, SocketRead);
        BIO_meth_set_ctrl(m, SocketCtrl);
        // A BIO not marked as initialised refuses reads and writes.
        BIO_meth_set_create(m, [](BIO* b) {
            BIO_set_init(b, 1);
            return 1;
        });
        return m;
    }();
    return method;
}

// The shared client context with one reference for the caller.
SSL_CTX* ClientContext() {
    std::lock_guard<std::mutex> g(gTlsMutex);
    if (!gClientContext) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        if (!ctx) return nullptr;
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        // Makes a client handshake fail when the peer's chain does not verify.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_default_verify_paths(ctx);
        for (const std::string& file : gTrustFiles)
            SSL_CTX_load_verify_locations(ctx, file.c_str(), nullptr);
        gClientContext = ctx;
    }
    // Taken under the lock, so AddTrustFile cannot free the context before the caller holds its
    // own reference.
    SSL_CTX_up_ref(gClientContext);
    return gClientContext;
}

bool IsNumericHost(const char* host) {
    unsigned char addr[16];
    return inet_pton(AF_INET, host, addr) == 1 || inet_pton(AF_INET6, host, addr) == 1;
}

} // namespace

int PlatformSocket::AddTrustFile(const char* pemFile) {
    std::lock_guard<std::mutex> g(gTlsMutex);
    if (pemFile) {
        // Loads the file into a throwaway store first, so one without a certificate never enters
        // the list.
        X509_STORE* probe = X509_STORE_new();
        int ok = probe && X509_STORE_load_locations(probe, pemFile, nullptr) == 1;
        X509_STORE_free(probe);
        ERR_clear_error();
        if (!ok) return -1;
        gTrustFiles.push_back(pemFile);
    } else {
        gTrustFiles.clear();
    }
    SSL_CTX_free(gClientContext); // sessions already made keep their own reference
    gClientContext = nullptr;
    return 0;
}

int PlatformSocket::StartClientTls(const char* host) {
    if (!host || !*host) return -1;
    SSL_CTX* ctx = ClientContext();
    if (!ctx) return -1;
    int rc = StartTls(ctx, host, 0);
    // The session holds its own reference to the context, so the caller's can go whether StartTls
    // succeeded or not.
    SSL_CTX_free(ctx);
    return rc;
}

int PlatformSocket::StartServerTls(const char* certFile, const char* keyFile) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return -1;
    int rc = -1;
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile) == 1 &&
        SSL_CTX_use_PrivateKey_file(ctx, keyFile, SSL_FILETYPE_PEM) == 1 && SSL_CTX_check_private_key(ctx) == 1)
        rc = StartTls(ctx, nullptr, 1);
    SSL_CTX_free(ctx);
    ERR_clear_error();
    return rc;
}

int PlatformSocket::StartTls(void* context, const char* host, int server) {
    // One session per socket: a second Start call fails and leaves the first in place.
    if (lpTls) return -1;
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context));
    BIO* bio = ssl ? BIO_new(SocketMethod()) : nullptr;
    if (!bio) {
        SSL_free(ssl);
        return -1;
    }
    // Only the descriptor's number is stored. PlatformSocket still owns it and closes it.
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(iFd)));
    // The session takes over the BIO for both directions, so SSL_free releases it too.
    SSL_set_bio(ssl, bio, bio);
    // Lets SSL_write report a part of the data as taken, and lets a retry pass the same bytes from
    // another address.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (server) {
        SSL_set_accept_state(ssl);
    } else {
        // The name check: an address against the certificate's IP entries,
        // a name against its DNS entries (and sent as SNI).
        int named = IsNumericHost(host) ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host)
                                        : (SSL_set_tlsext_host_name(ssl, host) == 1 && SSL_set1_host(ssl, host) == 1);
        if (named != 1) {
            SSL_free(ssl);
            ERR_clear_error();
            return -1;
        }
        SSL_set_connect_state(ssl);
    }
    lpTls = ssl;
    iTlsFailure = "";
    return 0;
}

int PlatformSocket::TlsHandshake() {
    SSL* ssl = static_cast<SSL*>(lpTls);
    if (!ssl) return -1;
    // SSL_get_error also looks at this thread's error queue, so a leftover from an earlier call
    // could be taken for a failure of this one.
    ERR_clear_error();
    int rc = SSL_do_handshake(ssl);
    if (rc == 1) return 1;
    int err = SSL_get_error(ssl, rc);
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) return 0;
    // A certificate problem gives the more telling text, so it goes before the general one.
    long verify = SSL_get_verify_result(ssl);
    iTlsFailure = verify != X509_V_OK ? X509_verify_cert_error_string(verify) : "TLS handshake failed";
    ERR_clear_error();
    return -1;
}

int PlatformSocket::TlsRead(void* buf, int n) {
    SSL* ssl = static_cast<SSL*>(lpTls);
    ERR_clear_error();
    int got = SSL_read(ssl, buf, n);
    if (got > 0) return got;
    int err = SSL_get_error(ssl, got);
    ERR_clear_error();
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) return -2;
    // Only the peer's close notice is an end; a connection cut without one
    // may be a truncated answer.
    return err == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

// 0 means nothing was taken yet, and the caller must then offer the same bytes again. WANT_READ
// counts as well, since the session may need to read before it can write.
int PlatformSocket::TlsWrite(const void* buf, int n) {
    SSL* ssl = static_cast<SSL*>(lpTls);
    ERR_clear_error();
    int put = SSL_write(ssl, buf, n);
    if (put > 0) return put;
    int err = SSL_get_error(ssl, put);
    ERR_clear_error();
    return (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) ? 0 : -1;
}

// Sends no close notice, which is left to Shutdown. SSL_free accepts null, so a socket without TLS
// may come here too.
void PlatformSocket::TlsEnd() {
    SSL_free(static_cast<SSL*>(lpTls));
    lpTls = nullptr;
}
