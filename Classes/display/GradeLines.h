#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Color.h"

class AccessPoint;
struct SelectedAccessPoint;

// The three lines about the access point selected for the site evaluation, as
// SpectrumMeasureLayer writes them: name and BSSID; grade letter (in its colour)
// and received level; signal-to-noise and signal-to-interference-and-noise ratios.
// With nothing selected, a hint. Pure functions of the selection, the access-point
// list (the caller holds AppState::accessPointListLock) and a few settings.
//
// SSIDs are the bytes a network broadcast and may be any bytes: they go into the
// text as they are, and the label shows each ill-formed sequence as U+FFFD.
class GradeLines {
  public:
    static const cocos2d::Color4B kTextColour;  // (192, 192, 192)

    struct Texts {
        std::string name;          // row 1
        std::string gradeCaption;  // row 2, left
        std::string grade;         // row 2, middle
        cocos2d::Color4B gradeColour = kTextColour;
        std::string level;  // row 2, right
        std::string ratio;  // row 3
    };

    // The localised letter and colour of a grade in percent: 90 and above A, 80 B,
    // 70 C, 60 D, below F; green, green, yellow, red, red. NaN is an F.
    static void gradeLetter(float percent, std::string* text, cocos2d::Color4B* colour);

    // "-67.00dBm", or "--" for NaN.
    static std::string levelText(float dbm);
    // A ratio of two levels, "35.00dB", or "--" for NaN.
    static std::string ratioText(float dB);

    // "aa:bb:cc:dd:ee:ff".
    static std::string bssidText(const uint8_t* bssid);

    // The five texts. band is SpectrumSettings::band, noiseLevel AppState::noiseLevel;
    // channelShown hides the hint while the channel guide's popover is up.
    static Texts compute(const SelectedAccessPoint& selected,
                         const std::vector<std::unique_ptr<AccessPoint>>& accessPoints, int32_t band,
                         float noiseLevel, bool channelShown);
};
