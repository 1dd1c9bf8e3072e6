#pragma once
#include <cstddef>
#include <string>
#include <vector>

// File-system operations the way the engine's core sees them. Paths are UTF-8.
// Results are 0 on success and -1 on failure; nothing throws. No operation
// follows a symbolic link that lies inside what it removes, copies or moves:
// links are removed, copied and moved as links.
namespace PlatformFS {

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

// Creates the folders of rel (components separated by '/') one by one below
// root. root is trusted and created with its parents when missing; below it
// no existing link is followed, and components "." , ".." and empty ones are
// refused; an empty rel only makes sure root exists. 0 when every folder
// exists after.
int MakeDirsBelow(const std::string& root, const std::string& rel);

// A new file at rel below root, written in full before it appears under its
// name. Missing folders on the way are created as MakeDirsBelow does; no
// existing link below root is followed. Until Commit the bytes go to a hidden
// temporary file beside the target; Commit moves it over the target (an
// existing file or link there is replaced, a folder is not). Discard (and the
// destructor, when neither was called) removes the temporary file.
class NewFileBelow {
public:
    NewFileBelow() = default;
    ~NewFileBelow();
    NewFileBelow(const NewFileBelow&) = delete;
    NewFileBelow& operator=(const NewFileBelow&) = delete;

    int Open(const std::string& root, const std::string& rel);
    int Write(const void* data, size_t n);
    int Commit();
    void Discard();

private:
    int dirFd_ = -1;
    int fd_ = -1;
    std::string name_;
    std::string tempName_;
};

} // namespace PlatformFS
