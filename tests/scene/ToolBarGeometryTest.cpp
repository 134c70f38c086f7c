// The tool bar's width accounting without a window: which layout a width gets,
// what each group takes, where the groups stand and what stands on the status
// button.
#include <gtest/gtest.h>

#include <functional>

#include "scene/ToolBarGeometry.h"

namespace {

using Measures = ToolBarGeometry::Measures;

// The desktop bar: 75 points high with a handle image of 16 x 50, so every image is
// scaled by 1.5: a 24-point handle and 75-point buttons from 50-point images. The
// connection icon is a quarter of the height, 18.75 points; the wide layout needs
// 24 + 8 x 75 + 1.5 x 18.75 = 652.125 points.
Measures desktop(float width) {
    const cocos2d::Size button(50.0f, 50.0f);
    Measures m;
    m.width = width;
    m.height = 75.0f;
    m.handle = cocos2d::Size(16.0f, 50.0f);
    m.mode = m.cursors = m.measure = m.trigger = m.spacer = m.demo = m.settings = button;
    m.run = m.switchButton = m.status = button;
    m.connectionIcon = cocos2d::Size(40.0f, 40.0f);
    m.liveTextWidth = 20.0f;
    return m;
}
constexpr float kWideWidth = 652.125f;

TEST(ToolBarGeometry, EachWidthGetsItsLayoutAndTheGroupsFillTheBar) {
    struct Case {
        const char* name;
        float width;
        std::function<void(Measures&)> change;
        bool wide;
        float spacer, left, status;  // the rest follows from these
    };
    const auto none = [](Measures&) {};
    const Case cases[] = {
        {"wide: the spacer takes the room beyond the layout's", 960.0f, none, true, 307.875f, 757.875f,
         28.125f},
        {"wide exactly at its width: no room for the spacer", kWideWidth, none, true, 0.0f, 450.0f, 28.125f},
        {"half a point short: narrow, demo and settings combined", kWideWidth - 0.5f, none, false, 0.0f,
         375.0f, 102.625f},
        {"too narrow for the status corner: it is empty, never negative", 400.0f, none, false, 0.0f, 375.0f,
         0.0f},
        {"a handle image without height scales nothing", 960.0f,
         [](Measures& m) { m.handle = cocos2d::Size(16.0f, 0.0f); }, true, 515.875f, 815.875f, 28.125f},
        {"a button that could not be made takes no room", 560.0f, [](Measures& m) { m.cursors.reset(); },
         false, 0.0f, 300.0f, 86.0f},
        {"without the connection icon the handle and eight buttons suffice", 624.0f,
         [](Measures& m) { m.connectionIcon.reset(); }, true, 0.0f, 450.0f, 0.0f},
        {"without a spacer the status button takes the room", 960.0f, [](Measures& m) { m.spacer.reset(); },
         true, 0.0f, 450.0f, 336.0f},
        {"without a status button the right group is the switch alone", 960.0f,
         [](Measures& m) { m.status.reset(); }, true, 307.875f, 757.875f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Measures m = desktop(c.width);
        c.change(m);
        const ToolBarGeometry g = ToolBarGeometry::compute(m);
        const float scale = ToolBarGeometry::buttonScale(m);
        const float run = 50.0f * scale;
        const float handle = 16.0f * scale;
        EXPECT_FLOAT_EQ(g.scale, scale);
        EXPECT_EQ(g.wide, c.wide);
        EXPECT_FLOAT_EQ(g.handleSize.width, handle);
        EXPECT_FLOAT_EQ(g.handleSize.height, m.handle.height * scale);
        EXPECT_FLOAT_EQ(g.spacerSize.width, c.spacer);
        EXPECT_FLOAT_EQ(g.leftWidth, c.left);
        EXPECT_FLOAT_EQ(g.runWidth, run);
        EXPECT_FLOAT_EQ(g.statusSize.width, c.status);
        EXPECT_FLOAT_EQ(g.rightWidth, run + c.status);
        EXPECT_FLOAT_EQ(g.leftX, handle);
        EXPECT_FLOAT_EQ(g.middleX, handle + c.left);
        EXPECT_FLOAT_EQ(g.rightX, handle + c.left + run);
        if (c.status > 0.0f) {
            EXPECT_FLOAT_EQ(g.rightX + g.rightWidth, c.width) << "the right group ends at the bar's end";
        }
        // The tool bar chooses its buttons before it has made the wide layout's own.
        Measures early;
        early.width = m.width;
        early.height = m.height;
        early.handle = m.handle;
        early.mode = m.mode;
        early.connectionIcon = m.connectionIcon;
        EXPECT_EQ(ToolBarGeometry::fitsWideLayout(early), c.wide);
    }
}

TEST(ToolBarGeometry, TheStatusButtonCarriesTheIconWheelsAndALiveTextThatFits) {
    struct Case {
        const char* name;
        float width;
        std::function<void(Measures&)> change;
        float iconBottom, iconTop;  // in the status button's points
        float liveScale;
    };
    // 960 points leave the status button 28.125 x 75, room for 24.125 points of text;
    // 600 points without the icon (a narrow layout) leave it 51.
    const Case cases[] = {
        {"a text that fits keeps its size", 960.0f, [](Measures&) {}, 28.125f, 46.875f, 1.0f},
        {"a wider text shrinks to the room", 960.0f, [](Measures& m) { m.liveTextWidth = 48.25f; }, 28.125f,
         46.875f, 0.5f},
        {"no room shrinks it to nothing", 400.0f, [](Measures&) {}, 28.125f, 46.875f, 0.0f},
        {"an empty text is left alone", 400.0f, [](Measures& m) { m.liveTextWidth = 0.0f; }, 28.125f, 46.875f,
         1.0f},
        {"without the icon the wheels and the text share the middle", 600.0f,
         [](Measures& m) { m.connectionIcon.reset(); }, 37.5f, 37.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Measures m = desktop(c.width);
        c.change(m);
        const ToolBarGeometry g = ToolBarGeometry::compute(m);
        const float w = g.statusSize.width;
        EXPECT_FLOAT_EQ(g.statusSize.height, 75.0f);
        EXPECT_FLOAT_EQ(g.connectionIconScale, m.connectionIcon ? 0.46875f : 1.0f);
        EXPECT_FLOAT_EQ(g.connectionIconCentre.x, w / 2.0f);
        EXPECT_FLOAT_EQ(g.connectionIconCentre.y, 37.5f);
        EXPECT_FLOAT_EQ(g.wheelCentre.x, w / 2.0f);
        EXPECT_FLOAT_EQ(g.wheelCentre.y, c.iconBottom / 2.0f);
        EXPECT_FLOAT_EQ(g.liveLabelCentre.x, w / 2.0f);
        EXPECT_FLOAT_EQ(g.liveLabelCentre.y, (75.0f + c.iconTop) / 2.0f);
        EXPECT_FLOAT_EQ(g.liveLabelScale, c.liveScale);
    }
}

}  // namespace
