/*
 * Hands out a copy of the installed fixture's contacts, or returns -1 with out untouched while
 * there is none.
 */
#include "PlatformContacts.h"

#include <atomic>

namespace PlatformContacts {
namespace {

// Only the pointer is kept, so the vector must stay alive and unchanged while ReadAll may copy it.
std::atomic<const std::vector<PlatformContact>*> gFixture{nullptr};

} // namespace

int ReadAll(std::vector<PlatformContact>& out) {
    const std::vector<PlatformContact>* fixture = gFixture.load();
    if (!fixture) return -1;
    out = *fixture;
    return 0;
}

void UseFixtureForTests(const std::vector<PlatformContact>* fixture) {
    gFixture.store(fixture);
}

} // namespace PlatformContacts
