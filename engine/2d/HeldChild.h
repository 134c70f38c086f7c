// A child that a node keeps in a RefPtr member, beside its place among the parent's children.
#pragma once

#include <vector>

#include "base/RefPtr.h"

namespace cocos2d {

// Takes a held child off its parent (cleaning it up) and then lets the holder's reference go;
// nothing when the holder is empty. The child is still held while it leaves, so its onExit runs
// on a live node.
template <typename T>
void dropChild(RefPtr<T>& child) {
    if (child) {
        child->removeFromParentAndCleanup(true);
        child = nullptr;
    }
}

// The children a list of holders points at, in order, for a getter that shows them without
// sharing the holding.
template <typename T>
std::vector<T*> heldChildren(const std::vector<RefPtr<T>>& held) {
    std::vector<T*> children;
    children.reserve(held.size());
    for (const RefPtr<T>& child : held) {
        children.push_back(child.get());
    }
    return children;
}

}  // namespace cocos2d
