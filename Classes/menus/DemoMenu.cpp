#include "menus/DemoMenu.h"

#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/DemoSettings.h"
#include "core/Localization.h"
#include "menus/MenuPanelSupport.h"
#include "scene/MenuController.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/Text.h"

namespace {

constexpr int kModelCount = static_cast<int>(kDemoHardwareCount);
// The picker's rows: 433 MHz above 900 MHz.
constexpr DemoHardware kRowModels[kModelCount] = {DemoHardware::Tavik,       DemoHardware::TavikPro,
                                                  DemoHardware::TavikJ4x,    DemoHardware::Tavik433MHz,
                                                  DemoHardware::Tavik900MHz, DemoHardware::TavikJ4xV2};

bool isSubGHzModel(int model) {
    return model == static_cast<int>(DemoHardware::Tavik900MHz) ||
           model == static_cast<int>(DemoHardware::Tavik433MHz);
}

// The first signal of a model's picker and how many follow it.
struct SignalRange {
    int first;
    int count;
    int fallback;
};
SignalRange signalRange(int model) {
    if (model < 0 || model >= kModelCount) {
        return {0, 0, -1};
    }
    switch (static_cast<DemoHardware>(model)) {
        case DemoHardware::Tavik:
        case DemoHardware::TavikPro:
            return {0, 4, 1};
        case DemoHardware::TavikJ4x:
        case DemoHardware::TavikJ4xV2:
            return {0, 2, 1};
        case DemoHardware::Tavik900MHz:
            return {4, 6, 4};
        case DemoHardware::Tavik433MHz:
            return {10, 2, 10};
    }
    return {0, 0, -1};
}

}  // namespace

std::string DemoMenu::hardwareTitle(int model) {
    return model >= 0 && model < kModelCount
               ? localizedString(demoHardwareTitleKey(static_cast<DemoHardware>(model)))
               : "Unknown";
}

std::string DemoMenu::signalTitle(int signal) {
    static const char* const kKeys[12] = {
        "DEMO_SIGNAL_TYPE_NONE",          "DEMO_SIGNAL_TYPE_WIFI",
        "DEMO_SIGNAL_TYPE_DECT",          "DEMO_SIGNAL_TYPE_DSSS",
        "DEMO_SIGNAL_TYPE_900MHZ_USA",    "DEMO_SIGNAL_TYPE_900MHZ_CHINA",
        "DEMO_SIGNAL_TYPE_900MHZ_EUROPE", "DEMO_SIGNAL_TYPE_900MHZ_JAPAN",
        "DEMO_SIGNAL_TYPE_900MHZ_KOREA",  "DEMO_SIGNAL_TYPE_900MHZ_SINGAPORE",
        "DEMO_SIGNAL_TYPE_315MHZ",        "DEMO_SIGNAL_TYPE_433MHZ"};
    return signal >= 0 && signal < 12 ? localizedString(kKeys[signal]) : "Unknown";
}

int DemoMenu::modelForRow(int row) {
    return row >= 0 && row < kModelCount ? static_cast<int>(kRowModels[row]) : 0;
}

int DemoMenu::rowForModel(int model) {
    for (int row = 0; row < kModelCount; ++row) {
        if (static_cast<int>(kRowModels[row]) == model) {
            return row;
        }
    }
    return 0;
}

unsigned DemoMenu::signalRowCount(int model) {
    return static_cast<unsigned>(signalRange(model).count);
}

int DemoMenu::signalForRow(int model, int row) {
    const SignalRange range = signalRange(model);
    return row >= 0 && row < range.count ? range.first + row : 0;
}

int DemoMenu::rowForSignal(int model, int signal) {
    switch (model) {
        case 0:
        case 1:
        case 2:
        case 5:
            return signal >= 1 && signal <= 3 ? signal : 0;
        case 3:
            return signal >= 5 && signal <= 9 ? signal - 4 : 0;
        case 4:
            return signal == 11 ? 1 : 0;
        default:
            return 0;
    }
}

int DemoMenu::clampSignal(int model, int signal) {
    const SignalRange range = signalRange(model);
    if (range.count == 0 || (signal >= range.first && signal < range.first + range.count)) {
        return signal;
    }
    return range.fallback;
}

DemoMenu::~DemoMenu() {
    cocos2d::Node* retained[] = {rows_[0],       rows_[1],     rows_[2],        heading_,
                                 hardwareLabel_, signalLabel_, hardwareButton_, signalButton_};
    for (cocos2d::Node* node : retained) {
        if (node != nullptr) {
            node->release();
        }
    }
}

bool DemoMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    const float size = getFontSize();
    for (auto*& row : rows_) {
        row = createRowLayout();
        row->retain();
        addRow(row);
    }
    heading_ = createText(localizedString("DEMO_KELMAR_HDWR_TITLE"), size);
    hardwareLabel_ = createText(localizedString("DEMO_HDWR_TITLE"), size);
    signalLabel_ = createText(localizedString("DEMO_SIGNAL_TYPE_TITLE"), size);
    hardwareButton_ = createButton(localizedString("DEMO_HDWR_TAVIK"), size);
    signalButton_ = createButton(localizedString("DEMO_SIGNAL_TYPE_NONE"), size);
    cocos2d::Node* parts[] = {heading_, hardwareLabel_, signalLabel_, hardwareButton_, signalButton_};
    for (cocos2d::Node* node : parts) {
        node->retain();
    }
    rows_[0]->addChild(heading_);
    rows_[1]->addChild(hardwareLabel_);
    rows_[1]->addChild(hardwareButton_);
    rows_[2]->addChild(signalLabel_);
    rows_[2]->addChild(signalButton_);
    DemoSettings& demo = AppState::getInstance()->demoSettings;
    menu_support::onTouchEnded(hardwareButton_,
                               [this, &demo] { openPicker(DemoPicker::Hardware, rowForModel(demo.model)); });
    menu_support::onTouchEnded(signalButton_, [this, &demo] {
        openPicker(DemoPicker::Signal, rowForSignal(demo.model, demo.signal));
    });
    return true;
}

float DemoMenu::preferredWidth(int deviceClass) {
    const float visible = cocos2d::Director::getInstance()->getVisibleSize().width;
    switch (deviceClass) {
        case 0:
            return 0.8f * visible;
        case 1:
            return 0.55f * visible;
        case 2:
            return 0.45f * visible;
        default:
            return 384.0f;
    }
}

void DemoMenu::layoutRow(cocos2d::ui::Layout* row) {
    MenuLayer::layoutRow(row);
    const float w = getContentSize().width - getMargins().left - getMargins().right;
    const float labelWidth = menu_support::textWidth(signalLabel_->getString(), getFontSize());
    if (row == rows_[0]) {
        heading_->ignoreContentAdaptWithSize(false);
        setWidgetWidth(heading_, w);
    } else if (row == rows_[1] || row == rows_[2]) {
        auto* label = row == rows_[1] ? hardwareLabel_ : signalLabel_;
        label->ignoreContentAdaptWithSize(false);
        setWidgetWidth(label, labelWidth);
        setWidgetWidth(row == rows_[1] ? hardwareButton_ : signalButton_,
                       w - (labelWidth + getItemSpacing()));
    }
}

void DemoMenu::updateLayout() {
    MenuLayer::updateLayout();
}

void DemoMenu::refreshFromState() {
    MenuLayer::refreshFromState();
    const DemoSettings& demo = AppState::getInstance()->demoSettings;
    hardwareButton_->setTitleText(hardwareTitle(demo.model));
    signalButton_->setTitleText(signalTitle(demo.signal));
    setButtonSelected(hardwareButton_, false);
    setButtonSelected(signalButton_, false);
}

unsigned DemoMenu::numberOfComponents() {
    return openPicker_ == DemoPicker::None ? 0 : 1;
}

unsigned DemoMenu::numberOfRowsInComponent(unsigned) {
    switch (openPicker_) {
        case DemoPicker::Hardware:
            return kModelCount;
        case DemoPicker::Signal:
            return signalRowCount(AppState::getInstance()->demoSettings.model);
        default:
            return 0;
    }
}

std::string DemoMenu::titleForRow(unsigned, unsigned row) {
    const int r = static_cast<int>(row);
    switch (openPicker_) {
        case DemoPicker::Hardware:
            return hardwareTitle(modelForRow(r));
        case DemoPicker::Signal:
            return signalTitle(signalForRow(AppState::getInstance()->demoSettings.model, r));
        default:
            return std::string();
    }
}

void DemoMenu::openPicker(DemoPicker which, int startRow) {
    openPicker_ = which;
    auto* picker = new (std::nothrow) PickerViewMenu();
    if (picker != nullptr && picker->init()) {
        picker->autorelease();
        picker->setDataSource(this);
        picker->setDelegate(this);
        MenuController::getInstance()->addMenu(picker, cocos2d::Rect::ZERO);
        picker->selectRows({startRow});
    } else if (picker != nullptr) {
        picker->release();
    }
    setNeedsRefresh();
    menu_support::countAction();
}

void DemoMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    if (picker == nullptr) {
        return;
    }
    DemoSettings& demo = AppState::getInstance()->demoSettings;
    const std::vector<int32_t> rows = picker->selectedRows();
    AccessoryCommunicationDelegate* session = menu_support::deviceSession();
    if (!rows.empty() && openPicker_ == DemoPicker::Hardware) {
        const int old = demo.model;
        demo.model = static_cast<uint8_t>(modelForRow(rows[0]));
        if (demo.model != old) {
            demo.signal = static_cast<uint8_t>(clampSignal(demo.model, demo.signal));
            if (session != nullptr) {
                session->setState(SessionState::SendDiscover);
            }
        }
    } else if (!rows.empty() && openPicker_ == DemoPicker::Signal) {
        const int old = demo.signal;
        const int model = demo.model;
        demo.signal = static_cast<uint8_t>(clampSignal(model, signalForRow(model, rows[0])));
        if (demo.signal != old && session != nullptr) {
            if (isSubGHzModel(model)) {
                session->setState(SessionState::SendDiscover);
            } else {
                session->restartAcquisition(true, true, false);
            }
        }
    }
    setNeedsRefresh();
}
