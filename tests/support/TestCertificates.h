#pragma once
// A certificate authority and a server certificate made at run time (P-256
// keys), written as PEM files into a folder: for https test servers whose
// CA the client is told to trust, or not. The CA can issue more server
// certificates, for another name or with a validity that already ended.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

class TestCertificates {
public:
    std::string caFile, certFile, keyFile;

    // A server certificate of the CA, and its key.
    struct Leaf {
        std::string certFile, keyFile;
    };

    // A CA named caName, and a certificate for subjectAltName (for example
    // "IP:127.0.0.1" or "DNS:example.test") that it signs.
    TestCertificates(const std::string& folder, const std::string& caName, const std::string& altName)
        : iFolder(folder), iName(caName), iCAKey(EVP_EC_gen("P-256")) {
        iCA = Make(caName, iCAKey, nullptr, iCAKey, "critical,CA:TRUE", "", -3600, 3600L * 24);
        caFile = folder + "/" + caName + "-ca.pem";
        WriteCert(caFile, iCA);
        Leaf server = Issue("server", altName);
        certFile = server.certFile;
        keyFile = server.keyFile;
    }
    ~TestCertificates() {
        X509_free(iCA);
        EVP_PKEY_free(iCAKey);
    }
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // A certificate for altName signed by this CA, valid from `from` to `to`
    // seconds from now (a `to` below 0: expired), in files named after
    // name.
    Leaf Issue(const std::string& name, const std::string& altName, long from = -3600, long to = 3600L * 24) {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* leaf = Make(name, key, iCA, iCAKey, "CA:FALSE", altName, from, to);
        Leaf out{iFolder + "/" + iName + "-" + name + ".pem", iFolder + "/" + iName + "-" + name + ".key"};
        WriteCert(out.certFile, leaf);
        if (FILE* f = fopen(out.keyFile.c_str(), "w")) {
            PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
            fclose(f);
        }
        X509_free(leaf);
        EVP_PKEY_free(key);
        return out;
    }

private:
    std::string iFolder, iName;
    EVP_PKEY* iCAKey;
    X509* iCA = nullptr;

    static X509* Make(const std::string& name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                      const char* constraints, const std::string& altName, long from, long to) {
        static long serial = 1;
        X509* x = X509_new();
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
        X509_gmtime_adj(X509_getm_notBefore(x), from);
        X509_gmtime_adj(X509_getm_notAfter(x), to);
        X509_set_pubkey(x, key);
        X509_NAME* n = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name.c_str()), -1,
                                   -1, 0);
        X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : n);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
        Extend(x, &ctx, NID_basic_constraints, constraints);
        if (!issuer) Extend(x, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
        if (!altName.empty()) Extend(x, &ctx, NID_subject_alt_name, altName.c_str());
        X509_sign(x, issuerKey, EVP_sha256());
        return x;
    }
    static void Extend(X509* x, X509V3_CTX* ctx, int nid, const char* value) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
        X509_add_ext(x, e, -1);
        X509_EXTENSION_free(e);
    }
    static void WriteCert(const std::string& path, X509* x) {
        if (FILE* f = fopen(path.c_str(), "w")) {
            PEM_write_X509(f, x);
            fclose(f);
        }
    }
};
