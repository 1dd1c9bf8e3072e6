#pragma once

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

} // namespace PlatformPrivateFile
