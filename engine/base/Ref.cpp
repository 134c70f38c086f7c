/*
 * Keeps the count that decides an object's lifetime: release deletes at zero, while autorelease
 * leaves the count alone and registers the object with the shared pool.
 */
#include "base/Ref.h"

#include <cassert>

#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"

namespace cocos2d {

Ref::Ref() : _referenceCount(1) {}

Ref::~Ref() = default;

void Ref::retain() {
    assert(_referenceCount > 0 && "retain of a released object");
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0 && "release of a released object");
    --_referenceCount;
    if (_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

namespace detail {
// Bypasses the count, which still includes the creator's reference.
void deleteUninitialised(Ref* object) {
    delete object;
}
}  // namespace detail

}  // namespace cocos2d
