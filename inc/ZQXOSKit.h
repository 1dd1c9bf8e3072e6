#pragma once
#include <cstdint>

#include "ZQXString.h"

// A directory search started by ZQXOSKit::FindFirst. Every handle FindFirst
// returns is ended with Close, which also deletes it.
class ZQXFindFile {
public:
    // The current entry's bare name.
    virtual ZQXString Name() = 0;
    // The attribute filter given to FindFirst (not a property of the entry).
    virtual uint32_t Attribute() = 0;
    // 0 when it moved to the next match; -1 when none is left (the name then
    // keeps the last match).
    virtual int FindNext() = 0;
    virtual void Close() = 0;

protected:
    virtual ~ZQXFindFile() = default;
};

// The engine's file-system operations besides writing files through streams.
// Paths are absolute with "/" separators. The operations report no errors:
// each returns 0 whatever happened, and callers that need to know look at the
// file system themselves. Links are never followed while deleting, copying or
// moving: they are removed, copied and moved as links.
class ZQXOSKit {
public:
    // Creates the folder and any missing parents.
    static int MkDir(const ZQXString& path);
    // Removes a file, or a folder with everything in it.
    static int DeleteFile(const ZQXString& path);
    static int RmDir(const ZQXString& path);
    // Moves or renames; nothing happens when the destination exists.
    static int MoveFile(const ZQXString& from, const ZQXString& to);
    // Copies a file or a folder with its contents; nothing happens when the
    // destination exists. The int is not used.
    static int CopyFile(const ZQXString& from, const ZQXString& to, int);

    // Lists the pattern's folder (its path part) for names matching its
    // file-name part, with the dots taken out and split at the first "*" into
    // a prefix and a suffix. attrib 0 lists everything; otherwise folders
    // only pass with bit 0 set, and files pass unless attrib is exactly 1
    // (1 folders only, 2 files only, 3 both). Returns a handle on the first
    // match, or null when nothing matches or the folder cannot be listed.
    static ZQXFindFile* FindFirst(const ZQXString& pattern, uint32_t attrib);
};
