#pragma once

#include <optional>

#include "math/Size.h"
#include "math/Vec2.h"

// Where everything on the tool bar stands, from the bar's size and the sizes of
// the images its items are made of. MenuBar makes the widgets and places them as
// told here, so the width accounting can be checked without a window. Positions
// are in the bar's points, x from its left end; a group's items follow each other
// from the group's left end.
//
// Every button is its image scaled so that the handle fills the bar's height. The
// wide layout (a spacer, and separate demo and settings buttons) is chosen when the
// handle, eight buttons as wide as the mode button and one and a half connection
// icons fit. The spacer and the status button take what the others leave, never
// less than nothing.
class ToolBarGeometry {
  public:
    // An image's own size; empty for an item that could not be made (it takes no room).
    using Image = std::optional<cocos2d::Size>;

    struct Measures {
        float width = 0.0f;  // the bar
        float height = 0.0f;
        cocos2d::Size handle;
        // The left group, from the left; the spacer and the settings button only in
        // the wide layout, where the demo button is the combined one's image.
        Image mode, cursors, measure, trigger, spacer, demo, settings;
        Image run;
        Image switchButton, status;
        Image connectionIcon;
        float liveTextWidth = 0.0f;  // the live label at scale 1
    };

    // Read from the bar's height and the handle alone.
    static float buttonScale(const Measures& measures);
    // Read from the width, the handle, the mode button and the connection icon alone, so
    // it can be known before the buttons that only the wide layout has are made.
    static bool fitsWideLayout(const Measures& measures);

    static ToolBarGeometry compute(const Measures& measures);

    // A button's size for its image.
    cocos2d::Size buttonSize(const cocos2d::Size& image) const;

    float scale = 1.0f;  // of every button's image
    bool wide = false;
    cocos2d::Size handleSize;
    cocos2d::Size spacerSize;  // zero when there is none
    float leftWidth = 0.0f;    // also the play-back bar's, which takes the left group's place
    float runWidth = 0.0f;     // the middle group: the run button
    float rightWidth = 0.0f;   // the mode switch and the status button
    float leftX = 0.0f;        // each group's left end
    float middleX = 0.0f;
    float rightX = 0.0f;

    // The status button and what stands on it, in its own points.
    cocos2d::Size statusSize;
    float connectionIconScale = 1.0f;
    cocos2d::Vec2 connectionIconCentre;
    cocos2d::Vec2 wheelCentre;      // both busy wheels, halfway below the icon
    cocos2d::Vec2 liveLabelCentre;  // halfway above it
    float liveLabelScale = 1.0f;    // shrunk only to fit its room on the button
};
