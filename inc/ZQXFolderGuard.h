#pragma once
#include "ZQXString.h"

// Keeps paths inside trusted folders: the engine's writable folders for what
// scripts and pages may write, or one scheme's folder for what they may read.
//
// Paths are compared in their lexical form: '/'-separated, without empty or
// "." parts, each ".." taking the part before it away. So "a/../../b" cannot
// climb out of a folder and a path joined onto a folder cannot jump elsewhere
// with a leading "/". A path holding a 0 unit names no file and is refused.
//
// Writes go to a temporary file that is renamed over the target once it is
// whole, so a crash or a full disk never leaves half a file under the real
// name, and they never follow a link that stands below the trusted folder.
class ZQXFolderGuard {
public:
    ZQXFolderGuard() = default;

    // Trusts folder and everything below it; an empty folder is ignored.
    void AddFolder(const ZQXString& folder);
    void Clear() { iFolders.Free(); }

    // The lexical form of path ("/" for the root, "" for an empty or
    // unusable path; a relative path stays relative).
    static ZQXString Lexical(const ZQXString& path);
    // 0 when path lies strictly below folder, else -1. rel (when given)
    // receives the part below the folder, '/'-separated.
    static int Below(const ZQXString& folder, const ZQXString& path, ZQXString* rel = nullptr);
    // 0 when path lies strictly below folder once every link in both is
    // followed, path's last part included (a link that leads nowhere counts
    // as leading out), else -1. Relative paths count from the working
    // folder (a bundle given as a relative path).
    static int ResolvedBelow(const ZQXString& folder, const ZQXString& path);

    // 0 when path lies below one of the trusted folders, else -1.
    int Check(const ZQXString& path) const;
    // Check, and also below one of the folders once every link in the
    // existing parts of path, its last part included, is followed: a link
    // below a trusted folder that leads out of it (or leads nowhere) is
    // refused, whether the path is read, written, deleted or moved. 0 or -1.
    int CheckResolved(const ZQXString& path) const;
    // Writes n bytes as the whole content of the file at path, creating its
    // missing folders; 0, or -1 when path lies outside every trusted folder,
    // holds "@" (which no engine stream opens) or cannot be written.
    int WriteFile(const ZQXString& path, const void* data, int n) const;

private:
    ZQXStrings iFolders; // lexical forms
};
