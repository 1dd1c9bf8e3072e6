#pragma once
#include "ZQXString.h"

class ZQXAppContext;
class ZQXEngine;

// A page from a public address is a guest: its application's storage is a
// partition of its own, one folder per site ("Documents/guests/<site>")
// holding its save (with its temp folder in it, so that it can name its
// recordings and photos), cache and fonts folders. Everything the guest
// names resolves there and only there; the bundle's folders and the
// player's are not mapped for it at all.
namespace ZQXGuestPartition {

// Makes the running application's context the guest's of its site, its
// folders made.
void Enter(ZQXEngine* engine);

// The running application's context when it is a guest's, else null.
const ZQXAppContext* Guest(ZQXEngine* engine);

// The path in the guest's save folder that a name it gives stands for:
// a plain name, an absolute one or a "file://" URL, each below that folder
// ("/" its top); empty for any other scheme ("dod://", "res://", ...), a
// name that climbs out or leads out through a link, and then why says why.
ZQXString Resolve(const ZQXAppContext& guest, const ZQXString& name, const char** why);

// The guest's temp folder: "temp" of its save folder.
ZQXString TempFolder(const ZQXAppContext& guest);

// A path of the guest's save folder as the guest sees it: relative to that
// folder (no path of the machine).
ZQXString Shown(const ZQXAppContext& guest, const ZQXString& path);

} // namespace ZQXGuestPartition
