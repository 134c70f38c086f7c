/*
 * Takes the second child list through the same life as ordinary children: entering, exiting,
 * cleanup, tinting, fading and drawing. visit updates the transform, then visitChildren
 * interleaves both lists around the node's own draw. Callbacks may add or remove nodes, so
 * drawing, entering and exiting walk a retained copy and check that each node still has this
 * parent. Adding and removing keep a child's parent pointer in step with its place in the list.
 */
#include "ui/ProtectedNode.h"

#include "base/RefPtr.h"

namespace cocos2d {
namespace ui {

namespace {

// Pairs with releaseAll. Between the two calls the raw pointers stay valid, even if a callback
// removes a node from its parent.
void retainAll(const std::vector<Node*>& nodes) {
    for (Node* node : nodes) {
        node->retain();
    }
}

void releaseAll(std::vector<Node*>& nodes) {
    for (Node* node : nodes) {
        node->release();
    }
    nodes.clear();
}

// Stable by local z; the lists are short and nearly always sorted already.
void sortByZ(std::vector<Node*>& list) {
    // An insertion sort: for z 0, 2, -1 the last node is lifted out, 2 and 0 move right, and it
    // lands in front. A sorted list costs one comparison per node, and equal z values never swap.
    for (std::size_t i = 1; i < list.size(); ++i) {
        Node* node = list[i];
        std::size_t j = i;
        while (j > 0 && list[j - 1]->getLocalZOrder() > node->getLocalZOrder()) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = node;
    }
}

}  // namespace

ProtectedNode* ProtectedNode::create() {
    return cocos2d::create<ProtectedNode>();
}

ProtectedNode::~ProtectedNode() {
    // A child retained elsewhere can outlive this node and would otherwise keep a dangling parent
    // pointer.
    for (Node* child : _protectedChildren) {
        child->setParent(nullptr);
    }
}

void ProtectedNode::addProtectedChild(Node* child) {
    addProtectedChild(child, child ? child->getLocalZOrder() : 0);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    addProtectedChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    // A node that already has a parent is refused, not moved; it has to be removed from there
    // first.
    if (!child || child == this || child->getParent()) {
        return;
    }
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    // Added to a running node, the child enters at once; otherwise it enters with this node's
    // onEnter.
    if (_running) {
        child->onEnter();
    }
    // Brings the newcomer to the current look, since colour and opacity are otherwise passed on
    // only when they change.
    child->updateDisplayedColor(_displayedColor);
    child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    std::ptrdiff_t index = child ? _protectedChildren.getIndex(child) : -1;
    if (index < 0) {
        return;
    }
    // Keeps the child alive through its callbacks and the erase, until the release at the end.
    child->retain();
    if (_running) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    // Looked up again because onExit or cleanup may have changed the list, and the old index could
    // then erase another child.
    index = _protectedChildren.getIndex(child);
    if (index >= 0) {
        _protectedChildren.erase(static_cast<std::size_t>(index));
    }
    child->release();
}

void ProtectedNode::removeAllProtectedChildren() {
    Vector<Node*> children;
    // The member list is already empty when the callbacks run, so they cannot disturb this loop,
    // and a child they add stays in the new list.
    children.swap(_protectedChildren);
    for (Node* child : children) {
        if (_running) {
            child->onExit();
        }
        child->cleanup();
        child->setParent(nullptr);
    }
}

void ProtectedNode::removeChild(Node* child, bool cleanup) {
    if (child && _protectedChildren.contains(child)) {
        removeProtectedChild(child, cleanup);
        return;
    }
    Node::removeChild(child, cleanup);
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    visitChildren(renderer, flags);
}

void ProtectedNode::visitChildren(Renderer* renderer, uint32_t flags) {
    if (_visiting) {
        // A node is in the tree once; a visit from inside its own visit is a caller's loop.
        return;
    }
    _visiting = true;
    sortAllChildren();
    _visitProtected.assign(_protectedChildren.begin(), _protectedChildren.end());
    // Sorts only the copy; _protectedChildren itself keeps the order of adding.
    sortByZ(_visitProtected);
    retainAll(_visitProtected);
    _visitChildren.assign(_children.begin(), _children.end());
    retainAll(_visitChildren);
    // Compared after the protected children are drawn, to notice a change to the ordinary
    // children.
    const uint32_t version = _childrenVersion;

    std::size_t p = 0;
    for (; p < _visitProtected.size() && _visitProtected[p]->getLocalZOrder() < 0; ++p) {
        // A node removed by an earlier visit is still in the copy but has lost this parent, so it
        // is skipped.
        if (_visitProtected[p]->getParent() == this) {
            _visitProtected[p]->visit(renderer, _modelViewTransform, flags);
        }
    }
    std::size_t c = 0;
    for (; c < _visitChildren.size() && _visitChildren[c]->getLocalZOrder() < 0; ++c) {
        if (_visitChildren[c]->getParent() == this) {
            _visitChildren[c]->visit(renderer, _modelViewTransform, flags);
        }
    }

    draw(renderer, _modelViewTransform, flags);

    // Carries on from where the first loop stopped, at the first z of 0 or more.
    for (; p < _visitProtected.size(); ++p) {
        if (_visitProtected[p]->getParent() == this) {
            _visitProtected[p]->visit(renderer, _modelViewTransform, flags);
        }
    }
    if (version != _childrenVersion) {
        // draw or a protected child changed the list: go on with the children as they are now.
        releaseAll(_visitChildren);
        sortAllChildren();
        _visitChildren.assign(_children.begin(), _children.end());
        retainAll(_visitChildren);
        c = 0;
        // Children below 0 had their turn before draw. Skipping them avoids drawing one twice; one
        // added just now below 0 waits for the next visit.
        while (c < _visitChildren.size() && _visitChildren[c]->getLocalZOrder() < 0) {
            ++c;
        }
    }
    for (; c < _visitChildren.size(); ++c) {
        if (_visitChildren[c]->getParent() == this) {
            _visitChildren[c]->visit(renderer, _modelViewTransform, flags);
        }
    }
    releaseAll(_visitProtected);
    releaseAll(_visitChildren);
    _visiting = false;
}

void ProtectedNode::onEnter() {
    std::vector<Node*> list(_protectedChildren.begin(), _protectedChildren.end());
    retainAll(list);
    for (Node* child : list) {
        // Skips a child that an earlier callback removed or that has already entered.
        if (child->getParent() == this && !child->isRunning()) {
            child->onEnter();
        }
    }
    releaseAll(list);
    Node::onEnter();
}

void ProtectedNode::onExit() {
    // The reverse of onEnter: the node itself leaves first, then its protected children.
    Node::onExit();
    std::vector<Node*> list(_protectedChildren.begin(), _protectedChildren.end());
    retainAll(list);
    for (Node* child : list) {
        if (child->getParent() == this && child->isRunning()) {
            child->onExit();
        }
    }
    releaseAll(list);
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    std::vector<Node*> list(_protectedChildren.begin(), _protectedChildren.end());
    retainAll(list);
    for (Node* child : list) {
        child->cleanup();
    }
    releaseAll(list);
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Runs first because it updates _displayedOpacity, which the loop hands on.
    Node::updateDisplayedOpacity(parentOpacity);
    for (Node* child : _protectedChildren) {
        child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren) {
        child->updateDisplayedColor(_displayedColor);
    }
}

}  // namespace ui
}  // namespace cocos2d
