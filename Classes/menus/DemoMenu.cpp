/*
 * Lets the user pick a demo model and signal, and turns wheel rows into the bytes kept in
 * AppState's demoSettings and back. A button press records which wheel is wanted and opens it at
 * the stored value's row; the data source methods then answer for that wheel. When the picker
 * reports its selection, the row becomes a model or signal, is fitted to the model's range and
 * stored, and a device session, if there is one, is restarted only when the value changed.
 */
#include "menus/DemoMenu.h"

#include "accessory/AccessoryCommunicationDelegate.h"
#include "core/AppState.h"
#include "core/DemoSettings.h"
#include "core/Localization.h"
#include "menus/MenuPanelSupport.h"
#include "ui/Button.h"

namespace {

// Sizes the row table and bounds model checks. If the count grows without a new entry in
// kRowModels, the language zero-fills the missing rows, so they would show model 0 again.
constexpr int kModelCount = static_cast<int>(kDemoHardwareCount);
// The picker's rows: 433 MHz above 900 MHz.
constexpr DemoHardware kRowModels[kModelCount] = {DemoHardware::Tavik,       DemoHardware::TavikPro,
                                                  DemoHardware::TavikJ4x,    DemoHardware::Tavik433MHz,
                                                  DemoHardware::Tavik900MHz, DemoHardware::TavikJ4xV2};

// Decides how a signal change reaches the session: these two models go back to discovery, the
// others only restart acquisition.
bool isSubGHzModel(int model) {
    return model == static_cast<int>(DemoHardware::Tavik900MHz) ||
           model == static_cast<int>(DemoHardware::Tavik433MHz);
}

// The first signal of a model's picker and how many follow it.
struct SignalRange {
    // Index into the key table of signalTitle; a wheel row is added to it to get the stored
    // signal.
    int first;
    int count;
    // Signal taken when the stored one lies outside the range. It need not equal first: ranges
    // starting at 0 fall back to 1, so a model change does not land on the NONE entry.
    int fallback;
};
SignalRange signalRange(int model) {
    // The check comes before the cast, so a stored byte outside the enum gives an empty range,
    // which makes the signal wheel have no rows.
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

// The position in the table is the stored signal, so the order must agree with signalRange: 0 to
// 3, 4 to 9 and 10 to 11 are the blocks it hands out.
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

// Inverse of modelForRow, by search, because the wheel order is free to differ from the enum
// order. A model without a row starts the wheel at row 0.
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

// Adds the row to the start of the model's block: row 2 of Tavik900MHz is 4 + 2 = signal 6. A row
// outside the block gives 0, which pickerViewDidSelect then passes through clampSignal.
int DemoMenu::signalForRow(int model, int row) {
    const SignalRange range = signalRange(model);
    return row >= 0 && row < range.count ? range.first + row : 0;
}

// Chooses only the wheel's starting row, and a signal not matched here starts it at the top. The
// cases are model bytes written as numbers, so they must be kept in step with DemoHardware. For
// model 3, signal 7 gives row 7 - 4 = 3.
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
    // An unknown model has no range to fit into, so the signal is left as it is and the fallback
    // of -1 never gets stored. Otherwise the end is exclusive: signal 3 under Tavik433MHz is
    // outside 10 to 11 and becomes 10.
    if (range.count == 0 || (signal >= range.first && signal < range.first + range.count)) {
        return signal;
    }
    return range.fallback;
}

namespace {

const PerSize<PanelWidth> kDemoMenuWidths = {
    .byClass = {{.share = 0.8f}, {.share = 0.55f}, {.share = 0.45f}, {.points = 384.0f}},
    .other = {.points = 384.0f},
};

}  // namespace

bool DemoMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kDemoMenuWidths);
    // The row callbacks below hold this reference and read it later, so the settings object must
    // outlive the menu; the titles thereby follow the stored bytes without being copied.
    DemoSettings& demo = AppState::getInstance()->demoSettings;
    // One title column, as wide as the signal's title.
    const WidthRule titleColumn = [](const RowMetrics& m) {
        return textWidth(localizedString("DEMO_SIGNAL_TYPE_TITLE"), m.fontSize);
    };
    declareRow().text(localizedString("DEMO_KELMAR_HDWR_TITLE")).width([](const RowMetrics& m) {
        return m.inner;
    });
    declareRow()
        .text(localizedString("DEMO_HDWR_TITLE"))
        .width(titleColumn)
        .button(localizedString("DEMO_HDWR_TAVIK"),
                [this, &demo] { openPicker(DemoPicker::Hardware, rowForModel(demo.model)); })
        .shows([&demo] { return hardwareTitle(demo.model); })
        .look(ButtonLook::Normal)
        .into(hardwareButton_);
    declareRow()
        .text(localizedString("DEMO_SIGNAL_TYPE_TITLE"))
        .width(titleColumn)
        .button(localizedString("DEMO_SIGNAL_TYPE_NONE"),
                [this, &demo] { openPicker(DemoPicker::Signal, rowForSignal(demo.model, demo.signal)); })
        .shows([&demo] { return signalTitle(demo.signal); })
        .look(ButtonLook::Normal)
        .into(signalButton_);
    return true;
}

// Before any button has been pressed there is no wheel to describe, hence zero components.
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
    // Set before the wheel is opened, because the row counts, the titles and the final selection
    // all depend on it.
    openPicker_ = which;
    PickerViewMenu::open(this, this, {startRow});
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
    // An empty selection stores nothing and leaves the session alone; only the refresh at the end
    // still happens.
    if (!rows.empty() && openPicker_ == DemoPicker::Hardware) {
        const int old = demo.model;
        demo.model = static_cast<uint8_t>(modelForRow(rows[0]));
        if (demo.model != old) {
            // Clamped against the new model, so the pair stays consistent before the session hears
            // of it. Going from Tavik with signal 3 to TavikJ4x, whose range is 0 to 1, stores
            // signal 1.
            demo.signal = static_cast<uint8_t>(clampSignal(demo.model, demo.signal));
            if (session != nullptr) {
                session->setState(SessionState::SendDiscover);
            }
        }
    } else if (!rows.empty() && openPicker_ == DemoPicker::Signal) {
        const int old = demo.signal;
        const int model = demo.model;
        // The clamp matters when the row was invalid: signalForRow then gives 0, which for
        // Tavik900MHz is not in 4 to 9 and becomes 4.
        demo.signal = static_cast<uint8_t>(clampSignal(model, signalForRow(model, rows[0])));
        if (demo.signal != old && session != nullptr) {
            if (isSubGHzModel(model)) {
                session->setState(SessionState::SendDiscover);
            } else {
                session->restartAcquisition(acquisition::kApplySettingsAndReset);
            }
        }
    }
    setNeedsRefresh();
}
