// Linear layouts: where children land by margin, gravity and anchor, the parameters they are
// given, and clipping.
#include <vector>

#include "WidgetFixture.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Text.h"

using namespace cocos2d;
using tavik_test::near;
using Gravity = ui::LinearLayoutParameter::LinearGravity;

namespace {

// Builds small trees of widgets and checks where ui::Layout places the children, and also
// clipping, opacity passed down the tree and the cloning of an ImageView. The fixture makes boxes
// with a given size, margin and gravity and reads back their lower-left corners, so the expected
// places do not depend on the anchor. Placement is mostly checked right after a forced layout,
// without a scene. The tests about the next visit and about pixels add the tree to the scene and
// step a frame.
class LayoutTest : public tavik_test::WidgetFixture {
  protected:
    ui::Widget* box(float w, float h, const ui::Margin& margin, Gravity gravity,
                    Vec2 anchor = Vec2::ANCHOR_MIDDLE) {
        ui::Widget* widget = ui::Widget::create();
        widget->setContentSize(Size(w, h));
        widget->setAnchorPoint(anchor);
        // Set before the widget joins a layout; the expected corners hold only if the layout keeps
        // it and does not put a default one in its place.
        auto* parameter = ui::LinearLayoutParameter::create();
        parameter->setMargin(margin);
        parameter->setGravity(gravity);
        widget->setLayoutParameter(parameter);
        return widget;
    }
    // The lower-left corner of a child in its parent.
    Vec2 corner(Node* node) { return node->getBoundingBox().origin; }
};

TEST_F(LayoutTest, VerticalStacksFromTheTopWithMarginsAndHorizontalGravity) {
    ui::Layout* layout = ui::Layout::create();
    layout->setLayoutType(ui::Layout::Type::VERTICAL);
    layout->setContentSize(Size(200, 300));
    struct Case {
        Size size;
        ui::Margin margin;
        Gravity gravity;
        Vec2 anchor;
        Vec2 expectedCorner;
    };
    // Margins are left, top, right, bottom, and y counts down from 300. First: 300 - 10 - 20 =
    // 270, and its bottom margin moves the next start to 266. Second: 266 - 30 = 236, and from the
    // right 200 - 8 - 60 = 132. Third: 236 - 2 - 10 = 224, centred in the width its left margin
    // leaves: 10 + (190 - 40) / 2 = 85.
    const std::vector<Case> cases = {
        {Size(50, 20), ui::Margin(5, 10, 0, 4), Gravity::NONE, Vec2::ANCHOR_MIDDLE, Vec2(5, 270)},
        {Size(60, 30), ui::Margin(0, 0, 8, 0), Gravity::RIGHT, Vec2::ANCHOR_BOTTOM_LEFT, Vec2(132, 236)},
        {Size(40, 10), ui::Margin(10, 2, 0, 0), Gravity::CENTER_HORIZONTAL, Vec2::ANCHOR_TOP_RIGHT,
         Vec2(85, 224)},
    };
    std::vector<ui::Widget*> children;
    for (const Case& c : cases) {
        children.push_back(box(c.size.width, c.size.height, c.margin, c.gravity, c.anchor));
        layout->addChild(children.back());
    }
    // The layout is in no scene and is never visited, so the placing has to be asked for.
    layout->forceDoLayout();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(corner(children[i]), cases[i].expectedCorner) << "child " << i;
    }
}

TEST_F(LayoutTest, HorizontalLinesUpFromTheLeftWithVerticalGravity) {
    ui::Layout* layout = ui::Layout::create();
    layout->setLayoutType(ui::Layout::Type::HORIZONTAL);
    layout->setContentSize(Size(300, 40));
    ui::Widget* a = box(50, 20, ui::Margin(0, 0, 2.5f, 0), Gravity::CENTER_VERTICAL);
    ui::Widget* b = box(30, 40, ui::Margin(1, 0, 0, 0), Gravity::NONE);  // top
    ui::Widget* c = box(20, 10, ui::Margin(0, 0, 0, 3), Gravity::BOTTOM);
    b->setScale(0.5f);  // laid out by its drawn size
    for (ui::Widget* w : {a, b, c}) {
        layout->addChild(w);
    }
    layout->forceDoLayout();
    // First (40 - 20) / 2 = 10 up. The second starts at 50 + 2.5 + 1 = 53.5; at half scale it is
    // 15 x 20, so at the top its corner is at 40 - 20 = 20. The third starts at 53.5 + 15 = 68.5
    // and stands 3 above the bottom.
    EXPECT_EQ(corner(a), Vec2(0, 10));
    EXPECT_EQ(corner(b), Vec2(53.5f, 20));
    EXPECT_EQ(corner(c), Vec2(68.5f, 3));
}

TEST_F(LayoutTest, WidgetsAddedToALinearLayoutGetALinearParameter) {
    ui::Layout* layout = ui::Layout::create();
    layout->setLayoutType(ui::Layout::Type::VERTICAL);
    ui::Widget* plain = ui::Widget::create();
    layout->addChild(plain);
    // The cast gives null both for a missing parameter and for one of another kind, so this checks
    // the two at once.
    EXPECT_NE(dynamic_cast<ui::LinearLayoutParameter*>(plain->getLayoutParameter()), nullptr);
    ui::Layout* absolute = ui::Layout::create();
    ui::Widget* other = ui::Widget::create();
    absolute->addChild(other);
    // A layout whose type was not set hands out no parameter.
    EXPECT_EQ(other->getLayoutParameter(), nullptr);
    // Changing the type must also serve the children that are already there.
    absolute->setLayoutType(ui::Layout::Type::HORIZONTAL);
    EXPECT_NE(other->getLayoutParameter(), nullptr);
    // Plain nodes are left where they are.
    Node* node = Node::create();
    node->setPosition(7, 7);
    layout->addChild(node);
    layout->forceDoLayout();
    EXPECT_EQ(node->getPosition(), Vec2(7, 7));
}

TEST_F(LayoutTest, AChangedMarginShowsAtTheNextVisit) {
    ui::Layout* layout = ui::Layout::create();
    layout->setLayoutType(ui::Layout::Type::HORIZONTAL);
    layout->setContentSize(Size(300, 40));
    // With the anchor at zero, the position read below is the widget's left edge.
    ui::Widget* a = box(50, 40, ui::Margin::ZERO, Gravity::NONE, Vec2::ZERO);
    ui::Widget* b = box(50, 40, ui::Margin::ZERO, Gravity::NONE, Vec2::ZERO);
    layout->addChild(a);
    layout->addChild(b);
    scene->addChild(layout);
    harness->step();
    EXPECT_EQ(b->getPositionX(), 50);
    // The change goes to the parameter alone and nothing tells the layout, yet the next frame must
    // move the second box to 50 + 10 = 60.
    a->getLayoutParameter()->setMargin(ui::Margin(0, 0, 10, 0));
    harness->step();
    EXPECT_EQ(b->getPositionX(), 60);
}

TEST_F(LayoutTest, ClippingCutsChildrenToTheBoxAndNests) {
    ui::Layout* outer = ui::Layout::create();
    outer->setContentSize(Size(200, 100));
    outer->setPosition(Vec2(50, 50));
    outer->setClippingEnabled(true);
    outer->setClippingType(ui::Layout::ClippingType::SCISSOR);
    // Larger than the layout on purpose: without clipping it would cover the points that must stay
    // black.
    outer->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 400, 400));
    ui::Layout* inner = ui::Layout::create();
    inner->setContentSize(Size(300, 50));
    // In the scene the outer box covers x 50..250, y 50..150 and the inner one x 200..500, y
    // 75..125, so only x 200..250 of the inner may show.
    inner->setPosition(Vec2(150, 25));  // reaches past the outer box
    // No clipping type is set here, so the default one is nested inside the outer's scissor.
    inner->setClippingEnabled(true);
    inner->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 400, 400));
    outer->addChild(inner);
    scene->addChild(outer);
    // Drawn after the clipped layouts: the scissor must be off again.
    LayerColor* after = LayerColor::create(Color4B(0, 255, 0, 255), 20, 20);
    // Outside both boxes, so a clip still in force would cut it away.
    after->setPosition(400, 250);
    scene->addChild(after);
    harness->step();
    EXPECT_TRUE(near(at(60, 60), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(at(240, 90), Color4B(0, 0, 255, 255)));  // inner, inside both
    EXPECT_TRUE(near(at(260, 90), Color4B(0, 0, 0, 255)));    // inner, outside the outer box
    EXPECT_TRUE(near(at(100, 160), Color4B(0, 0, 0, 255)));   // above the outer box
    EXPECT_TRUE(near(at(410, 260), Color4B(0, 255, 0, 255)));
}

TEST_F(LayoutTest, CascadeOpacityReachesRowsAndTheirWidgets) {
    ui::Layout* panel = ui::Layout::create();
    // Switched on for the panel only; the row between it and the text must pass the opacity on
    // without being told to.
    panel->setCascadeOpacityEnabled(true);
    ui::Layout* row = ui::Layout::create();
    panel->addChild(row);
    ui::Text* text = ui::Text::create("x", tavik_test::kFont, 12);
    row->addChild(text);
    scene->addChild(panel);
    panel->setOpacity(128);
    EXPECT_EQ(text->getDisplayedOpacity(), 128);
    // The text widget draws through an inner node, which has to get the opacity too, or the
    // letters would stay solid.
    EXPECT_EQ(text->getVirtualRenderer()->getDisplayedOpacity(), 128);
}

TEST_F(LayoutTest, ImageViewCloneKeepsImageScale9AndSize) {
    ui::ImageView* image = ui::ImageView::create("ButtonUnselected.png");
    EXPECT_EQ(image->getContentSize(), Size(48, 30));
    image->setScale9Enabled(true);
    image->setContentSize(Size(20, 135));
    image->setTag(3);
    auto* copy = dynamic_cast<ui::ImageView*>(image->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getContentSize(), Size(20, 135));
    // The copy's own size is 20 x 135, but the image behind it still reports its natural 48 x 30.
    EXPECT_EQ(copy->getVirtualRendererSize(), Size(48, 30));
    EXPECT_EQ(copy->getTag(), 3);
}

}  // namespace
