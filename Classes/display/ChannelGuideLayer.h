#pragma once

#include <cstdint>

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "core/ChannelPlan.h"
#include "display/ChannelGuidePopoverLayer.h"
#include "display/PlotClip.h"

namespace cocos2d {
class DrawNode;
class Event;
class Sprite;
class Touch;
namespace ui {
class Button;
}
}  // namespace cocos2d

class SceneServices;

// The channels of the current band's plan over the frequency plots (ChannelGuide
// has the geometry): an expand/shrink icon in the top-left corner and, while
// expanded, a button per channel over its span. Tapping a channel selects it: the
// plot outside the channel dims and a popover names it; touching or dragging on
// the guide then moves the selection to the nearest channel. With an accessory
// that supports RSSI zoom the selection becomes the channel zoom in AppState and
// restarts the acquisition (once no finger is down); clearing it ends the zoom.
//
// The main scene creates it (construct, init, autorelease), sizes it over the
// plot area and hands it the scene services; it polls the plans, the expanded
// flag and its own selection every frame and rebuilds only when one changed. It
// clips to its box, one point taller than the layer. Main thread only.
class ChannelGuideLayer : public cocos2d::Layer, public ChannelGuidePopoverLayerDelegate {
  public:
    ChannelGuideLayer();
    ~ChannelGuideLayer() override;

    bool init() override;
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // Where acquisition restarts go; null restarts nothing.
    void setSceneServices(SceneServices* services) { services_ = services; }

    // Lays the buttons of the shown plan out; how many (0 when none show).
    int showChannelButtons();
    // Dims the plot around the selected channel and opens its popover.
    void showSelectedChannel();

    void channelGuidePopoverDidClose(ChannelGuidePopoverLayer* popover) override;

    // What the guide shows now (tests).
    int selectedChannel() const { return selectedChannel_; }
    bool isDragging() const { return dragging_; }
    cocos2d::Sprite* icon() const { return icon_.get(); }
    cocos2d::DrawNode* drawNode() const { return drawNode_.get(); }
    const cocos2d::Vector<cocos2d::ui::Button*>& channelButtons() const { return buttons_; }
    ChannelGuidePopoverLayer* popover() const { return popover_.get(); }

  private:
    ChannelPlan currentPlan() const;
    void applyChannelZoom(ChannelPlan plan, bool selectionShown);
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event);
    bool onIconTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onIconTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    // The state of the last rebuild; they start unlike any real state so that the
    // first frame builds.
    bool refreshRequested_ = false;
    ChannelPlan recordedPlan2p4GHz_ = ChannelPlan::None;
    ChannelPlan recordedPlan5GHz_ = ChannelPlan::None;
    bool recordedExpanded_ = true;
    int recordedSelection_ = 0;

    bool dragging_ = false;
    cocos2d::RefPtr<cocos2d::Sprite> icon_;
    cocos2d::Vector<cocos2d::ui::Button*> buttons_;      // retaining, children, in the plan's order
    cocos2d::RefPtr<cocos2d::DrawNode> drawNode_;        // the dimmed areas
    cocos2d::RefPtr<ChannelGuidePopoverLayer> popover_;  // a child until it closes
    int selectedChannel_ = -1;                           // channel number, -1 none
    SceneServices* services_ = nullptr;                  // not owned
    PlotClip clip_;
};
