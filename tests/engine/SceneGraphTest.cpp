// The scene graph without drawing: visit order, transforms, cascading, life on the stage and
// child-list changes while the tree is visited.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"

using namespace cocos2d;

namespace {

// Records its name in a shared log when drawn, and runs an optional hook inside draw.
class Probe : public Node {
  public:
    // Follows the cocos2d two-step creation: the autorelease pool owns the first reference, so a
    // probe that gets no parent and no retain lives only until the pool is cleared. The log is
    // borrowed and must outlive the probe.
    static Probe* create(const std::string& name, std::vector<std::string>* log) {
        auto* p = new Probe(name, log);
        p->init();
        p->autorelease();
        return p;
    }
    // The name is logged before the hook runs, so whatever the hook adds or removes can only show
    // up after this entry.
    void draw(Renderer*, const Mat4& transform, uint32_t) override {
        log_->push_back(name_);
        lastTransform = transform;
        if (onDraw) {
            // The hook is copied out and the member cleared before the call. It therefore runs on
            // one draw only, and a hook that sets onDraw again, or drops this probe, does not
            // destroy the closure that is still running.
            auto hook = onDraw;
            onDraw = nullptr;
            hook();
        }
    }
    // The base class goes first, so the entry is written once its part of entering is done. onExit
    // keeps the same order.
    void onEnter() override {
        Node::onEnter();
        log_->push_back("enter " + name_);
    }
    void onExit() override {
        Node::onExit();
        log_->push_back("exit " + name_);
    }
    std::function<void()> onDraw;
    Mat4 lastTransform;

  private:
    Probe(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    std::string name_;
    std::vector<std::string>* log_;
};

// Gives each test a director in its reset state and one log shared by its probes. The log is a
// fixture member, so it still exists when TearDown resets the director and frees pooled probes
// that point to it.
class SceneGraphTest : public ::testing::Test {
  protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override {
        Director::getInstance()->reset();
        // These tests run no frame loop, so nothing else would empty the pool between one test and
        // the next.
        AutoreleasePool::getInstance()->clear();
    }
    // The renderer is null, which is enough because Probe::draw ignores it. The identity matrix
    // makes the root's parent space the same as world space.
    void visit(Node* root) { root->visit(nullptr, Mat4::IDENTITY, 0); }
    std::vector<std::string> log;
};

// Children below zero are drawn first, then the node, then the others, with equal orders kept as
// added. "f-2" is a child of "a0", so its -2 only puts it before "a0" and not before "root": z
// orders compare siblings, not the whole tree.
TEST_F(SceneGraphTest, VisitDrawsNegativeZThenSelfThenRestInStableZOrder) {
    Probe* root = Probe::create("root", &log);
    root->addChild(Probe::create("a0", &log), 0);
    root->addChild(Probe::create("b-1", &log), -1);
    root->addChild(Probe::create("c1", &log), 1);
    root->addChild(Probe::create("d0", &log), 0);
    root->addChild(Probe::create("e-1", &log), -1);
    Probe* grand = Probe::create("f-2", &log);
    // Nothing has been visited yet, so the children still stand in the order they were added and
    // index 0 is "a0".
    root->getChildren().at(0)->addChild(grand, -2);
    visit(root);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "e-1", "root", "f-2", "a0", "d0", "c1"}));

    log.clear();
    root->getChildByTag(Node::INVALID_TAG);        // no effect on order
    // The first visit sorted the child list in place, so index 0 is now "b-1" and no longer "a0".
    root->getChildren().at(0)->setLocalZOrder(2);  // "b-1" becomes the last drawn
    visit(root);
    EXPECT_EQ(log, (std::vector<std::string>{"e-1", "root", "f-2", "a0", "d0", "c1", "b-1"}));
}

// The hook runs in the root's own draw, between its negative children and the others. "added" at 0
// is thus still ahead and gets drawn, "doomed" is gone before its turn, and "behind" at -5 has to
// wait for the next visit.
TEST_F(SceneGraphTest, ChildrenChangedInDrawShowInTheSameVisit) {
    Probe* root = Probe::create("root", &log);
    Probe* doomed = Probe::create("doomed", &log);
    root->addChild(doomed, 1);
    root->addChild(Probe::create("kept", &log), 2);
    root->onDraw = [&] {
        root->addChild(Probe::create("added", &log), 0);
        doomed->removeFromParent();  // the last reference: freed here
        Probe* behind = Probe::create("behind", &log);
        root->addChild(behind, -5);  // below zero: its turn has passed this frame
    };
    visit(root);
    EXPECT_EQ(log, (std::vector<std::string>{"root", "added", "kept"}));
    log.clear();
    // The probe cleared its hook on the first draw, so this visit adds nothing again and shows the
    // settled order.
    visit(root);
    EXPECT_EQ(log, (std::vector<std::string>{"behind", "root", "added", "kept"}));
}

TEST_F(SceneGraphTest, SiblingRemovedDuringAVisitIsSkippedSafely) {
    Probe* root = Probe::create("root", &log);
    Probe* first = Probe::create("first", &log);
    Probe* second = Probe::create("second", &log);
    root->addChild(first, 1);
    root->addChild(second, 2);
    // The hook removes the very sibling that the running loop would reach next, so a loop that
    // relied on the child count or iterator from before the draw would touch a removed node.
    first->onDraw = [&] { root->removeChild(second, true); };
    visit(root);
    EXPECT_EQ(log, (std::vector<std::string>{"root", "first"}));
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(SceneGraphTest, InvisibleNodesAndTheirChildrenAreNotDrawn) {
    Probe* root = Probe::create("root", &log);
    Probe* hidden = Probe::create("hidden", &log);
    // "inside" stays visible itself. Its absence from the log shows that the visit stops at the
    // hidden parent and does not test each node alone.
    hidden->addChild(Probe::create("inside", &log));
    root->addChild(hidden);
    hidden->setVisible(false);
    visit(root);
    EXPECT_EQ(log, (std::vector<std::string>{"root"}));
}

// One row of the bounding box table. The anchor is a fraction of the size, the rotation is in
// degrees clockwise, and the expected box is given as x, y, width and height in the parent's
// space.
struct TransformCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX;
    float scaleY;
    float rotation;
    bool ignoreAnchor;
    Rect expectedBox;
};

class TransformTest : public SceneGraphTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(TransformTest, BoundingBoxInParentSpace) {
    const TransformCase& c = GetParam();
    Node* node = Node::create();
    node->setContentSize(c.size);
    node->setAnchorPoint(c.anchor);
    node->setPosition(c.position);
    node->setScale(c.scaleX, c.scaleY);
    node->setRotation(c.rotation);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    Rect box = node->getBoundingBox();
    // The box is compared by its lower corner and its size, so a mirrored node must still report a
    // positive width and height. The tolerance absorbs float error from the scaling and the
    // trigonometry.
    EXPECT_NEAR(box.getMinX(), c.expectedBox.getMinX(), 1e-3) << c.name;
    EXPECT_NEAR(box.getMinY(), c.expectedBox.getMinY(), 1e-3) << c.name;
    EXPECT_NEAR(box.size.width, c.expectedBox.size.width, 1e-3) << c.name;
    EXPECT_NEAR(box.size.height, c.expectedBox.size.height, 1e-3) << c.name;
}

// Worked rows: "negative y scale" has its anchor on the top edge, so y runs from -20 to 0 around
// it; times -2 that is 0 to 40, giving a box from 100 to 140. "ignored anchor still scales about
// it" puts the unscaled corner at (10, 10) and so the anchor at (30, 20); doubling to 80 by 40
// about that point moves the corner to (-10, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, TransformTest,
    ::testing::Values(
        TransformCase{"plain", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, false, {10, 20, 100, 50}},
        TransformCase{"centred", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, false, {80, 90, 40, 20}},
        TransformCase{
            "scaled about anchor", {100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 3, 0, false, {60, 70, 80, 60}},
        TransformCase{"negative x scale mirrors about anchor",
                      {100, 100},
                      {0, 0},
                      {40, 20},
                      -1,
                      1,
                      0,
                      false,
                      {60, 100, 40, 20}},
        TransformCase{
            "negative y scale", {0, 100}, {0.5f, 1.0f}, {40, 20}, 1, -2, 0, false, {-20, 100, 40, 40}},
        TransformCase{"ignored anchor places the corner",
                      {10, 10},
                      {0.5f, 0.5f},
                      {40, 20},
                      1,
                      1,
                      0,
                      true,
                      {10, 10, 40, 20}},
        TransformCase{"ignored anchor still scales about it",
                      {10, 10},
                      {0.5f, 0.5f},
                      {40, 20},
                      2,
                      2,
                      0,
                      true,
                      {-10, 0, 80, 40}},
        TransformCase{"rotated 90 clockwise", {0, 0}, {0, 0}, {40, 20}, 1, 1, 90, false, {0, -40, 20, 40}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "rotated
        // 90 clockwise" becomes "rotated_90_clockwise". Names must remain distinct after this
        // replacement.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for negative values, and char may be
            // signed.
            if (!isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// The child's corner lies half its size before its position, at (15, 25) in the parent. Scaled by
// 2 and moved by (100, 50), it lands on (130, 100). The parent has no content size, so its own
// anchor shifts nothing.
TEST_F(SceneGraphTest, NodeAndWorldSpaceRoundTrip) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(20, 30);
    parent->addChild(child);
    Vec2 world = child->convertToWorldSpace(Vec2(0, 0));
    EXPECT_NEAR(world.x, 100 + 2 * (20 - 5), 1e-4);
    EXPECT_NEAR(world.y, 50 + 2 * (30 - 5), 1e-4);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    // The AR variant measures from the anchor point. (5, 5) is the anchor of a 10 by 10 node, so
    // it comes back as zero.
    Vec2 ar = child->convertToNodeSpaceAR(child->convertToWorldSpace(Vec2(5, 5)));
    EXPECT_NEAR(ar.x, 0, 1e-4);
    EXPECT_NEAR(ar.y, 0, 1e-4);
}

// Displayed opacity is the node's own value times the parent's displayed value over 255, in whole
// numbers: 128 * 128 / 255 gives 64, and 200 * 128 / 255 gives 100.
TEST_F(SceneGraphTest, CascadeOpacityAndColourReachOnlyThroughCascadingParents) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setCascadeOpacityEnabled(true);
    root->setOpacity(128);
    EXPECT_EQ(mid->getDisplayedOpacity(), 128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255);  // mid does not cascade

    mid->setCascadeOpacityEnabled(true);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
    leaf->setOpacity(128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);

    Node* late = Node::create();
    late->setOpacity(200);
    mid->addChild(late);  // a child added later takes the cascade at once
    EXPECT_EQ(late->getDisplayedOpacity(), 200 * 128 / 255);

    mid->setCascadeOpacityEnabled(false);
    // With the cascade off, the leaf shows its own 128 again. The cascade changes only the
    // displayed value, so nothing has to be restored by hand.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
    EXPECT_EQ(leaf->getOpacity(), 128);

    // Colour has its own switch, separate from opacity. The mid node keeps white as its set colour
    // while it displays the root's tint.
    root->setCascadeColorEnabled(true);
    root->setColor(Color3B(64, 64, 64));
    EXPECT_EQ(mid->getDisplayedColor(), Color3B(64, 64, 64));
    EXPECT_EQ(mid->getColor(), Color3B::WHITE);
}

TEST_F(SceneGraphTest, EnterAndExitFollowTheStageAndRemovalWithoutCleanupPauses) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // The scene runs from the next frame; take the switch by hand here.
    scene->onEnter();
    Probe* node = Probe::create("n", &log);
    // This extra reference keeps the node alive through the removals below, and the release near
    // the end pairs with it.
    node->retain();
    int updates = 0;
    // The timer is set while the node is off the stage. Entering the scene lets it run, so the
    // first scheduler update counts one.
    node->schedule([&](float) { ++updates; }, "count");
    scene->addChild(node);
    EXPECT_TRUE(node->isRunning());
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->update(0.1f);
    EXPECT_EQ(updates, 1);

    node->removeFromParentAndCleanup(false);
    EXPECT_FALSE(node->isRunning());
    scheduler->update(0.1f);
    EXPECT_EQ(updates, 1);  // paused, not dropped
    scene->addChild(node);
    scheduler->update(0.1f);
    EXPECT_EQ(updates, 2);

    // The same removal with cleanup. Adding the node again still logs an enter, but there is no
    // timer left to resume.
    node->removeFromParentAndCleanup(true);
    scene->addChild(node);
    scheduler->update(0.1f);
    EXPECT_EQ(updates, 2);  // cleanup dropped the timer
    EXPECT_EQ(log, (std::vector<std::string>{"enter n", "exit n", "enter n", "exit n", "enter n"}));
    // This last exit comes after the log was compared, so it is not in the expected list. The
    // scene's onExit then balances the onEnter called by hand above.
    node->removeFromParent();
    node->release();
    scene->onExit();
}

TEST_F(SceneGraphTest, TagsNamesAndSingleParent) {
    Node* root = Node::create();
    Node* a = Node::create();
    root->addChild(a, 3, 42);
    EXPECT_EQ(root->getChildByTag(42), a);
    EXPECT_EQ(a->getLocalZOrder(), 3);
    Node* other = Node::create();
    // A refused child must leave both sides as they were: the old parent keeps it, and the new one
    // gains no entry.
    other->addChild(a);  // already has a parent: refused
    EXPECT_EQ(a->getParent(), root);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    root->addChild(Node::create(), 0, std::string("named"));
    EXPECT_NE(root->getChildByName("named"), nullptr);
    root->removeChildByTag(42);
    EXPECT_EQ(root->getChildByTag(42), nullptr);
}

// The count goes 1 at creation, 3 with the list and the map, 2 once the pool lets go, 3 while the
// copied list lives, 2 after its scope, 1 after the erase. The last popBack frees the node, so
// only the list may be looked at afterwards.
TEST_F(SceneGraphTest, ContainersHoldAReferenceAndThePoolDropsTheCreators) {
    Node* node = Node::create();
    EXPECT_EQ(node->getReferenceCount(), 1u);
    Vector<Node*> list;
    list.pushBack(node);
    Map<std::string, Node*> byName;
    byName.insert("n", node);
    EXPECT_EQ(node->getReferenceCount(), 3u);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(node->getReferenceCount(), 2u);
    {
        Vector<Node*> copy = list;
        EXPECT_EQ(node->getReferenceCount(), 3u);
    }
    byName.erase("n");
    EXPECT_EQ(node->getReferenceCount(), 1u);
    EXPECT_EQ(list.at(0), node);
    list.popBack();  // the last reference: the node goes
    EXPECT_TRUE(list.empty());
}

}  // namespace
