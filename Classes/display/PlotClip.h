#pragma once

#include "2d/Node.h"
#include "base/Director.h"
#include "renderer/CallbackCommand.h"
#include "renderer/Renderer.h"

// The clipping visit of a plot layer: the layer's visit of itself and its
// children runs between two callback commands queued at the layer's global z,
// the first switching the scissor on at the layer's box in its parent (its
// position and content size, `extraHeight` points taller), the second off.
class PlotClip {
  public:
    template <typename BaseVisit>
    void visit(cocos2d::Node* node, cocos2d::Renderer* renderer, float extraHeight, BaseVisit&& baseVisit) {
        if (!node->isVisible())
            return;
        on_.init(node->getGlobalZOrder());
        on_.func = [node, extraHeight] {
            cocos2d::Renderer* r = cocos2d::Director::getInstance()->getRenderer();
            r->setScissorTest(true);
            r->setScissorRect(node->getPositionX(), node->getPositionY(), node->getContentSize().width,
                              node->getContentSize().height + extraHeight);
        };
        renderer->addCommand(&on_);
        baseVisit();
        off_.init(node->getGlobalZOrder());
        off_.func = [] { cocos2d::Director::getInstance()->getRenderer()->setScissorTest(false); };
        renderer->addCommand(&off_);
    }

  private:
    cocos2d::CallbackCommand on_;
    cocos2d::CallbackCommand off_;
};
