#pragma once

struct SiteEvaluationData;

namespace cocos2d {
class Layer;
}

// What the main scene needs of the site-evaluation preview, which lives above the scene (in the
// Wi-Fi views): the scene makes the preview through the registered creator, hands it the report
// and tells it when the window size changed. The preview closes itself through
// SceneServices::closeSiteEvaluationPreview.
//
// Main thread only.
class SiteEvaluationView {
  public:
    // Copies the report; the preview lays itself out on its next frame.
    virtual void setReportData(const SiteEvaluationData& data) = 0;
    // Builds the preview again for the current window size on its next frame.
    virtual void setNeedsRebuild() = 0;

    // The preview's maker: a new, initialised, autoreleased layer that is a SiteEvaluationView,
    // or null when it cannot be made. Start-up registers it; without one no preview is shown.
    using Creator = cocos2d::Layer* (*)();
    static void registerCreator(Creator creator);  // null removes it
    static Creator creator();
    // The layer as a view; null when it is none.
    static SiteEvaluationView* of(cocos2d::Layer* layer);

  protected:
    SiteEvaluationView() = default;
    ~SiteEvaluationView() = default;
    SiteEvaluationView(const SiteEvaluationView&) = default;
    SiteEvaluationView& operator=(const SiteEvaluationView&) = default;
};
