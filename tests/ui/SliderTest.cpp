// Sliders and loading bars: percentages from drags and from code, the ball events, and the
// filled part.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "ui/LoadingBar.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"

using namespace cocos2d;
using tavik_test::near;
using EventType = ui::Slider::EventType;

namespace {

// Checks how sliders turn touches and setPercent calls into percentages and events, and how
// sliders and loading bars draw their filled part. makeSlider attaches a listener that writes each
// event to log as a word or a number, so a test can compare a whole gesture with one list of
// strings. Tests that read the log clear it first. With the bar at x 100..200, a touch at x stands
// for x - 100 percent.
class SliderTest : public tavik_test::WidgetFixture {
  protected:
    // The standard slider of the menus: 100 wide at x 100..200, centred on y 100.
    ui::Slider* makeSlider(Node* parent = nullptr) {
        ui::Slider* slider = ui::Slider::create();
        slider->loadBarTexture("sliderwhite.png");
        slider->loadSlidBallTextures("balldarkblue.png", "", "");
        slider->loadProgressBarTexture("sliderlightblue.png");
        slider->setScale9Enabled(true);
        // Only the width is stretched; the height stays that of the bar's image.
        slider->setContentSize(Size(100, slider->getVirtualRendererSize().height));
        // Set before the listener is attached, so this change is not logged.
        slider->setPercent(50);
        slider->setPosition(Vec2(150, 100));
        slider->addEventListener([this](Ref* sender, EventType type) {
            auto* s = static_cast<ui::Slider*>(sender);
            if (type == EventType::ON_PERCENTAGE_CHANGED) {
                log.push_back(std::to_string(s->getPercent()));
            } else {
                // Indexed by the event's enum value, so the order must match EventType. Slot 0
                // belongs to the percentage event, handled above.
                static const char* names[] = {"", "down", "up", "cancel"};
                log.push_back(names[static_cast<int>(type)]);
            }
        });
        (parent ? parent : scene)->addChild(slider);
        return slider;
    }
    std::vector<std::string> log;
};

TEST_F(SliderTest, CodeSetChangesAreReportedOnlyWhenTheyChangeSomething) {
    ui::Slider* slider = makeSlider();
    log.clear();
    struct Case {
        int set;
        int expected;
        bool reported;
    };
    // The rows share one slider, so their order matters: each starts from the percent the last one
    // left. 150 is cut to 100 and -3 to 0, and both are reported as they differ from the value
    // before.
    for (const Case& c :
         std::vector<Case>{{50, 50, false}, {9, 9, true}, {9, 9, false}, {150, 100, true}, {-3, 0, true}}) {
        log.clear();
        slider->setPercent(c.set);
        EXPECT_EQ(slider->getPercent(), c.expected) << c.set;
        EXPECT_EQ(log.size(), c.reported ? 1u : 0u) << c.set;
    }
}

TEST_F(SliderTest, ADragReportsDownThePercentagesAndUp) {
    ui::Slider* slider = makeSlider();
    EXPECT_EQ(slider->getContentSize(), Size(100, 15));
    log.clear();
    harness->touchBegan(0, Vec2(120, 100));
    harness->touchMoved(0, Vec2(133, 104));
    harness->touchMoved(0, Vec2(260, 90));  // beyond the end: 100
    harness->touchMoved(0, Vec2(260, 80));  // no change, no report
    harness->touchEnded(0, Vec2(260, 80));
    // The press itself moves the ball from 50 to 20, after "down". The height of the touch has no
    // effect.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "20", "33", "100", "up"}));
    EXPECT_EQ(slider->getPercent(), 100);
}

TEST_F(SliderTest, TheBallCanBeGrabbedWhereItStandsOutOfTheBar) {
    makeSlider();
    log.clear();
    // The bar spans y 92.5 to 107.5 and the ball 89 to 111, so 109 hits the ball alone. At x 150
    // the percent stays 50, so no number is logged.
    harness->tap(Vec2(150, 109));  // above the 15-point bar, on the 22-point ball
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
    log.clear();
    harness->tap(Vec2(150, 130));
    EXPECT_TRUE(log.empty());
}

TEST_F(SliderTest, AScrollThatTakesTheTouchOverCancelsTheBall) {
    ui::ScrollView* view = ui::ScrollView::create();
    view->setContentSize(Size(300, 200));
    view->setInnerContainerSize(Size(300, 600));
    scene->addChild(view);
    ui::Slider* slider = makeSlider(view);
    slider->setPosition(Vec2(150, 500));  // shown at y 100
    log.clear();
    // The drag is vertical at x 150, which is 50 percent, so the slider has no change to report
    // before the scroll takes over. The release then adds no "up".
    drag(Vec2(150, 100), Vec2(150, 180), 8);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_EQ(slider->getPercent(), 50);
}

TEST_F(SliderTest, ProgressFillsUpToTheBall) {
    ui::Slider* slider = makeSlider();
    slider->setPercent(30);
    harness->step();
    // At 30 percent the ball is centred on x 130; the samples lie well to either side of it.
    const Color4B filled = at(112, 100);
    const Color4B empty = at(185, 100);
    EXPECT_GT(filled.b, filled.r + 60);  // light blue
    EXPECT_GT(empty.r, 200);             // white bar
    EXPECT_GT(empty.g, 200);
}

TEST_F(SliderTest, LoadingBarFillsItsPercentFromEitherEnd) {
    ui::LoadingBar* bar = ui::LoadingBar::create("sliderlightblue.png", 0);
    bar->setName("LoadingBar");
    bar->setScale9Enabled(true);
    bar->setContentSize(Size(200, 10));
    bar->setPosition(Vec2(200, 200));  // x 100..300
    bar->setPercent(150);
    EXPECT_EQ(bar->getPercent(), 100);
    // A quarter of 200 points is 50: x 100..150 from the left, and 250..300 once the direction is
    // RIGHT. Hence the samples at 130, 170 and 280.
    bar->setPercent(25);
    scene->addChild(bar);
    harness->step();
    EXPECT_GT(at(130, 200).b, 150);
    EXPECT_TRUE(near(at(170, 200), Color4B(0, 0, 0, 255)));
    bar->setDirection(ui::LoadingBar::Direction::RIGHT);
    harness->step();
    EXPECT_TRUE(near(at(130, 200), Color4B(0, 0, 0, 255)));
    EXPECT_GT(at(280, 200).b, 150);
    // The tint multiplies the image's colour, so blue drops to 0 and the image's own red remains.
    bar->setColor(Color3B(255, 0, 0));  // a tint reaches the bar
    harness->step();
    EXPECT_LT(at(280, 200).b, 20);
    EXPECT_GT(at(280, 200).r, 60);
}

}  // namespace
