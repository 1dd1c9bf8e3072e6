#pragma once

class ZQXEngine;
class ZQXFolderGuard;

// The folders scripts and their downloads may write, delete, move or copy
// into: save, cache and temp. The resource folder (with the widget folder
// in it) is read-only to every script: its pages run with local rights.
// For a guest (a page from a public address), its partition's folder only.
void zqxWritableFolders(ZQXEngine* engine, ZQXFolderGuard& guard);
