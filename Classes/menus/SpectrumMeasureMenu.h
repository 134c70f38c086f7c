#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/MenuLayer.h"
#include "scene/PickerViewMenu.h"
#include "ui/Slider.h"

namespace cocos2d {
class Ref;
namespace ui {
class Button;
class Layout;
class Text;
}  // namespace ui
}  // namespace cocos2d

// The spectrum analyser's measure panel, opened by the tool bar's measure button: which trace's
// peak markers are placed on top, how many peak markers each shown trace gets (the waterfall's
// two counts in the waterfall-only layout), the channel plan each Wi-Fi band's channel guide
// draws, whether the access-point overlay highlights the chosen access point and takes touches,
// and the way to the report set-up panel.
//
// It only writes AppState: the plots, the channel guide and the overlay read the fields on
// their next frame. It takes no lock and restarts nothing. The peak-count sliders store their
// count on every percent change, also when the refresh moves them, so a count off the slider's
// grid (above 5) is brought onto it when the panel shows it.
//
// Which rows exist is decided once, in init, from the accessory and the scanning setting of
// that moment; the refresh only enables and disables them afterwards.
//
// Main thread only.
class SpectrumMeasureMenu : public MenuLayer, public PickerViewDataSource, public PickerViewDelegate {
  public:
    // The picker the panel opened last (it stays named after the picker closes).
    enum Picker : int32_t { NoPicker = 0, PeakTracePicker = 1, Guide2p4GHzPicker = 2, Guide5GHzPicker = 3 };

    // What one peak-count row is titled by.
    enum PeakTitle : int {
        NoPeaks = 0,  // wave types 1 to 5 are titled by their trace
        HorizontalPeaks = 6,
        VerticalPeaks = 7,
    };
    // What one peak-count row shows and controls.
    struct PeakRow {
        int title;       // a wave type 1 to 5, or a PeakTitle
        int countIndex;  // element of SpectrumSettings::peakCounts it controls; -1 none (disabled)
    };

    bool init() override;

    unsigned numberOfComponents() override;
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;
    void pickerViewDidSelect(PickerViewMenu* picker) override;

    // Sets the title and count texts of peak-count row 0, 1 or 2.
    void updatePeakRow(int row);

    // ---- Rules, pure --------------------------------------------------------------------
    // Peak-count row 0, 1 or 2 for the display mode and the three trace slots: a slot that
    // repeats an earlier slot's trace, or shows none or the heat map, has no count.
    static PeakRow peakRow(int row, int displayMode, const std::array<uint8_t, 3>& waveTypes);
    // A slider percent as a count 0 to 5 (20 % a peak; only 100 % gives 5), and back.
    static int countForPercent(int percent);
    static int percentForCount(int count);
    // The localised title of a peak-count row.
    static std::string peakRowTitle(int title);
    // The localised title of a wave type, "UNKNOWN" past the heat map.
    static std::string waveTypeTitle(int waveType);
    // The localised title of a channel plan, "UNKNOWN" past the last plan.
    static std::string channelPlanTitle(int plan);

    // ---- Widgets, for tests; null when their row was not built --------------------------
    int32_t getOpenPicker() const { return openPicker_; }
    cocos2d::ui::Button* getPeakTraceButton() const { return peakTraceButton_; }
    cocos2d::ui::Slider* getPeakSlider(int row) const;
    cocos2d::ui::Text* getPeakTitle(int row) const;
    cocos2d::ui::Text* getPeakCount(int row) const;
    cocos2d::ui::Button* getGuide2p4GHzButton() const { return guide2p4GHzButton_; }
    cocos2d::ui::Button* getGuide5GHzButton() const { return guide5GHzButton_; }
    cocos2d::ui::Button* getSsidInfoOffButton() const { return ssidInfoOffButton_; }
    cocos2d::ui::Button* getSsidInfoOnButton() const { return ssidInfoOnButton_; }
    cocos2d::ui::Button* getSiteEvaluationButton() const { return siteEvaluationButton_; }

  private:
    PeakRow currentPeakRow(int row) const;
    // Peak-count row `row`'s slider moved to `percent`.
    void onPeakSlider(int row, int percent);

    // Button handlers (touch ended).
    void onPeakTrace();
    void onGuide2p4GHz();
    void onGuide5GHz();
    void onSsidInfoOff();
    void onSsidInfoOn();
    void onSiteEvaluation();
    void openPicker(int32_t picker, int32_t startRow);

    int32_t openPicker_ = NoPicker;

    cocos2d::ui::Button* peakTraceButton_ = nullptr;
    std::array<cocos2d::ui::Text*, 3> peakTitles_{};
    std::array<cocos2d::ui::Slider*, 3> peakSliders_{};
    std::array<cocos2d::ui::Text*, 3> peakCounts_{};
    cocos2d::ui::Button* guide2p4GHzButton_ = nullptr;
    cocos2d::ui::Button* guide5GHzButton_ = nullptr;
    cocos2d::ui::Button* ssidInfoOffButton_ = nullptr;
    cocos2d::ui::Button* ssidInfoOnButton_ = nullptr;
    cocos2d::ui::Button* siteEvaluationButton_ = nullptr;
};
