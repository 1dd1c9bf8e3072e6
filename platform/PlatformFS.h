#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File-system operations the way the engine's core sees them. Paths are UTF-8.
// Results are 0 on success and -1 on failure; nothing throws. No operation
// follows a symbolic link that lies inside what it removes, copies or moves:
// links are removed, copied and moved as links.
namespace PlatformFS {

// The longest path the system opens and the longest name of one file, in
// bytes (without the end 0).
constexpr int kLongestPath = PATH_MAX - 1;
constexpr int kLongestName = NAME_MAX;

// Creates the folder and its missing parents; 0 when the folder exists after.
int MakeDirs(const std::string& path);

// Removes a file, a link or a folder with everything in it; 0 when nothing
// remains at the path (a missing path counts as removed).
int RemoveAll(const std::string& path);

// Moves or renames. Fails when the destination already exists (a dangling
// link counts), and when moving a folder into itself. Across devices the
// item is copied, then the source removed; a failed copy leaves the source
// untouched and no partial destination.
int Move(const std::string& from, const std::string& to);

// Copies a file, a link or a folder with its contents. Fails when the
// destination already exists or lies inside the source; a failed copy leaves
// no partial destination.
int Copy(const std::string& from, const std::string& to);

// The names in a folder, without "." and "..", in the order the system
// returns them; -1 when the folder cannot be listed.
int ListNames(const std::string& folder, std::vector<std::string>& names);

// True when the path names a folder, following links.
bool IsDirectory(const std::string& path);

// When the file or folder at path (links followed) was last written, in
// milliseconds since 1970-01-01 UTC; false when nothing is there.
bool ModifiedMillis(const std::string& path, int64_t& millis);

// The size in bytes of the regular file at path (links followed); false
// when nothing is there or it is no regular file.
bool RegularFileBytes(const std::string& path, int64_t& bytes);

// The absolute path (a relative one taken from the working folder) with
// every link in its existing parts followed, the last part's included, "."
// and ".." folded; parts that do not exist yet are kept as written. False
// (resolved empty) when a link cannot be followed (dangling or a loop): the
// file it names could later appear anywhere.
bool ResolveWhole(const std::string& path, std::string& resolved);

// True when path lies strictly below folder once both are resolved whole
// (ResolveWhole): a link anywhere in path, its last part included, that
// leads out of folder makes it false.
bool ResolvesBelow(const std::string& path, const std::string& folder);

// Folders and files created below a trusted root folder. Below the root no
// existing link is ever followed (a planted one makes the step fail), and
// relative paths holding empty, "." or ".." parts are refused, so nothing is
// created outside the root. The root itself is created with its parents when
// first needed. The folder reached last stays open for the next call.
class TreeBelow {
public:
    explicit TreeBelow(const std::string& root);
    ~TreeBelow();
    TreeBelow(const TreeBelow&) = delete;
    TreeBelow& operator=(const TreeBelow&) = delete;

    // Creates the folders of rel ('/'-separated; empty: the root only). An
    // uncommitted file is discarded first.
    int MakeDirs(const std::string& rel);

    // Starts the one file being written, at rel: the bytes go to a hidden
    // temporary file beside it until Commit moves that over rel (replacing a
    // file or link there, never a folder). Discard, a new CreateFile or the
    // destructor removes an uncommitted file.
    int CreateFile(const std::string& rel);
    int Write(const void* data, size_t n);
    int Commit();
    void Discard();

private:
    int OpenDir(const std::string& rel);

    std::string root_;
    int rootFd_ = -1;
    std::string dirRel_; // the folder dirFd_ stands on
    int dirFd_ = -1;
    int fd_ = -1;
    std::string name_;
    std::string tempName_;
};

} // namespace PlatformFS
