#pragma once

#include <array>
#include <cstdint>

#include "display/ColorRamp.h"
#include "scene/MenuLayer.h"

namespace cocos2d {
namespace ui {
class Button;
}  // namespace ui
}  // namespace cocos2d

// The colour-scheme panel: one button per scheme of the density view, the waterfall and its
// colour bar. A press writes the scheme for all three and asks every band's pictures to be
// rebuilt; the panel stays open, so the user may compare schemes. It never touches the
// accessory.
//
// Main thread only.
class SpectrumColorMenu : public MenuLayer {
  public:
    // The rows, top to bottom: the title shown as it stands and the scheme it chooses.
    struct Row {
        const char* title;
        ColorScheme scheme;
    };
    static constexpr std::array<Row, 4> kRows = {{
        {"RAINBOW", ColorScheme::Rainbow},
        {"FIRE", ColorScheme::Fire},
        {"X-RAY", ColorScheme::XRay},
        {"GREEN", ColorScheme::Green},
    }};

    bool init() override;

    cocos2d::ui::Button* getButton(std::size_t row) const {
        return row < kRows.size() ? buttons_[row] : nullptr;
    }

    // Writes the scheme into both settings and raises the six rebuild flags.
    static void chooseScheme(ColorScheme scheme);

  private:
    std::array<cocos2d::ui::Button*, 4> buttons_{};
};
