#pragma once

class ZQXString;

// Owner-only folders and files for the engine's secrets (cookie jars hold
// the saved user's password digest).
namespace ZQXPrivateFiles {

// Sets an existing folder to mode 0700; -1 when it is a link or no folder.
int RestrictFolder(const ZQXString& path);
// Makes sure a regular file with mode 0600 stands at path before it is
// written (an existing one keeps its content until the writer truncates it);
// -1 when the path holds a link or anything but a regular file.
int PrepareFile(const ZQXString& path);

} // namespace ZQXPrivateFiles
