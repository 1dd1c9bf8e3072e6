// The process-wide caches sit under the profile's caches folder; this file
// is its own process, so the singletons are made here first.
#include "AdNetImageCache.h"
#include "AdNetLocalizer.h"
#include "AdNetProfile.h"
#include "PlatformFS.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// The shared profile is filled in before the first SharedCache() and SharedLocalizer() calls,
// because the folders are made under its caches folder at that point. Later calls must return the
// same objects.
TEST(AdNetSharedFolders, MadeUnderTheCachesFolderOnFirstUse) {
    TempDir dir;
    AdNetProfile& p = AdNetProfile::Shared();
    p.cachesFolder = dir.Path();
    p.languages = {"fr"};
    p.locale = "fr_CA";
    AdNetImageCache& cache = AdNetImageCache::SharedCache();
    EXPECT_EQ(dir / "adnet/image_cache", cache.Folder());
    EXPECT_TRUE(PlatformFS::IsDirectory(dir / "adnet/image_cache"));
    EXPECT_EQ(&cache, &AdNetImageCache::SharedCache());

    AdNetLocalizer& localizer = AdNetLocalizer::SharedLocalizer();
    EXPECT_TRUE(PlatformFS::IsDirectory(dir / "adnet/localization_cache/20100908"));
    EXPECT_EQ(dir / "adnet/localization_cache/20100908/fr.strings", localizer.StringsPathForLanguage("fr"));
    EXPECT_EQ("fr", localizer.PreferredLanguage());
    EXPECT_EQ(std::optional<std::string>("fr_CA"), localizer.CurrentLocale());
    // Nothing here puts a fr.strings file in the new folder, so the text comes back the same as
    // its key.
    EXPECT_EQ("Done", localizer.LocalizedStringForKey("Done"));
    EXPECT_EQ(&localizer, &AdNetLocalizer::SharedLocalizer());
}

// Uses profiles of its own, leaving the shared one alone. The second has only the save folder in
// common with the first, so an equal identifier must have come from there.
TEST(AdNetSharedFolders, DeviceIdentifierIsKeptInTheSaveFolder) {
    TempDir dir;
    AdNetProfile p;
    p.saveFolder = dir.Path();
    const std::string id = p.DeviceIdentifier();
    EXPECT_EQ(40u, id.size());
    AdNetProfile again;
    again.saveFolder = dir.Path();
    EXPECT_EQ(id, again.DeviceIdentifier()); // the same installation
    AdNetProfile none;
    // The setting "none" yields an empty identifier instead of a made-up one.
    none.deviceIdentifier = "none";
    EXPECT_EQ("", none.DeviceIdentifier());
}

} // namespace
