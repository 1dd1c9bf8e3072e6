#pragma once

class ZQXString;

// Owner-only folders and files for the engine's secrets (cookie jars hold
// the saved user's password digest).
namespace ZQXPrivateFiles {

// Sets an existing folder to mode 0700; -1 when it is a link or no folder.
int RestrictFolder(const ZQXString& path);
// Writes data as the whole content of a regular file with mode 0600 at
// path (set before a byte is written), in one open; -1 when the path holds
// a link or anything but a regular file, or a write failed.
int WriteFile(const ZQXString& path, const void* data, int size);

} // namespace ZQXPrivateFiles
