#pragma once

#include "2d/Layer.h"
#include "base/RefPtr.h"

namespace cocos2d {
class Label;
class LayerColor;
}  // namespace cocos2d

// The grade lines of the access point selected for the site evaluation, in the
// top-right corner of the spectrum plot (GradeLines writes the texts): name and
// BSSID, grade letter in its colour and received level, SNR and SINR, on a
// translucent dark box; a hint when nothing is selected. Shown only while
// SpectrumSettings::showSsidInfo is set on the 2.4 GHz or 5 GHz band; the box
// exists only while the lines show. The main scene creates it over the spectrum
// when access-point scanning is on; every frame it reads AppState on the main
// thread, the access-point list under AppState::accessPointListLock.
class SpectrumMeasureLayer : public cocos2d::Layer {
  public:
    // Constructed, initialised and autoreleased, or null.
    static SpectrumMeasureLayer* create();

    bool init() override;
    // Runs the frame's pass, then the engine's visit.
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // Writes the five texts. The caller holds AppState::accessPointListLock.
    void updateGradeLinesLocked();

    // What the layer shows now (tests).
    cocos2d::LayerColor* box() const { return box_.get(); }
    cocos2d::Label* nameLabel() const { return labels_[kName].get(); }
    cocos2d::Label* gradeCaptionLabel() const { return labels_[kGradeCaption].get(); }
    cocos2d::Label* gradeLabel() const { return labels_[kGrade].get(); }
    cocos2d::Label* levelLabel() const { return labels_[kLevel].get(); }
    cocos2d::Label* ratioLabel() const { return labels_[kRatio].get(); }

  protected:
    friend class cocos2d::CreateAccess;
    SpectrumMeasureLayer();
    ~SpectrumMeasureLayer() override;

  private:
    enum LabelIndex { kName, kGradeCaption, kGrade, kLevel, kRatio, kLabelCount };

    // Shows or hides the lines, writes and lays them out.
    void refresh();
    void layOut();

    float fontSize_ = 0.0f;
    float lineSpacing_ = 0.0f;
    float cornerX_ = 0.0f;  // the block's top-right corner from the layer's, box inset included
    float cornerY_ = 0.0f;
    cocos2d::RefPtr<cocos2d::LayerColor> box_;             // while shown
    cocos2d::RefPtr<cocos2d::Label> labels_[kLabelCount];  // children
};
