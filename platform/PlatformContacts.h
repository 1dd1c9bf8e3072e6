#pragma once
#include <string>
#include <vector>

// One address-book entry.
struct PlatformContact {
    std::string givenName;
    std::string familyName;
    std::vector<std::string> phones;
};

// The device's address book. Scripts (pages may come over HTTP) must not
// read the user's contacts, and Linux has no address book the engine could
// ask for consent: there are none, unless a test installs a fixture source.
namespace PlatformContacts {

// Every contact in the source's order; -1 when there is no address book.
int ReadAll(std::vector<PlatformContact>& out);

// Test option: serve these contacts (not copied; null: no address book
// again).
void UseFixtureForTests(const std::vector<PlatformContact>* fixture);

} // namespace PlatformContacts
