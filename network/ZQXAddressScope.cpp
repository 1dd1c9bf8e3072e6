/*
 * Sorts a raw address into a reach class by comparing its leading bytes, and gives each class a
 * name for text. IPv4 has its own rules; IPv6 forms that carry an IPv4 address in their last four
 * bytes are handed to them, so both spellings of a host get one answer. What no rule matches is
 * public.
 */
#include "ZQXAddressScope.h"

#include <cstring>

namespace {

ZQXAddressScope ScopeV4(const unsigned char* a) {
    if (a[0] == 0) return ZQXAddressScope::kThisHost;
    if (a[0] == 127) return ZQXAddressScope::kLoopback;
    if (a[0] == 169 && a[1] == 254) return ZQXAddressScope::kLinkLocal;
    // The mask keeps the top four bits: 172.16 to 172.31 are private, while 172.32 gives 32 and
    // stays public.
    if (a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168)) {
        return ZQXAddressScope::kPrivate;
    }
    // The carrier's shared space: never on the internet, often a home router.
    if (a[0] == 100 && (a[1] & 0xC0) == 64) return ZQXAddressScope::kPrivate;
    return ZQXAddressScope::kPublic;
}

} // namespace

ZQXAddressScope zqxAddressScope(const unsigned char* bytes, int length) {
    if (length == 4) return ScopeV4(bytes);
    // An address of any other length gets the private class, not the public one.
    if (length != 16) return ZQXAddressScope::kPrivate;
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    static const unsigned char kNat64[12] = {0, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0};
    if (memcmp(bytes, kMapped, 12) == 0 || memcmp(bytes, kNat64, 12) == 0) return ScopeV4(bytes + 12);
    static const unsigned char kZero[15] = {};
    if (memcmp(bytes, kZero, 15) == 0) {
        if (bytes[15] == 0) return ZQXAddressScope::kThisHost;
        if (bytes[15] == 1) return ZQXAddressScope::kLoopback;
    }
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) return ZQXAddressScope::kLinkLocal;
    // Unique local fc00::/7 and the old site-local fec0::/10.
    if ((bytes[0] & 0xFE) == 0xFC || (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0xC0)) {
        return ZQXAddressScope::kPrivate;
    }
    return ZQXAddressScope::kPublic;
}

const char* zqxAddressScopeText(ZQXAddressScope scope) {
    switch (scope) {
    case ZQXAddressScope::kPublic:
        return "public";
    case ZQXAddressScope::kThisHost:
        return "this machine";
    case ZQXAddressScope::kLoopback:
        return "loopback";
    case ZQXAddressScope::kLinkLocal:
        return "link-local";
    default:
        return "private network";
    }
}
