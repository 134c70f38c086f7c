#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "scene/SiteEvaluationData.h"
#include "scene/SiteEvaluationView.h"
#include "ui/Margin.h"

namespace cocos2d {
class DrawNode;
class Event;
class LayerColor;
class Touch;
namespace ui {
class Button;
class ImageView;
class ListView;
}  // namespace ui
}  // namespace cocos2d

// The site-evaluation report on screen, modal over the main scene: a scaled US Letter page
// in a scrolling list (the same content the PDF carries), with Save (writes the PDF into the
// data folder), E-mail (always disabled: the desktop sends no mail) and Cancel. It closes
// itself through the running scene's closeSiteEvaluationPreview, which deletes the
// temporary screenshot; after a failed save it stays open. The wheel scrolls the page and
// Escape is Cancel.
//
// Made by the main scene through SiteEvaluationView's registered creator. Main thread only.
class SiteEvaluationPreview : public cocos2d::Layer, public SiteEvaluationView {
  public:
    static SiteEvaluationPreview* create();  // initialised and autoreleased, or null

    bool init() override;
    void update(float dt) override;

    void setReportData(const SiteEvaluationData& data) override;
    void setNeedsRebuild() override { needsRebuild_ = true; }

    // Throws every child away and builds the preview for the current window size.
    void layout();
    // Places the report on a page `scale` times the size of a Letter page in points; nothing
    // without a page or with a scale of 0 or less.
    void buildPreview(cocos2d::LayerColor* page, double scale);
    // The report as a PDF at `path`; true when the whole file was written.
    bool writePdf(const std::string& path);

    // Claims every touch its buttons and list leave, so nothing reaches the scene below.
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);

    const SiteEvaluationData& getReportData() const { return reportData_; }
    bool needsRebuild() const { return needsRebuild_; }
    cocos2d::ui::Button* getSaveButton() const { return saveButton_.get(); }
    cocos2d::ui::Button* getEmailButton() const { return emailButton_.get(); }
    cocos2d::ui::Button* getCancelButton() const { return cancelButton_.get(); }
    cocos2d::ui::ListView* getPageList() const { return pageList_.get(); }
    cocos2d::LayerColor* getPage() const { return page_.get(); }

  protected:
    friend class cocos2d::CreateAccess;
    SiteEvaluationPreview() = default;

  private:
    void save();
    void cancel();
    // Off the scene, and the scene told.
    void close();

    bool needsRebuild_ = false;
    SiteEvaluationData reportData_;
    cocos2d::ui::Margin outerMargin_;
    cocos2d::ui::Margin buttonMargin_;
    float pagePaddingHorizontal_ = 0;
    float pagePaddingVertical_ = 0;
    // The parts of the last layout, each a child (the page one of the list's) while held.
    cocos2d::RefPtr<cocos2d::LayerColor> dimLayer_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> panelBackground_;
    cocos2d::RefPtr<cocos2d::ui::Button> saveButton_;
    cocos2d::RefPtr<cocos2d::ui::Button> emailButton_;
    cocos2d::RefPtr<cocos2d::ui::Button> cancelButton_;
    cocos2d::RefPtr<cocos2d::ui::ListView> pageList_;
    cocos2d::RefPtr<cocos2d::LayerColor> pageBackdrop_;
    cocos2d::RefPtr<cocos2d::DrawNode> pageFrame_;
    cocos2d::RefPtr<cocos2d::LayerColor> page_;
};
