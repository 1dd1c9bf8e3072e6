#pragma once
#include <jsapi.h>

// The script class "ZQXRandom": repeatable pseudo-random streams, one state
// per object, from the engine's linear congruential generator.
//
//   var r = new ZQXRandom(0);   // a script integer seeds; anything else
//   r.getValue();               // takes the clock. 38, 7716, 10486, ...
//   r.setSeed(0);               // restarts the stream
//
// The state lives in the object's own slot and reads back with bit 0
// cleared, as the stream has always been defined. Only objects of this class
// carry a state: the constructor called without new makes a new object just
// the same, and the methods do nothing on any other object.
extern const JSClass zqxJSRandomClass;

// Registers the class on the current global. 0, or -1 (reported).
int InitJSRandom(JSContext* cx);
