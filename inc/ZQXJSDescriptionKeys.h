#pragma once
#include <jsapi.h>

// The keys of a description as a property read finds them: its own,
// enumerable or not, then what it inherits (a class's prototype,
// Object.create), nearest first, each once. Object.prototype's keys belong
// to no description, nor does a prototype's "constructor". At most
// kDescriptionChainDepth objects of the chain are looked through. False
// when the keys could not be read (a pending error, or a stopped run).
constexpr int kDescriptionChainDepth = 16;
bool zqxJSDescriptionKeys(JSContext* cx, JS::HandleObject obj, JS::MutableHandleIdVector ids);
