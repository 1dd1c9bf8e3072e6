/*
 * Gives the base object its defaults: equality and hash by address, streaming that does nothing,
 * and release by reference count.
 */
#include "ZQXObject.h"

#include "ZQXString.h"

ZQXString ZQXObject::ToString() const {
    return ZQXString(ZQX_T("{ZQXObject}"));
}

uint32_t ZQXObject::HashCode() const {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
}

int ZQXObject::Equals(const ZQXObject& other) const {
    return &other == this ? 1 : 0;
}

int ZQXObject::InstanceOf(const ZQXString&) const {
    return 0;
}

int ZQXObject::SaveToStream(ZQXStream*) {
    return 0;
}

int ZQXObject::LoadFmStream(ZQXStream*) {
    return 0;
}

int ZQXObject::Release() {
    if (--iRefCount > 0) return iRefCount;
    // Free runs before Releasei; the count is not read again after them.
    Free();
    Releasei();
    return 0;
}
