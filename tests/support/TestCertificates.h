#pragma once
// A certificate authority and a server certificate made at run time (P-256
// keys), written as PEM files into a folder: for https test servers whose
// CA the client is told to trust, or not.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

class TestCertificates {
public:
    std::string caFile, certFile, keyFile;

    // A CA named caName, and a certificate for subjectAltName (for example
    // "IP:127.0.0.1" or "DNS:example.test") that it signs.
    TestCertificates(const std::string& folder, const std::string& caName, const std::string& altName) {
        EVP_PKEY* caKey = EVP_EC_gen("P-256");
        X509* ca = Make(caName, caKey, nullptr, caKey, "critical,CA:TRUE", "");
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* leaf = Make("server", key, ca, caKey, "CA:FALSE", altName);
        caFile = folder + "/" + caName + "-ca.pem";
        certFile = folder + "/" + caName + "-server.pem";
        keyFile = folder + "/" + caName + "-server.key";
        WriteCert(caFile, ca);
        WriteCert(certFile, leaf);
        if (FILE* f = fopen(keyFile.c_str(), "w")) {
            PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
            fclose(f);
        }
        X509_free(leaf);
        X509_free(ca);
        EVP_PKEY_free(key);
        EVP_PKEY_free(caKey);
    }

private:
    static X509* Make(const std::string& name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                      const char* constraints, const std::string& altName) {
        static long serial = 1;
        X509* x = X509_new();
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24);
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
