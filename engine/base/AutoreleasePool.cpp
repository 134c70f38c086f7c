/*
 * Collects references for a later release. clear() swaps the list out before releasing, so
 * addObject can run inside a destructor without disturbing the loop, and repeats until no new
 * references have arrived.
 */
#include "base/AutoreleasePool.h"

#include <algorithm>

#include "base/Ref.h"

namespace cocos2d {

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool* pool = new AutoreleasePool();  // lives until exit: objects may autorelease late
    return pool;
}

AutoreleasePool::AutoreleasePool() {
    _objects.reserve(256);
    _draining.reserve(256);
}

void AutoreleasePool::addObject(Ref* object) {
    // Duplicates are kept: an object added twice is released twice.
    _objects.push_back(object);
}

void AutoreleasePool::clear() {
    while (!_objects.empty()) {
        _draining.swap(_objects);
        for (Ref* object : _draining) {
            object->release();
        }
        _draining.clear();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace cocos2d
