// Every widget on one screen, the way the menus and tables use them, written to
// widget-gallery.png in the build folder so that their look can be judged by eye.
#include <string>

#include "WidgetFixture.h"
#include "extension/TableView.h"
#include "extension/TableViewCell.h"
#include "extension/TableViewDataSource.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"
#include "ui/Scale9Sprite.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"

using namespace cocos2d;

namespace {

// Relative to the `res` folder that the fixture puts on the search path.
const char* kBold = "fonts/mplus-TESTFLIGHT-063/mplus-1c-bold.ttf";

class Rows : public extension::TableViewDataSource {
  public:
    Size cellSizeForTable(extension::TableView*) override { return Size(280, 26); }
    // The label, bar and line are built once for each cell and found again by tag; only text,
    // percentage and colour change from row to row.
    extension::TableViewCell* tableCellAtIndex(extension::TableView* table, std::ptrdiff_t idx) override {
        extension::TableViewCell* cell = table->dequeueCell();
        Label* label = nullptr;
        ui::LoadingBar* bar = nullptr;
        if (!cell) {
            cell = new extension::TableViewCell();
            cell->init();
            cell->autorelease();
            cell->setContentSize(Size(280, 26));
            label = Label::createWithTTF("", tavik_test::kFont, 13);
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setPosition(6, 13);
            // The tags must match the lookups below, where the casts are unchecked: 1 has to stay
            // the label and 2 the bar.
            cell->addChild(label, 1, 1);
            bar = ui::LoadingBar::create("sliderwhite.png", 0);
            bar->setScale9Enabled(true);
            bar->setContentSize(Size(90, 10));
            bar->setAnchorPoint(Vec2(0, 0.5f));
            // Half the cell's height, with the anchor at the left middle; the bar ends at x 270,
            // 10 points before the cell's edge.
            bar->setPosition(Vec2(180, 13));
            cell->addChild(bar, 1, 2);
            // A separator one point high along the bottom of the cell, drawn under the label and
            // the bar.
            LayerColor* line = LayerColor::create(Color4B(90, 90, 90, 255), 280, 1);
            cell->addChild(line, 0, 3);
        }
        label = static_cast<Label*>(cell->getChildByTag(1));
        bar = static_cast<ui::LoadingBar*>(cell->getChildByTag(2));
        // Rows are numbered from 1 and channels run from 1 to 11: index 10 shows "Access point 11
        // ch 11", and index 11 starts again at ch 1.
        label->setString("Access point " + std::to_string(idx + 1) + "   ch " + std::to_string(1 + idx % 11));
        // Gives values from 16 to 95 that jump between neighbours: index 0 has 95, index 11 has 95
        // - 77 = 18 and index 12 has 95 - 84 % 80 = 91.
        bar->setPercent(static_cast<float>(95 - (idx * 7) % 80));
        // Every remainder sets a colour, so a reused bar cannot keep the one from its previous
        // row.
        bar->setColor(idx % 3 == 0 ? Color3B(0, 220, 0)
                                   : (idx % 3 == 1 ? Color3B(255, 255, 0) : Color3B(255, 80, 60)));
        return cell;
    }
    std::ptrdiff_t numberOfCellsInTableView(extension::TableView*) override { return 1000; }
};

class WidgetGalleryTest : public tavik_test::WidgetFixture {
  protected:
    WidgetGalleryTest() : WidgetFixture(960, 640) {}
};

// Returns a button sized to its own title, with the margin that a horizontal row needs. The caller
// adds it to a layout, which then places it.
ui::Button* menuButton(const std::string& title, float fontSize) {
    ui::Button* button =
        ui::Button::create("ButtonUnselected.png", "ButtonSelected.png", "ButtonDisabled.png");
    button->setScale9Enabled(true);
    button->setTitleText(title);
    button->setTitleFontName(kBold);
    button->setTitleFontSize(fontSize);
    button->setTitleColor(Color3B(127, 127, 127));
    auto* parameter = ui::LinearLayoutParameter::create();
    parameter->setGravity(ui::LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
    // The margin's order is left, top, right, bottom, so this leaves a small gap after each
    // button.
    parameter->setMargin(ui::Margin(0, 0, 2.5f, 0));
    button->setLayoutParameter(parameter);
    // Measures the title as drawn, so text, font and font size have to be set first. At size 16
    // the button is 16 points wider and 10 higher than its text.
    button->setContentSize(button->getTitleRenderer()->getContentSize() + Size(fontSize, 10));
    return button;
}

// The checks cover the focus of the edit box, the written file and its size; no pixels are
// compared.
TEST_F(WidgetGalleryTest, WritesAScreenshotOfEveryWidget) {
    // Lowest of all, so that the nodes added at -5 and -1 further down still show in front of it.
    scene->addChild(LayerColor::create(Color4B(18, 20, 24, 255), 960, 640), -10);

    // A menu panel: a scale-9 background, a scroll view, rows of buttons, texts and sliders.
    ui::ImageView* panel = ui::ImageView::create("ButtonDisabled.png");
    panel->setScale9Enabled(true);
    // The scroll view is 10 points smaller each way and starts 5 points further in, which leaves
    // an even border. It is not a child of the panel: both belong to the scene, and the later one
    // is drawn on top.
    panel->setContentSize(Size(384, 300));
    panel->setAnchorPoint(Vec2::ZERO);
    panel->setPosition(Vec2(20, 320));
    scene->addChild(panel);
    ui::ScrollView* scroll = ui::ScrollView::create();
    scroll->setDirection(ui::ScrollView::Direction::VERTICAL);
    // The rows add up to more than the 290 points of the view, so those that stick out have to be
    // cut off.
    scroll->setClippingType(ui::Layout::ClippingType::SCISSOR);
    scroll->setBounceEnabled(true);
    scroll->setContentSize(Size(374, 290));
    scroll->setPosition(Vec2(25, 325));
    scroll->setScrollBarWidth(2);
    scroll->setScrollBarPositionFromCornerForVertical(Vec2(2, 8));
    scroll->setScrollBarColor(Color3B(192, 192, 192));
    scroll->setScrollBarOpacity(255);
    scene->addChild(scroll);
    ui::Layout* content = ui::Layout::create();
    content->setLayoutType(ui::Layout::Type::VERTICAL);
    content->setTouchEnabled(false);
    scroll->addChild(content);

    // Makes a row and adds it to the content at once, so the order of the calls is the order from
    // top to bottom. The returned row is then filled from left to right. Its bottom margin of 8 is
    // counted again in the content's height below.
    auto row = [&](float height) {
        ui::Layout* r = ui::Layout::create();
        r->setLayoutType(ui::Layout::Type::HORIZONTAL);
        r->setContentSize(Size(374, height));
        auto* parameter = ui::LinearLayoutParameter::create();
        parameter->setMargin(ui::Margin(0, 0, 0, 8));
        r->setLayoutParameter(parameter);
        content->addChild(r);
        return r;
    };
    ui::Layout* buttons = row(32);
    ui::Button* normal = menuButton("Normal", 16);
    ui::Button* selected = menuButton("Selected", 16);
    // Shows the pressed image without a touch. The title colour is set separately to go with it.
    selected->setBrightStyle(ui::Widget::BrightStyle::HIGHLIGHT);
    selected->setTitleColor(Color3B::WHITE);
    ui::Button* disabled = menuButton("Disabled", 16);
    // `setBright` chooses the disabled image, while `setEnabled` stops the button from answering
    // touches.
    disabled->setBright(false);
    disabled->setEnabled(false);
    disabled->setTitleColor(Color3B(64, 64, 64));
    for (ui::Button* b : {normal, selected, disabled}) {
        buttons->addChild(b);
    }

    ui::Layout* sliderRow = row(24);
    ui::Text* holdTitle = ui::Text::create("Hold time ", kBold, 16);
    holdTitle->setTextColor(Color4B(255, 255, 255, 255));
    sliderRow->addChild(holdTitle);
    ui::Slider* slider = ui::Slider::create();
    slider->loadBarTexture("sliderwhite.png");
    slider->loadSlidBallTextures("balldarkblue.png");
    slider->loadProgressBarTexture("sliderlightblue.png");
    slider->setScale9Enabled(true);
    slider->setContentSize(Size(180, 15));
    slider->setPercent(33);
    sliderRow->addChild(slider);
    // A fixed text, not tied to the slider's value.
    ui::Text* value = ui::Text::create("0.99s", kBold, 16);
    // Without this the text would keep the size of its own glyphs, and right alignment would have
    // no spare width to work in.
    value->ignoreContentAdaptWithSize(false);
    value->setContentSize(Size(80, 24));
    value->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    sliderRow->addChild(value);

    ui::Layout* greyRow = row(24);
    ui::Text* greyTitle = ui::Text::create("Decay (disabled) ", kBold, 16);
    greyRow->addChild(greyTitle);
    // Takes over images, size and percentage as they stand, so it must follow the set-up of the
    // first slider. The changes below touch only the copy.
    auto* greySlider = static_cast<ui::Slider*>(slider->clone());
    greySlider->setBright(false);
    greySlider->setEnabled(false);
    greySlider->setColor(Color3B(64, 64, 64));
    greyRow->addChild(greySlider);

    ui::Layout* editRow = row(31);
    ui::Text* nameTitle = ui::Text::create("Name: ", kBold, 16);
    editRow->addChild(nameTitle);
    ui::EditBox* edit = ui::EditBox::create(Size(150, 31), "sliderwhite.png");
    edit->setFont(kBold, 16);
    edit->setFontColor(Color4B(0, 0, 0, 255));
    edit->setPlaceholderFont(kBold, 16);
    edit->setPlaceholderFontColor(Color3B(166, 166, 166));
    // Mixes characters of one, two and three UTF-8 bytes, so the picture also shows how Latin and
    // Japanese glyphs sit together in the box.
    edit->setText("Kelmar Café 日本");
    editRow->addChild(edit);
    // Starts with its placeholder only; text is typed into it shortly before the picture is taken.
    ui::EditBox* empty = ui::EditBox::create(Size(110, 31), "sliderwhite.png");
    empty->setPlaceholderFont(kBold, 16);
    empty->setFont(kBold, 16);
    empty->setFontColor(Color4B(0, 0, 0, 255));
    empty->setPlaceHolder("Address");
    auto* gap = ui::LinearLayoutParameter::create();
    // Six points on the left keep it apart from the box before it.
    gap->setMargin(ui::Margin(6, 0, 0, 0));
    empty->setLayoutParameter(gap);
    editRow->addChild(empty);

    // Six further rows push the content past the height of the view, so that there is something to
    // scroll and clip.
    for (int i = 0; i < 6; ++i) {
        ui::Layout* more = row(32);
        more->addChild(menuButton("Segment " + std::to_string(i + 1), 16));
        more->addChild(menuButton("Option", 16));
    }
    // The heights of the ten rows plus 8 points of margin for each: 303 + 80 = 383. A row added or
    // resized above has to be reflected here.
    content->setContentSize(Size(374, 32 + 24 + 24 + 31 + 6 * 32 + 10 * 8));
    content->setAnchorPoint(Vec2(0, 1));
    // With the anchor at the top left, this height makes the content fill the inner container,
    // sized to match on the next line, exactly from 0 to 383.
    content->setPosition(Vec2(0, content->getContentSize().height));
    scroll->setInnerContainerSize(content->getContentSize());
    // Places the rows now, after the last has been added and the size is known.
    content->forceDoLayout();

    // A picker wheel: a list view with the middle row under a band.
    ui::ListView* wheel = ui::ListView::create();
    wheel->setContentSize(Size(140, 135));
    wheel->setPosition(Vec2(440, 470));
    wheel->setItemsMargin(4);
    wheel->setGravity(ui::ListView::Gravity::RIGHT);
    wheel->setClippingType(ui::Layout::ClippingType::SCISSOR);
    wheel->setScrollBarEnabled(false);
    const char* names[] = {"Tavik 1", "Tavik 2", "Pro", "Pro 5", "Sub-GHz", "J4x", "Q7x", "Demo"};
    for (const char* name : names) {
        ui::Text* t = ui::Text::create(name, kBold, 16);
        t->setTextColor(Color4B::WHITE);
        wheel->pushBackCustomItem(t);
    }
    scene->addChild(wheel);
    // Needs the items to be in the list already. Index 3, "Pro 5", goes to the middle of the view
    // at y 470 + 135 / 2 = 537.5.
    wheel->jumpToItem(3, Vec2::ANCHOR_MIDDLE, Vec2::ANCHOR_MIDDLE);
    DrawNode* band = DrawNode::create(2);
    // Spans y 525 to 550, centred on the same 537.5, and is half transparent so that the chosen
    // row can be read through it.
    band->drawSolidRect(Vec2(440, 525), Vec2(580, 550), Color4F(0, 0.6f, 0.937f, 0.5f));
    scene->addChild(band, 5);
    ui::ImageView* wheelFrame = ui::ImageView::create("ButtonUnselected.png");
    wheelFrame->setScale9Enabled(true);
    wheelFrame->setContentSize(Size(150, 145));
    // The centre of the wheel, as this widget is placed by its middle. The frame is 10 points
    // larger each way and lies behind, leaving a rim of 5.
    wheelFrame->setPosition(Vec2(510, 537.5f));
    scene->addChild(wheelFrame, -1);

    // Title-only and single-image buttons, a loading bar and rich texts.
    ui::Button* header = ui::Button::create();
    header->setTitleFontName(tavik_test::kFont);
    header->setTitleFontSize(16);
    header->setTitleText("RSSI-");
    header->setPosition(Vec2(660, 600));
    scene->addChild(header);
    ui::Button* icon = ui::Button::create("balldarkblue.png");
    // Lets the size set next take effect; otherwise the button would follow the size of its image.
    icon->ignoreContentAdaptWithSize(false);
    icon->setContentSize(Size(28, 28));
    icon->setPosition(Vec2(740, 600));
    scene->addChild(icon);
    ui::LoadingBar* bar = ui::LoadingBar::create("sliderlightblue.png", 60);
    bar->setScale9Enabled(true);
    bar->setContentSize(Size(200, 12));
    bar->setPosition(Vec2(720, 560));
    scene->addChild(bar);
    ui::RichText* title = ui::RichText::create();
    title->pushBackElement(
        ui::RichElementText::create(0, Color3B::WHITE, 255, "Site Evaluation", tavik_test::kFont, 24,
                                    ui::RichElementText::BOLD_FLAG | ui::RichElementText::UNDERLINE_FLAG));
    title->setPosition(Vec2(740, 510));
    scene->addChild(title);
    ui::RichText* grade = ui::RichText::create();
    grade->pushBackElement(
        ui::RichElementText::create(0, Color3B(25, 176, 0), 255, "A", tavik_test::kFont, 75));
    // A second element in the same text, with its own colour, font and size, to show how unequal
    // sizes share a line.
    grade->pushBackElement(ui::RichElementText::create(1, Color3B(247, 186, 0), 255, " C", kBold, 40));
    grade->setPosition(Vec2(740, 440));
    scene->addChild(grade);

    // The access-point table: 1,000 rows of reused cells.
    Rows rows;
    // 260 points hold ten rows of 26, so only a few of the 1,000 rows need a cell.
    extension::TableView* table = extension::TableView::create(&rows, Size(280, 260));
    table->setDirection(extension::ScrollView::Direction::VERTICAL);
    table->setVerticalFillOrder(extension::TableView::VerticalFillOrder::TOP_DOWN);
    table->setPosition(Vec2(440, 30));
    table->reloadData();
    scene->addChild(table);
    // Same place and size as the table, but at -5: in front of the screen's background and behind
    // the cells.
    LayerColor* tableGround = LayerColor::create(Color4B(34, 38, 44, 255), 280, 260);
    tableGround->setPosition(440, 30);
    scene->addChild(tableGround, -5);

    // Focus the edit box with a click and type, so that the caret shows.
    harness->stepFrames(2);
    // A point inside the box in its own coordinates, turned into a screen position, so the tap
    // still lands if the rows or the scroll view are moved.
    const Vec2 address = empty->convertToWorldSpace(Vec2(20, 15));
    // The tap has to come before the typing, since it is what gives the box the focus.
    harness->tap(address);
    harness->typeText("Main St");
    EXPECT_TRUE(empty->isEditing());
    // Lets the typed text reach the screen before the picture is taken.
    harness->stepFrames(2);
    const std::string path = std::string(TAVIK_BINARY_DIR) + "/widget-gallery.png";
    bool written = false;
    // The result arrives through the callback, not as a return value. The frame stepped next has
    // to run before `written` is read.
    utils::captureScreen([&written](bool ok, const std::string&) { written = ok; }, path);
    harness->step();
    ASSERT_TRUE(written) << path;
    Image shot;
    // Reads the file back, which shows that it is a complete image and not merely that something
    // was written.
    ASSERT_TRUE(shot.initWithImageFile(path));
    // Compared with the harness's real frame and not with 960 x 640, because the window keeps the
    // size it was first given in the test program.
    EXPECT_EQ(shot.getWidth(), harness->frameWidth());
    EXPECT_EQ(shot.getHeight(), harness->frameHeight());
    std::printf("widget gallery: %s\n", path.c_str());
}

}  // namespace
