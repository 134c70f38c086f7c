#pragma once

#include <cstddef>
#include <vector>

#include "2d/HeldChild.h"
#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "renderer/CallbackCommand.h"
#include "scene/AlertViewLayer.h"
#include "scene/PickerViewMenu.h"
#include "wifi/AccessPointOverlay.h"

namespace cocos2d {
class DrawNode;
class Event;
class Label;
class Touch;
}  // namespace cocos2d

// The access points of one band drawn over its spectrum plot: each as its channel span,
// as high as its level on the plot's amplitude scale, fading in and following its level,
// with its SSID on top. Shapes and names are drawn in batches (AccessPointOverlay::batches)
// that give the picture of drawing them one by one, shape then name, in list order. A touch
// on a name or a shape picks the access point the site evaluation describes
// (AppState::selectedAccessPoint): one under the finger asks for confirmation in an alert,
// several are offered in a wheel picker.
//
// Draws in its own space: x from 0 to the content width across the plot's frequency span,
// y from 0 (the plot's bottom edge) to the content height; children never draw outside.
// Main thread only; the draw pass holds AppState::accessPointListLock throughout, since it
// reads the list and writes the animation fields of its records.
class SSIDLayer : public cocos2d::Layer,
                  public PickerViewDataSource,
                  public PickerViewDelegate,
                  public AlertViewDelegate {
  public:
    using AccessPointShape = ::AccessPointShape;

    static SSIDLayer* create();  // initialised and autoreleased, or null

    bool init() override;

    void setShow2p4GHz(bool show) { showsBand2p4GHz_ = show; }
    void setShow5GHz(bool show) { showsBand5GHz_ = show; }
    bool getShow2p4GHz() const { return showsBand2p4GHz_; }
    bool getShow5GHz() const { return showsBand5GHz_; }

    void update(float dt) override;
    // Rebuilds the shape nodes and labels that the visit then draws.
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
    // Clips the children to the layer's box.
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* /*touch*/, cocos2d::Event* /*event*/) {}
    void onTouchEnded(cocos2d::Touch* /*touch*/, cocos2d::Event* /*event*/) {}
    void onTouchCancelled(cocos2d::Touch* /*touch*/, cocos2d::Event* /*event*/) {}

    // The candidate picker.
    unsigned numberOfComponents() override { return 1; }
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;
    void pickerViewDidSelect(PickerViewMenu* picker) override;
    // The confirm alert.
    void alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) override;

    // What the last draw pass and the last touch left (tests).
    const std::vector<AccessPointShape>& getShapes() const { return shapes_; }
    const std::vector<AccessPointShape>& getCandidates() const { return candidates_; }
    std::vector<cocos2d::DrawNode*> getDrawNodes() const { return cocos2d::heldChildren(drawNodes_); }
    std::vector<cocos2d::Label*> getLabels() const { return cocos2d::heldChildren(labels_); }
    float getFrameInterval() const { return frameInterval_; }
    AlertViewLayer* getAlert() const { return alert_.get(); }
    PickerViewMenu* getPicker() const { return picker_.get(); }

  protected:
    friend class cocos2d::CreateAccess;
    SSIDLayer() = default;
    ~SSIDLayer() override;

  private:
    void removeAllShapes();
    void showConfirmAlert(const AccessPointShape& candidate);
    void showPicker();
    float touchMargin() const;
    // Device pixels per point of the layer's height; 0 without a view.
    float devicePixelsPerPoint() const;

    bool showsBand2p4GHz_ = true;
    bool showsBand5GHz_ = true;
    float frameInterval_ = 0.0f;
    bool updatedSinceDraw_ = false;
    std::vector<cocos2d::RefPtr<cocos2d::DrawNode>> drawNodes_;  // children, one per batch of shapes
    std::vector<cocos2d::RefPtr<cocos2d::Label>> labels_;        // children, reused by position
    std::vector<AccessPointShape> shapes_;                       // of the last draw pass, in drawing order
    std::vector<AccessPointShape> previousShapes_;               // of the pass before, kept for its heights
    std::vector<AccessPointShape> candidates_;  // under the last touch, ascending shape index
    // The alert and picker this layer opened, held so that a layer taken away while they are
    // up can tell them it is gone.
    cocos2d::RefPtr<AlertViewLayer> alert_;
    cocos2d::RefPtr<PickerViewMenu> picker_;
    cocos2d::CallbackCommand beforeVisitCommand_;
    cocos2d::CallbackCommand afterVisitCommand_;
};
