#pragma once
#include <cstddef>

// Files and folders readable by their owner only, for secrets such as saved
// credentials. Paths are UTF-8. Results are 0 on success, -1 on failure; a
// symbolic link at the path is never followed.
namespace PlatformPrivateFile {

// Sets an existing folder to mode 0700. Fails when the path is a link or not
// a folder.
int RestrictFolder(const char* path);

// Makes sure a regular file exists at path with mode 0600: creates it empty
// when missing and restricts an existing one (its content is kept). Fails
// when the path is a link or anything but a regular file.
int PrepareFile(const char* path);

// Writes data as the whole content of the regular file at path, with mode
// 0600 before a byte is written: creates it when missing, truncates and
// restricts an existing one, in one open. Fails, writing nothing, when the
// path is a link or anything but a regular file; -1 too when a write failed.
int WriteFile(const char* path, const void* data, size_t size);

} // namespace PlatformPrivateFile
