// The attenuation rule of the spectrum menu and the power menu: the wheels' rows of a stored
// value and the value of the rows, the titles, and both panels showing the same for the same
// stored values.
#include "menus/AttenuationRules.h"

#include <cmath>
#include <limits>

#include "MenuPanelTestSupport.h"
#include "menus/PowerMenu.h"
#include "menus/SpectrumMenu.h"
#include "scene/PickerViewMenu.h"
#include "ui/Button.h"

namespace {

TEST(AttenuationRules, ExternalWheelsShowAndReadTheValue) {
    struct Case {
        float dB;
        std::vector<int32_t> rows;
        float stored;  // the value of the rows
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {-3.5f, {0, 3, 50, 0}, -3.5f},      {-3.456f, {0, 3, 46, 0}, -3.46f},  // hundredths rounded
        {12.345f, {1, 12, 35, 0}, 12.35f},  {150.0f, {1, 99, 99, 0}, 99.99f},  // beyond the wheels
        {-150.0f, {0, 99, 99, 0}, -99.99f}, {99.99f, {1, 99, 99, 0}, 99.99f}, {0.004f, {1, 0, 0, 0}, 0.0f},
        {0.0f, {1, 0, 0, 0}, 0.0f},         {-0.0f, {1, 0, 0, 0}, 0.0f},  // a negative zero is not below zero
        {nan, {1, 0, 0, 0}, 0.0f},                                        // unknown: nothing to correct by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dB);
        EXPECT_EQ(attenuation::externalRows(c.dB), c.rows);
        EXPECT_NEAR(attenuation::externalOfRows(c.rows), c.stored, 1e-4f);
    }
    EXPECT_FLOAT_EQ(attenuation::externalOfRows({0, 7}), -7.0f);
    EXPECT_FLOAT_EQ(attenuation::externalOfRows({0}), 0.0f);
    const float negativeZero = attenuation::externalOfRows({0, 0, 0, 0});
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(attenuation::externalTitle(negativeZero), "-0.00 dB");
    EXPECT_EQ(attenuation::externalTitle(-3.5f), "-3.50 dB");
    EXPECT_EQ(attenuation::externalWheelTitle(0, 0), "-");
    EXPECT_EQ(attenuation::externalWheelTitle(0, 1), "+");
    EXPECT_EQ(attenuation::externalWheelTitle(1, 3), "03");
    EXPECT_EQ(attenuation::externalWheelTitle(2, 99), "99");
    EXPECT_EQ(attenuation::externalWheelTitle(3, 0), "dB");
}

TEST(AttenuationRules, InternalSteps) {
    EXPECT_EQ(attenuation::internalTitle(0), "0 dB");
    EXPECT_EQ(attenuation::internalTitle(7), "28 dB");
    EXPECT_EQ(attenuation::internalTitle(8), "UNKNOWN");
    EXPECT_EQ(attenuation::internalTitle(-1), "UNKNOWN");
    EXPECT_EQ(attenuation::internalStepOfRow(5), 5);
    EXPECT_EQ(attenuation::internalStepOfRow(8), 0);
    EXPECT_EQ(attenuation::internalStepOfRow(-2), 0);
}

class AttenuationPanelsTest : public menu_test::PanelFixture {};

// The same stored values in both menus: an unknown step reads "UNKNOWN", and an unknown
// external attenuation opens the picker at +00.00.
TEST_F(AttenuationPanelsTest, BothMenusShowTheSameForTheSameStoredValues) {
    state.accessoryConnected = true;
    state.hardwareInfo.supportsAttenuation = 1;
    state.commonSettings.internalAttenIndex = 9;
    state.commonSettings.externalAttenuation = std::numeric_limits<float>::quiet_NaN();
    struct Shown {
        std::string internalTitle;
        std::vector<int32_t> externalRows;
    };
    auto shownBy = [this](cocos2d::ui::Button* internal, cocos2d::ui::Button* external) {
        Shown shown;
        EXPECT_NE(internal, nullptr);
        EXPECT_NE(external, nullptr);
        if (internal == nullptr || external == nullptr) {
            return shown;
        }
        shown.internalTitle = internal->getTitleText();
        click(external);
        if (auto* picker = dynamic_cast<PickerViewMenu*>(controller->getTopMenu())) {
            shown.externalRows = picker->currentRows();
        }
        controller->hideAllMenus(false);
        settle();
        return shown;
    };
    state.commonSettings.spectrumMode = 1;
    SpectrumMenu* spectrum = open<SpectrumMenu>();
    const Shown bySpectrum =
        shownBy(spectrum->getInternalAttenuationButton(), spectrum->getExternalAttenuationButton());
    state.commonSettings.spectrumMode = 0;
    PowerMenu* power = open<PowerMenu>();
    const Shown byPower = shownBy(power->internalButton(), power->externalButton());
    for (const Shown& shown : {bySpectrum, byPower}) {
        EXPECT_EQ(shown.internalTitle, "UNKNOWN");
        EXPECT_EQ(shown.externalRows, std::vector<int32_t>({1, 0, 0, 0}));
    }
    state.accessoryConnected = false;
}

}  // namespace
