#pragma once

// How near the player an address lies: a page from the internet may reach
// only public addresses; the others are the player's own machine and the
// networks it sits in.
enum class ZQXAddressScope {
    kPublic,
    kThisHost,  // 0.0.0.0/8, :: (connecting there reaches this machine)
    kLoopback,  // 127/8, ::1
    kLinkLocal, // 169.254/16, fe80::/10
    kPrivate,   // 10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7, fec0::/10
};

// The scope of a raw address: 4 bytes of IPv4 or 16 of IPv6, where an
// IPv4-mapped (::ffff:0:0/96) or NAT64 (64:ff9b::/96) address counts as the
// IPv4 address it carries. Any other length counts as private: what cannot
// be told is not reached.
ZQXAddressScope zqxAddressScope(const unsigned char* bytes, int length);

// The scope in words for a log line ("loopback", "private network", ...).
const char* zqxAddressScopeText(ZQXAddressScope scope);
