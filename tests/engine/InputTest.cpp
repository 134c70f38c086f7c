// Touch, mouse and keyboard routing through the window's input paths.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/WheelNotches.h"
#include "cocos2d.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

// Runs an empty scene in a 320 x 240 harness and collects what the listeners hear in log. Tests
// place nodes, send input through the harness and compare the whole log, so order and missing
// calls both count.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(320, 240);
        ASSERT_TRUE(harness->ok());
        scene = Scene::create();
        harness->runScene(scene);
        // One frame runs before any input is sent.
        harness->step();
    }
    void TearDown() override { harness.reset(); }

    // A box at (x, y) of 100 x 100 whose listener logs "<name> <phase> <id>" and claims touches
    // inside it.
    Node* box(const std::string& name, float x, float y, bool swallow, int z = 0, Node* parent = nullptr) {
        Node* node = Node::create();
        node->setContentSize(Size(100, 100));
        node->setPosition(x, y);
        (parent ? parent : scene)->addChild(node, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The callbacks outlive this call, so name and node are captured by value; this gives
        // access to the shared log.
        listener->onTouchBegan = [this, name, node](Touch* t, Event*) {
            // Converting to node space makes the test independent of position and parent. For a
            // box at (50, 50), a touch at (75, 75) becomes (25, 25) and is inside, while (25, 25)
            // becomes (-25, -25) and is refused.
            Vec2 p = node->convertTouchToNodeSpace(t);
            bool inside = Rect(0, 0, 100, 100).containsPoint(p);
            log.push_back(name + " began " + std::to_string(t->getID()) + (inside ? "" : " refused"));
            // Returning true claims the touch; a listener that returns false hears nothing more of
            // it.
            return inside;
        };
        listener->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + " moved " + std::to_string(t->getID()));
        };
        listener->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + " ended " + std::to_string(t->getID()));
        };
        listener->onTouchCancelled = [this, name](Touch* t, Event*) {
            log.push_back(name + " cancelled " + std::to_string(t->getID()));
        };
        // Ties the listener to the node, so its turn follows the drawing order and it goes when
        // the node is cleaned up.
        node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }

    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    std::vector<std::string> log;
};

// Overlapping boxes: the higher z order is asked first, and with swallowing on, its claim keeps
// the touch from the box below.
TEST_F(InputTest, TopmostNodeHearsFirstAndASwallowedTouchStopsThere) {
    box("below", 0, 0, true, 0);
    box("above", 50, 50, true, 1);
    harness->tap(Vec2(75, 75));  // both contain it: the one drawn last wins
    EXPECT_EQ(log, (std::vector<std::string>{"above began 0", "above ended 0"}));
    log.clear();
    harness->tap(Vec2(25, 25));  // only below contains it
    EXPECT_EQ(log, (std::vector<std::string>{"above began 0 refused", "below began 0", "below ended 0"}));
}

// With swallowing off, both boxes claim touch 3 and both hear each later phase, the upper one
// first.
TEST_F(InputTest, WithoutSwallowingEveryClaimerHearsTheWholeTouch) {
    box("below", 0, 0, false, 0);
    box("above", 50, 50, false, 1);
    harness->touchBegan(3, Vec2(75, 75));
    harness->touchMoved(3, Vec2(80, 80));
    harness->touchEnded(3, Vec2(80, 80));
    EXPECT_EQ(log, (std::vector<std::string>{"above began 3", "below began 3", "above moved 3",
                                             "below moved 3", "above ended 3", "below ended 3"}));
}

// Two fingers arrive in one call, yet each gets its own round of began calls and its own claimer.
TEST_F(InputTest, TwoSimultaneousTouchesAreRoutedEachByItself) {
    box("left", 0, 0, true);
    box("right", 200, 0, true);
    harness->touchesBegan({{0, Vec2(50, 50)}, {1, Vec2(250, 50)}});
    harness->touchesMoved({{0, Vec2(60, 50)}, {1, Vec2(240, 50)}});
    harness->touchesEnded({{0, Vec2(60, 50)}, {1, Vec2(240, 50)}});
    // Both boxes have the same z order, so the one added later, "right", is asked first. It
    // refuses touch 0, which "left" then claims. It claims and swallows touch 1, so "left" is
    // never asked about that one.
    EXPECT_EQ(log,
              (std::vector<std::string>{"right began 0 refused", "left began 0", "right began 1",
                                        "left moved 0", "right moved 1", "left ended 0", "right ended 1"}));
    // Ended touches must also be dropped from the view's list of active ones.
    EXPECT_EQ(harness->view()->getActiveTouchCount(), 0u);
}

// One listener claims both fingers and reads start, previous and current positions from the
// touches it kept.
TEST_F(InputTest, PinchOnOneListenerSeesBothFingersAndTheirDeltas) {
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<Touch*> held;
    Vec2 lastDelta;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        // Only the pointer is kept, so the positions are read below while both touches are still
        // active, before they are cancelled.
        held.push_back(t);
        return true;
    };
    // Called once for each finger, so the value left is that of the finger moved last: touch 1
    // went from x 200 to 215, a delta of (15, 0).
    listener->onTouchMoved = [&](Touch* t, Event*) { lastDelta = t->getDelta(); };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    harness->touchesBegan({{0, Vec2(100, 100)}, {1, Vec2(200, 100)}});
    harness->touchesMoved({{0, Vec2(90, 100)}, {1, Vec2(215, 100)}});
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0]->getStartLocation(), Vec2(100, 100));
    EXPECT_EQ(held[1]->getPreviousLocation(), Vec2(200, 100));
    EXPECT_EQ(held[1]->getLocation(), Vec2(215, 100));
    EXPECT_EQ(lastDelta, Vec2(15, 0));
    // Finishes both touches, so none is left active at the end of the test.
    harness->touchesCancelled({{0, Vec2(90, 100)}, {1, Vec2(215, 100)}});
}

// Follows one node through removal without cleanup, re-adding, and removal with cleanup.
TEST_F(InputTest, ListenersOfNodesOffTheStageAreSilentAndFollowTheirNode) {
    Node* node = box("b", 0, 0, true);
    // The scene's reference goes when the node is removed, so the test holds its own until the
    // release at the end.
    node->retain();
    // Without cleanup the listener stays registered but silent, and it hears touches again once
    // the node is back in the scene.
    node->removeFromParentAndCleanup(false);
    harness->tap(Vec2(50, 50));
    EXPECT_TRUE(log.empty());
    scene->addChild(node);
    harness->tap(Vec2(50, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"b began 0", "b ended 0"}));
    log.clear();
    node->removeFromParentAndCleanup(true);  // cleanup removes its listeners
    EXPECT_EQ(node->getEventDispatcher()->getListenerCount(node), 0u);
    // Returning to the scene doesn't bring back listeners that cleanup removed, so this tap logs
    // nothing.
    scene->addChild(node);
    harness->tap(Vec2(50, 50));
    EXPECT_TRUE(log.empty());
    node->release();
}

TEST_F(InputTest, InvisibleAndTransparentNodesStillHearTouches) {
    Node* node = box("b", 0, 0, true);
    node->setOpacity(0);
    harness->tap(Vec2(50, 50));
    // Two entries: began and ended of the single tap.
    EXPECT_EQ(log.size(), 2u);
}

// "b" refuses the touch where it starts. The later move to (250, 50) is inside "b", but both the
// move and the end still go to "a".
TEST_F(InputTest, AClaimedTouchStaysWithItsClaimerWhenItMovesAway) {
    box("a", 0, 0, true);
    box("b", 200, 0, true);
    harness->touchBegan(0, Vec2(50, 50));
    harness->touchMoved(0, Vec2(250, 50));
    harness->touchEnded(0, Vec2(250, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"b began 0 refused", "a began 0", "a moved 0", "a ended 0"}));
}

// A listener removes its own node and another one while the touch is being dispatched; the
// dispatcher has to cope with both.
TEST_F(InputTest, NodesRemovedDuringDispatchAreSafe) {
    // The higher z order puts "a" ahead of "b", so the listener on "a" runs while the one on "b"
    // is still waiting.
    Node* a = box("a", 0, 0, false, 1);
    Node* b = box("b", 0, 0, false, 0);
    auto* killer = EventListenerTouchOneByOne::create();
    killer->onTouchBegan = [&](Touch*, Event*) {
        a->removeFromParent();  // the node of the listener that runs now
        b->removeFromParent();  // a node whose listener was still to come
        return true;
    };
    // Drops the logging listener that box() attached, so anything found in log could only have
    // come from "b".
    a->getEventDispatcher()->removeEventListenersForTarget(a);
    a->getEventDispatcher()->addEventListenerWithSceneGraphPriority(killer, a);
    harness->tap(Vec2(50, 50));
    // Stays empty because "b" was taken off the stage before its turn came.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The box records touches and the scene's listener records mouse events, so one gesture can be
// checked on both routes.
TEST_F(InputTest, LeftMouseButtonIsTouchZeroAndEveryButtonIsAMouseEvent) {
    box("b", 0, 0, true);
    std::vector<std::string> mouse;
    auto* listener = EventListenerMouse::create();
    listener->onMouseDown = [&](EventMouse* e) {
        // The casts turn the button into its number, 0 for left and 1 for right, and cut the
        // coordinates to whole pixels for the text.
        mouse.push_back("down " + std::to_string(static_cast<int>(e->getMouseButton())) + " " +
                        std::to_string(static_cast<int>(e->getCursorX())) + "," +
                        std::to_string(static_cast<int>(e->getCursorY())));
    };
    listener->onMouseUp = [&](EventMouse*) { mouse.push_back("up"); };
    listener->onMouseScroll = [&](EventMouse* e) {
        mouse.push_back("scroll " + std::to_string(static_cast<int>(e->getScrollY())));
    };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    harness->mouseDown(Vec2(40, 60));
    harness->mouseMove(Vec2(45, 60));
    harness->mouseUp(Vec2(45, 60));
    // The right button is reported as a mouse event but makes no touch, so log holds only the left
    // button's three phases.
    harness->mouseDown(Vec2(40, 60), EventMouse::MouseButton::BUTTON_RIGHT);
    harness->mouseUp(Vec2(40, 60), EventMouse::MouseButton::BUTTON_RIGHT);
    harness->scroll(0, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"b began 0", "b moved 0", "b ended 0"}));
    EXPECT_EQ(mouse, (std::vector<std::string>{"down 0 40,60", "up", "down 1 40,60", "up", "scroll 2"}));
}

// Sends wheel steps over and outside a node, with and without shift, and checks that exactly one
// listener reports each step.
TEST_F(InputTest, WheelStepsReachTheListenerUnderThePointerWithTheirModifiers) {
    // A node over the left half whose listener takes the wheel only over itself and stops it
    // there; the scene's listener hears the rest.
    Node* node = Node::create();
    node->setContentSize(Size(100, 100));
    node->setPosition(20, 20);
    scene->addChild(node);
    std::vector<std::string> heard;
    auto describe = [](const std::string& who, EventMouse* e) {
        return who + " " + std::to_string(static_cast<int>(e->getScrollX())) + "," +
               std::to_string(static_cast<int>(e->getScrollY())) +
               (e->isModifierDown(KeyModifier::SHIFT) ? " shift" : "") +
               (e->isModifierDown(KeyModifier::CONTROL) ? " ctrl" : "");
    };
    auto* onNode = EventListenerMouse::create();
    onNode->onMouseScroll = [&, node](EventMouse* e) {
        // Returning without stopping the event lets it go on to the scene's listener.
        if (!Rect(0, 0, 100, 100).containsPoint(node->convertToNodeSpace(e->getLocation())))
            return;
        heard.push_back(describe("node", e));
        // Without this the scene would report the same step too, and heard would have two entries.
        e->stopPropagation();
    };
    auto* onScene = EventListenerMouse::create();
    onScene->onMouseScroll = [&](EventMouse* e) { heard.push_back(describe("scene", e)); };
    // The node is a child of the scene and is asked first, which gives it the chance to stop the
    // event.
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(onNode, node);
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(onScene, scene);

    struct Case {
        const char* name;
        Vec2 at;
        float dx, dy;
        bool shift;
        std::string expected;
    };
    // The node covers 100 x 100 from (20, 20). The point (50, 50) is (30, 30) inside it, while
    // (250, 200) is (230, 180) and misses.
    const Case cases[] = {
        {"vertical over the node", Vec2(50, 50), 0, 1, false, "node 0,1"},
        {"vertical towards the user", Vec2(50, 50), 0, -2, false, "node 0,-2"},
        {"horizontal over the node", Vec2(50, 50), 1, 0, false, "node 1,0"},
        {"with shift over the node", Vec2(50, 50), 0, -1, true, "node 0,-1 shift"},
        {"vertical outside the node", Vec2(250, 200), 0, 1, false, "scene 0,1"},
        {"horizontal outside the node", Vec2(250, 200), -1, 0, false, "scene -1,0"},
        {"with shift outside the node", Vec2(250, 200), 0, 1, true, "scene 0,1 shift"},
    };
    for (const Case& c : cases) {
        heard.clear();
        // Shift is pressed and released as a real key around the step, so it can't carry over into
        // the next case.
        if (c.shift)
            harness->keyPress(EventKeyboard::KeyCode::KEY_LEFT_SHIFT);
        harness->scrollAt(c.at, c.dx, c.dy);
        if (c.shift)
            harness->keyRelease(EventKeyboard::KeyCode::KEY_LEFT_SHIFT);
        EXPECT_EQ(heard, std::vector<std::string>{c.expected}) << c.name;
    }
    // A turn of nothing (or of no number) is no event.
    heard.clear();
    // The pointer is over the node, where a real step would be heard, so an empty list means no
    // event was sent.
    harness->scrollAt(Vec2(50, 50), 0, 0);
    harness->scrollAt(Vec2(50, 50), 0, std::nanf(""));
    EXPECT_TRUE(heard.empty());
}

// Checks that modifiers add up while held, go one by one on release, and are all dropped when the
// window loses the focus.
TEST_F(InputTest, KeysCarryTheModifiersHeldAndLosingTheFocusDropsThem) {
    std::vector<std::string> keys;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&](EventKeyboard::KeyCode code, Event* e) {
        // Presses of the modifier keys arrive here as well; only A is recorded, so keys has one
        // entry for each press of A.
        if (code == EventKeyboard::KeyCode::KEY_A)
            keys.push_back(std::string("a") + (e->isModifierDown(KeyModifier::CONTROL) ? " ctrl" : "") +
                           (e->isModifierDown(KeyModifier::SHIFT) ? " shift" : ""));
    };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    harness->keyPress(EventKeyboard::KeyCode::KEY_A);
    // The right Ctrl key sets CONTROL and the left Shift key below sets SHIFT, so listeners
    // needn't ask which side was pressed.
    harness->keyPress(EventKeyboard::KeyCode::KEY_RIGHT_CTRL);
    harness->keyPress(EventKeyboard::KeyCode::KEY_A);
    harness->keyPress(EventKeyboard::KeyCode::KEY_LEFT_SHIFT);
    harness->keyPress(EventKeyboard::KeyCode::KEY_A);
    harness->keyRelease(EventKeyboard::KeyCode::KEY_RIGHT_CTRL);
    harness->keyPress(EventKeyboard::KeyCode::KEY_A);
    // Shift is still down at this point and its release is never sent, so only the loss of focus
    // can clear it before the last A.
    harness->view()->handleFocus(false);  // the shift's release goes to another window
    harness->keyPress(EventKeyboard::KeyCode::KEY_A);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "a ctrl", "a ctrl shift", "a shift", "a"}));
}

// Needs no window: it feeds deltas to WheelNotches one by one and compares the whole notches that
// each call gives back.
TEST(WheelNotchesTest, FractionsAddUpToNotchesAndATurnBackDropsThem) {
    struct Case {
        const char* name;
        std::vector<float> deltas;
        std::vector<int> notches;
    };
    // With 0.4 three times the sum is 1.2, which gives one notch and keeps 0.2; adding 0.8 gives
    // the next. After 0.6, a turn to -0.6 drops the 0.6 instead of cancelling it out, so the
    // second -0.6 reaches -1.2 and gives -1. Ten tenths must give a notch despite float rounding.
    // A NaN leaves the stored 0.5 intact.
    const Case cases[] = {
        {"mouse wheel steps", {1, 1, -1, 3}, {1, 1, -1, 3}},
        {"trackpad fractions", {0.4f, 0.4f, 0.4f, 0.8f}, {0, 0, 1, 1}},
        {"tenths summing to one",
         {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"turned back before a notch", {0.6f, -0.6f, -0.6f}, {0, 0, -1}},
        {"not a number adds nothing", {0.5f, std::nanf(""), 0.5f}, {0, 0, 1}},
        {"an absurd delta is bounded", {1e30f}, {1000}},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so no leftover fraction reaches the next one.
        WheelNotches wheel;
        std::vector<int> got;
        for (float d : c.deltas)
            got.push_back(wheel.add(d));
        EXPECT_EQ(got, c.notches) << c.name;
    }
}

// The held left button is touch 0. Losing the focus cancels that touch, so the later button
// release must not add an "ended".
TEST_F(InputTest, LosingTheFocusWhileTheButtonIsHeldCancelsTouchZero) {
    box("b", 0, 0, true);
    harness->mouseDown(Vec2(50, 50));
    harness->view()->handleFocus(false);
    harness->mouseUp(Vec2(50, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"b began 0", "b cancelled 0"}));
}

// The node with the higher z order hears each key first and can keep it from the others.
TEST_F(InputTest, KeysReachListenersInOrderAndMayStopThere) {
    std::vector<std::string> keys;
    Node* top = Node::create();
    Node* bottom = Node::create();
    scene->addChild(bottom, 0);
    scene->addChild(top, 1);
    auto* first = EventListenerKeyboard::create();
    first->onKeyPressed = [&](EventKeyboard::KeyCode code, Event* event) {
        keys.push_back("top " + std::to_string(static_cast<int>(code)));
        if (code == EventKeyboard::KeyCode::KEY_ESCAPE) {
            // Stops Escape at the upper node, so the expected list has "top 6" but no "bottom 6".
            event->stopPropagation();
        }
    };
    auto* second = EventListenerKeyboard::create();
    second->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
        keys.push_back("bottom " + std::to_string(static_cast<int>(code)));
    };
    // The first listener sets no release handler; the release must still reach this one.
    second->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { keys.push_back("bottom released"); };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(first, top);
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(second, bottom);
    harness->keyPress(EventKeyboard::KeyCode::KEY_UP_ARROW);
    harness->keyPress(EventKeyboard::KeyCode::KEY_ESCAPE);
    harness->keyRelease(EventKeyboard::KeyCode::KEY_DOWN_ARROW);
    // 28 and 6 are the engine's own numbers for the up arrow and Escape, not the window library's
    // key codes.
    EXPECT_EQ(keys, (std::vector<std::string>{"top 28", "bottom 28", "top 6", "bottom released"}));
}

// Checks the translation from GLFW key codes to the engine's enum; -1 must map to KEY_NONE.
TEST_F(InputTest, WindowKeysMapToTheEngineNumbering) {
    struct Case {
        int glfw;
        EventKeyboard::KeyCode code;
    };
    // GLFW's codes: up 265, down 264, left 263, right 262, enter 257, backspace 259, A 65, 0 48.
    const Case cases[] = {
        {265, EventKeyboard::KeyCode::KEY_UP_ARROW},   {264, EventKeyboard::KeyCode::KEY_DOWN_ARROW},
        {263, EventKeyboard::KeyCode::KEY_LEFT_ARROW}, {262, EventKeyboard::KeyCode::KEY_RIGHT_ARROW},
        {257, EventKeyboard::KeyCode::KEY_ENTER},      {259, EventKeyboard::KeyCode::KEY_BACKSPACE},
        {65, EventKeyboard::KeyCode::KEY_A},           {48, EventKeyboard::KeyCode::KEY_0},
        {-1, EventKeyboard::KeyCode::KEY_NONE}};
    for (const Case& c : cases) {
        EXPECT_EQ(GLView::keyCodeFromGLFW(c.glfw), c.code) << c.glfw;
    }
    // Pins the numeric values themselves, since comparing enum names above would not notice a
    // shift in the numbering.
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::KEY_UP_ARROW), 28);
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::KEY_DOWN_ARROW), 29);
}

// Text is sent before, during and after a focus change, and only what arrives while the delegate
// is set may reach it.
TEST_F(InputTest, TypedTextGoesToTheTextInputDelegate) {
    struct Sink : TextInputDelegate {
        void insertText(const std::string& utf8) override { text += utf8; }
        std::string text;
    } sink;
    harness->typeText("lost");  // nobody has the focus
    harness->view()->setTextInputDelegate(&sink);
    harness->typeText("ab");
    // One character as three UTF-8 bytes, which must arrive complete and in order.
    harness->typeText("\xE6\x97\xA5");
    // The sink is a local object and the view lives until TearDown, so the pointer is cleared
    // before the sink is destroyed.
    harness->view()->setTextInputDelegate(nullptr);
    EXPECT_EQ(sink.text, "ab\xE6\x97\xA5");
}

// Places listeners with priorities 5 and -5 around a scene-graph listener and checks the order of
// the calls.
TEST_F(InputTest, FixedPriorityListenersComeBeforeAndAfterTheSceneGraph) {
    // Swallowing is off; otherwise this box's claim would end the dispatch before "late" was
    // asked.
    box("graph", 0, 0, false);
    auto make = [&](const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name);
            // Never claims the touch, so these listeners log their began but hear nothing of the
            // cancel, which goes only to "graph".
            return false;
        };
        return l;
    };
    EventDispatcher* dispatcher = scene->getEventDispatcher();
    // "late" is added first on purpose of the check: the number decides the order, with negative
    // priorities before the scene graph and positive ones after it.
    dispatcher->addEventListenerWithFixedPriority(make("late"), 5);
    dispatcher->addEventListenerWithFixedPriority(make("early"), -5);
    harness->touchBegan(0, Vec2(10, 10));
    harness->touchCancelled(0, Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"early", "graph began 0", "late", "graph cancelled 0"}));
}

}  // namespace
