#pragma once
#include <jsapi.h>

class ZQXResStub;

// The "audioitem" objects that stand for started plays: read-only
// "channel" and "id", and "lock"/"unlock" for the sound file of a file play.
namespace ZQXJSPlayObject {

// Registers the class in this runtime: its prototype, or null (reported).
JSObject* InitClass(JSContext* cx, JS::HandleObject global);

// A new object for the play (channel, id); stub is the file play's resource
// (a reference is taken, and given back when the object is collected), or
// null for an item play. Null (reported) on failure.
JSObject* Create(JSContext* cx, int channel, int id, ZQXResStub* stub);

} // namespace ZQXJSPlayObject
