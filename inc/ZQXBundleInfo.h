#pragma once
#include "ZQXString.h"

// Where the application bundle and the home folder are, and what the bundle
// and the device say about themselves. The shell sets the two folders once
// at start (from --bundle and --home).
class ZQXBundleInfo {
public:
    static void SetFolders(const ZQXString& bundle, const ZQXString& home);
    static ZQXString BundlePath(); // the bundle's resource folder
    static ZQXString HomePath();   // the application's home folder

    // From the bundle's "Info.xml" (<Info CFBundleIdentifier="..."
    // CFBundleVersion="..."/>); "" when the file or the attribute is missing.
    static ZQXString Identifier();
    static ZQXString Version();

    // A random identifier of this installation, kept in the home folder
    // (".device-id"); "" when it cannot be kept.
    static ZQXString DeviceId();
    // The operating system's version.
    static ZQXString SystemVersion();
};
