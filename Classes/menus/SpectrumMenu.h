#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "scene/AlertViewLayer.h"
#include "scene/MenuLayer.h"
#include "scene/PickerViewMenu.h"
#include "ui/Slider.h"
#include "ui/Widget.h"

namespace cocos2d {
class Ref;
namespace ui {
class Button;
class Layout;
class Slider;
class Text;
}  // namespace ui
}  // namespace cocos2d

class AccessoryCommunicationDelegate;
class SceneServices;

// The spectrum analyser's set-up panel, opened by the tool bar's mode button: band and
// region, display mode, access-point scanning with its refresh interval and the two tables,
// the three trace slots, clearing, hold, decay and average, automatic scaling and the two
// attenuations.
//
// Handlers write AppState directly and ask the running scene's device session for the
// restart a change needs (spectrum_menu::Restart). The band, the trace slots and the
// attenuations are chosen on wheel pickers pushed above the panel; a choice takes effect
// when its picker leaves the screen, however it is closed. The sliders write their field on
// every percent change, also when the refresh moves them, so a stored value that lies off a
// slider's grid is snapped onto it when the panel shows it.
//
// Which rows exist is decided once, in init, from the accessory at that moment; the
// refresh only enables and disables them afterwards.
//
// Main thread only.
class SpectrumMenu : public MenuLayer,
                     public PickerViewDataSource,
                     public PickerViewDelegate,
                     public AlertViewDelegate {
  public:
    // The picker the panel opened last (it stays named after the picker closes).
    enum Picker : int32_t {
        NoPicker = 0,
        BandPicker = 1,
        TracePicker1 = 2,
        TracePicker2 = 3,
        TracePicker3 = 4,
        InternalAttenuationPicker = 5,
        ExternalAttenuationPicker = 6,
    };

    SpectrumMenu() = default;
    ~SpectrumMenu() override;

    bool init() override;

    unsigned numberOfComponents() override;
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;
    uint32_t colorForRow(unsigned component, unsigned row) override;
    void pickerViewDidSelect(PickerViewMenu* picker) override;
    void alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) override;

    // The widgets, null when their row was not built (tests).
    int32_t getOpenPicker() const { return openPicker_; }
    cocos2d::ui::Button* getBandButton() const { return bandButton_; }
    cocos2d::ui::Button* getModeButton(int displayMode) const;
    cocos2d::ui::Button* getScanOffButton() const { return scanOffButton_; }
    cocos2d::ui::Button* getScanOnButton() const { return scanOnButton_; }
    cocos2d::ui::Button* getTableButton() const { return tableButton_; }
    cocos2d::ui::Slider* getRefreshSlider() const { return refreshSlider_; }
    cocos2d::ui::Text* getRefreshValue() const { return refreshValue_; }
    cocos2d::ui::Button* getUtilizationButton() const { return utilizationButton_; }
    cocos2d::ui::Button* getTraceButton(int slot) const;
    cocos2d::ui::Button* getClearButton() const { return clearButton_; }
    cocos2d::ui::Slider* getHoldSlider() const { return holdSlider_; }
    cocos2d::ui::Text* getHoldValue() const { return holdValue_; }
    cocos2d::ui::Slider* getDecaySlider() const { return decaySlider_; }
    cocos2d::ui::Text* getDecayValue() const { return decayValue_; }
    cocos2d::ui::Slider* getAverageSlider() const { return averageSlider_; }
    cocos2d::ui::Text* getAverageValue() const { return averageValue_; }
    cocos2d::ui::Button* getScaleOffButton() const { return scaleOffButton_; }
    cocos2d::ui::Button* getScaleOnButton() const { return scaleOnButton_; }
    cocos2d::ui::Button* getInternalAttenuationButton() const { return internalButton_; }
    cocos2d::ui::Button* getExternalAttenuationButton() const { return externalButton_; }

  private:
    // Button handlers (touch ended).
    void onBand();
    void onReal();
    void onWaterfall();
    void onBoth();
    void onScanOff();
    void onScanOn();
    void onAccessPointTable();
    void onUtilizationTable();
    void onTrace1();
    void onTrace2();
    void onTrace3();
    void onClear();
    void onScaleOff();
    void onScaleOn();
    void onInternalAttenuation();
    void onExternalAttenuation();

    void setDisplayMode(uint8_t displayMode);
    void clearAccessPointsUnlessEditing();
    void openTracePicker(int slot);
    void openPicker(int32_t picker, const std::vector<int32_t>& rows);

    std::string bandTitleForRow(std::size_t row) const;
    std::size_t currentBandRow() const;
    void selectBandRow(std::size_t row);
    std::string waveTitle(uint8_t waveType) const;
    // The access-point refresh interval as its row shows it.
    std::string refreshText() const;

    void showSsidUnavailableAlert();
    void showSsidWaterfallAlert();
    void showSsidUtilizationAlert();
    void showAlert(const char* titleKey, const char* messageKey, bool withWebsite);

    // The running scene's services and its device session; null outside the main scene.
    static SceneServices* scene();
    static AccessoryCommunicationDelegate* session();

    int32_t openPicker_ = NoPicker;

    std::vector<cocos2d::RefPtr<AlertViewLayer>> alerts_;  // raised and not yet dismissed

    cocos2d::ui::Button* bandButton_ = nullptr;
    cocos2d::ui::Button* realButton_ = nullptr;
    cocos2d::ui::Button* waterfallButton_ = nullptr;
    cocos2d::ui::Button* bothButton_ = nullptr;
    cocos2d::ui::Button* scanOffButton_ = nullptr;
    cocos2d::ui::Button* scanOnButton_ = nullptr;
    cocos2d::ui::Button* tableButton_ = nullptr;
    cocos2d::ui::Slider* refreshSlider_ = nullptr;
    cocos2d::ui::Text* refreshValue_ = nullptr;
    cocos2d::ui::Button* utilizationButton_ = nullptr;
    cocos2d::ui::Button* traceButtons_[3] = {nullptr, nullptr, nullptr};
    cocos2d::ui::Button* clearButton_ = nullptr;
    cocos2d::ui::Slider* holdSlider_ = nullptr;
    cocos2d::ui::Text* holdValue_ = nullptr;
    cocos2d::ui::Slider* decaySlider_ = nullptr;
    cocos2d::ui::Text* decayValue_ = nullptr;
    cocos2d::ui::Slider* averageSlider_ = nullptr;
    cocos2d::ui::Text* averageValue_ = nullptr;
    cocos2d::ui::Button* scaleOffButton_ = nullptr;
    cocos2d::ui::Button* scaleOnButton_ = nullptr;
    cocos2d::ui::Button* internalButton_ = nullptr;
    cocos2d::ui::Button* externalButton_ = nullptr;
};
