// A node with a second list of children that belong to the node itself: the images and labels
// a widget draws with. They are drawn, transformed, faded and tinted like children, but they
// are not in getChildren(), so layouts and callers that walk a widget's children see only what
// the caller added.
//
// Order of a visit: protected children below z 0, children below z 0, the node's own draw,
// protected children from z 0, children from z 0. Protected children always take the node's
// displayed opacity and colour (they are the node's own look); ordinary children follow the
// cascade flags as on any node.
#pragma once

#include <vector>

#include "2d/Node.h"

namespace cocos2d {
namespace ui {

class ProtectedNode : public Node {
  public:
    static ProtectedNode* create();

    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    // Also finds protected children, so removeFromParent works on them.
    void removeChild(Node* child, bool cleanup = true) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

  protected:
    friend class cocos2d::CreateAccess;
    ProtectedNode() = default;
    ~ProtectedNode() override;

    // The children and protected children of one visit, each retained, z-sorted.
    void visitChildren(Renderer* renderer, uint32_t flags);

    Vector<Node*> _protectedChildren;

  private:
    std::vector<Node*> _visitProtected;  // reused between frames
    std::vector<Node*> _visitChildren;
    bool _visiting = false;
};

}  // namespace ui
}  // namespace cocos2d
