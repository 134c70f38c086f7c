// Edit boxes: focus by click, typed UTF-8 up to the length limit, editing keys (Return,
// Escape, Ctrl+A), the delegate's calls, and focus leaving.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "ui/EditBox.h"
#include "ui/EditBoxDelegate.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using Key = EventKeyboard::KeyCode;

namespace {

// Types, presses keys and taps on ui::EditBox, then checks its text, caret, focus and calls to its
// delegate. The recorder is that delegate: it turns the callbacks into strings in one list, so a
// comparison covers their order and the text they reported. The boxes a test makes share one
// recorder, so its list does not tell which box called. Typed text reaches a box only while it has
// the focus, so the tests first tap it or open its keyboard.
class Recorder : public ui::EditBoxDelegate {
  public:
    void editBoxEditingDidBegin(ui::EditBox*) override { calls.push_back("began"); }
    void editBoxEditingDidEnd(ui::EditBox*) override { calls.push_back("ended"); }
    void editBoxTextChanged(ui::EditBox*, const std::string& text) override {
        calls.push_back("changed " + text);
    }
    void editBoxReturn(ui::EditBox*) override { calls.push_back("return"); }
    std::vector<std::string> calls;
};

class EditBoxTest : public tavik_test::WidgetFixture {
  protected:
    // A 200 x 31 box at x 100..300, y 100..131.
    ui::EditBox* makeBox() {
        ui::EditBox* box = ui::EditBox::create(Size(200, 31), ui::Scale9Sprite::create("sliderwhite.png"));
        box->setFont(tavik_test::kFont, 16);
        box->setFontColor(Color4B(0, 0, 0, 255));
        box->setPlaceholderFont(tavik_test::kFont, 16);
        box->setPlaceHolder("name");
        // With the anchor at the lower left, the position is the box's corner, and the taps at
        // (150, 115) fall inside it.
        box->setAnchorPoint(Vec2::ZERO);
        box->setPosition(Vec2(100, 100));
        box->setDelegate(&recorder);
        box->setInputMode(ui::EditBox::InputMode::SINGLE_LINE);
        scene->addChild(box);
        return box;
    }
    // A full press and release. A test that needs Ctrl held calls the harness's keyPress and
    // keyRelease around this.
    void key(Key k) {
        harness->keyPress(k);
        harness->keyRelease(k);
    }
    Recorder recorder;
};

TEST_F(EditBoxTest, AClickFocusesAndTypedTextArrives) {
    ui::EditBox* box = makeBox();
    harness->typeText("lost");  // nothing has the focus
    EXPECT_EQ(box->getText(), "");
    harness->tap(Vec2(150, 115));
    EXPECT_TRUE(box->isEditing());
    harness->typeText("Caf\xC3\xA9 ");
    harness->typeText("\xE6\x97\xA5\xE6\x9C\xAC");  // Japanese
    EXPECT_EQ(box->getText(), "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
    // Counted in characters: C, a, f, é, the space and two Japanese ones make 7, although the text
    // is 12 bytes long.
    EXPECT_EQ(box->getCursorPosition(), 7u);
    // Only the first and last calls are checked, so the number of change calls in between is left
    // open.
    EXPECT_EQ(recorder.calls.front(), "began");
    EXPECT_EQ(recorder.calls.back(), "changed Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
}

TEST_F(EditBoxTest, MaxLengthCountsCharactersNotBytes) {
    ui::EditBox* box = makeBox();
    box->setMaxLength(5);
    box->openKeyboard();
    harness->typeText("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // three characters, nine bytes
    harness->typeText("ab");
    harness->typeText("c");  // the sixth: refused
    EXPECT_EQ(box->getText(),
              "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
              "ab");
    key(Key::KEY_BACKSPACE);
    // The Backspace left four of five characters, so only the x goes in: text that is too long is
    // cut at the limit, not refused as a whole.
    harness->typeText("xyz");  // one more fits
    EXPECT_EQ(box->getText(),
              "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
              "ax");
}

TEST_F(EditBoxTest, ControlCharactersAndBrokenBytesAreDropped) {
    ui::EditBox* box = makeBox();
    box->openKeyboard();
    // Tab, newline and DEL are control characters; C3 starts a two-byte character that never gets
    // its second byte; ED A0 80 encodes a surrogate, which UTF-8 does not allow. The literal is
    // split because c, d and e are hex digits and would otherwise be read as part of the escape
    // before them.
    harness->typeText(
        "a\tb\n\x7F"
        "c\xC3"
        "d\xED\xA0\x80"
        "e");
    EXPECT_EQ(box->getText(), "abcde");
}

TEST_F(EditBoxTest, BackspaceAndArrowsEditAtTheCaret) {
    ui::EditBox* box = makeBox();
    box->setText("h\xC3\xA9llo");
    box->openKeyboard();
    // Five characters in six bytes: the caret starts at the end and counts é once.
    EXPECT_EQ(box->getCursorPosition(), 5u);
    // Three steps take the caret from 5 to 2, just after the é, so the Backspace must remove both
    // of its bytes.
    key(Key::KEY_LEFT_ARROW);
    key(Key::KEY_LEFT_ARROW);
    key(Key::KEY_LEFT_ARROW);
    key(Key::KEY_BACKSPACE);  // the é
    EXPECT_EQ(box->getText(), "hllo");
    // Goes in at the caret, now at 1, and not at the end of the text.
    harness->typeText("\xC3\xA4");
    EXPECT_EQ(box->getText(), "h\xC3\xA4llo");
    for (int i = 0; i < 10; ++i) {
        key(Key::KEY_LEFT_ARROW);  // stops at the start
    }
    key(Key::KEY_BACKSPACE);  // nothing before the caret
    EXPECT_EQ(box->getText(), "h\xC3\xA4llo");
    // More steps than there are characters: the caret must stop at 5.
    for (int i = 0; i < 10; ++i) {
        key(Key::KEY_RIGHT_ARROW);
    }
    EXPECT_EQ(box->getCursorPosition(), 5u);
}

TEST_F(EditBoxTest, ReturnEndsTheEditingAndTellsTheDelegate) {
    ui::EditBox* box = makeBox();
    harness->tap(Vec2(150, 115));
    harness->typeText("x");
    key(Key::KEY_ENTER);
    EXPECT_FALSE(box->isEditing());
    // The end of the editing is reported before the return.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began", "changed x", "ended", "return"}));
    // The box has lost the focus, so this must not reach it.
    harness->typeText("y");
    EXPECT_EQ(box->getText(), "x");
}

TEST_F(EditBoxTest, EscapePutsTheTextBackAndEndsTheEditing) {
    ui::EditBox* box = makeBox();
    box->setText("old");
    harness->tap(Vec2(150, 115));
    // The text goes from "old" to "older" and then "olde", so Escape has to undo the whole editing
    // and not just the last key.
    harness->typeText("er");
    key(Key::KEY_BACKSPACE);
    // Drops the calls made by the tap and the typing, so that the list below holds only what
    // Escape caused.
    recorder.calls.clear();
    int heard = 0;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&heard](Key, Event*) { ++heard; };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    key(Key::KEY_ESCAPE);
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(box->getText(), "old");
    // Putting the text back counts as a change and is reported before the end.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"changed old", "ended"}));
    EXPECT_EQ(heard, 0);  // the box's Escape goes no further
    // With the editing over, the same key does reach the listener, which also proves that the
    // listener was working.
    key(Key::KEY_ESCAPE);
    EXPECT_EQ(heard, 1);
}

TEST_F(EditBoxTest, CtrlASelectsTheWholeTextSoThatTypingReplacesIt) {
    ui::EditBox* box = makeBox();
    box->setMaxLength(5);
    // Fills the box to its limit, so typing over the selection works only if the selected text
    // makes room before the length is checked.
    box->setText("abcde");
    harness->tap(Vec2(150, 115));
    key(Key::KEY_A);  // without Ctrl: a key, not a selection
    EXPECT_FALSE(box->isAllSelected());
    harness->keyPress(Key::KEY_LEFT_CTRL);
    key(Key::KEY_A);
    harness->keyRelease(Key::KEY_LEFT_CTRL);
    EXPECT_TRUE(box->isAllSelected());
    // The tab is dropped as a control character. With nothing left to insert, the selected text
    // must not be deleted either.
    harness->typeText("\t");  // types nothing: the selection stays
    EXPECT_TRUE(box->isAllSelected());
    harness->typeText("xy");  // a full box still takes the replacement
    EXPECT_EQ(box->getText(), "xy");
    EXPECT_FALSE(box->isAllSelected());

    struct Case {
        const char* name;
        Key key;
        std::string text;
        std::size_t caret;
    };
    // With everything selected, an arrow goes to that end of the text instead of one step: from
    // the end of "xy", left gives 0, not 1.
    const Case cases[] = {
        {"Backspace empties it", Key::KEY_BACKSPACE, "", 0},
        {"left arrow to the start", Key::KEY_LEFT_ARROW, "xy", 0},
        {"right arrow to the end", Key::KEY_RIGHT_ARROW, "xy", 2},
    };
    for (const Case& c : cases) {
        // Each case starts from a new editing of "xy", whatever the last one left. The right Ctrl
        // is used here, so both Ctrl keys get tested.
        box->closeKeyboard();
        box->setText("xy");
        box->openKeyboard();
        harness->keyPress(Key::KEY_RIGHT_CTRL);
        key(Key::KEY_A);
        harness->keyRelease(Key::KEY_RIGHT_CTRL);
        key(c.key);
        EXPECT_EQ(box->getText(), c.text) << c.name;
        EXPECT_EQ(box->getCursorPosition(), c.caret) << c.name;
        EXPECT_FALSE(box->isAllSelected()) << c.name;
    }
    // Nothing to select in an empty box; Escape after a replacement brings the text back.
    box->closeKeyboard();
    box->setText("");
    box->openKeyboard();
    harness->keyPress(Key::KEY_LEFT_CTRL);
    key(Key::KEY_A);
    harness->keyRelease(Key::KEY_LEFT_CTRL);
    EXPECT_FALSE(box->isAllSelected());
    box->closeKeyboard();
    // Set before the keyboard opens, so that it is the text this editing starts from and Escape
    // returns to.
    box->setText("keep");
    box->openKeyboard();
    harness->keyPress(Key::KEY_LEFT_CTRL);
    key(Key::KEY_A);
    harness->keyRelease(Key::KEY_LEFT_CTRL);
    harness->typeText("z");
    key(Key::KEY_ESCAPE);
    EXPECT_EQ(box->getText(), "keep");
}

TEST_F(EditBoxTest, TheFocusLeavesOnAClickElsewhereAndMovesBetweenBoxes) {
    ui::EditBox* box = makeBox();
    ui::EditBox* other = makeBox();
    // Both boxes are made in the same place. Moved up, this one covers y 200..231, so each tap
    // below hits just one of them.
    other->setPosition(Vec2(100, 200));
    harness->tap(Vec2(150, 115));
    harness->tap(Vec2(150, 215));
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(other->isEditing());
    harness->typeText("b");
    EXPECT_EQ(other->getText(), "b");
    EXPECT_EQ(box->getText(), "");

    recorder.calls.clear();
    // Outside both boxes: the focus leaves without going to another box.
    harness->tap(Vec2(400, 20));
    EXPECT_FALSE(other->isEditing());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"ended"}));

    other->openKeyboard();
    recorder.calls.clear();
    // Only the recorder is looked at from here on, since the scene no longer holds the box.
    other->removeFromParent();  // leaving the stage ends the editing too
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"ended"}));
}

TEST_F(EditBoxTest, KeysGoToTheFocusedBoxOnly) {
    ui::EditBox* box = makeBox();
    int heard = 0;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&heard](Key, Event*) { ++heard; };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    key(Key::KEY_BACKSPACE);
    EXPECT_EQ(heard, 1);
    box->openKeyboard();
    // Neither key may reach the listener while the box has the focus, whether it edits the text or
    // is a plain letter: the count stays at 1.
    key(Key::KEY_BACKSPACE);
    key(Key::KEY_A);
    EXPECT_EQ(heard, 1);
    box->closeKeyboard();
    key(Key::KEY_A);
    EXPECT_EQ(heard, 2);
}

TEST_F(EditBoxTest, ShowsThePlaceholderUntilThereIsText) {
    ui::EditBox* box = makeBox();
    harness->step();
    auto darkPixels = [this]() {
        int n = 0;
        for (int x = 100; x < 300; ++x) {
            // The rows stay three pixels clear of the box's lower and upper edges.
            for (int y = 103; y < 128; ++y) {
                Color4B c = at(x, y);
                // Adds one for a dark pixel. The typed text is black, so red below 100 tells it
                // from the lighter placeholder.
                n += c.r < 100;
            }
        }
        return n;
    };
    // Also shows that the background has no dark pixels here, so those counted later come from the
    // text.
    EXPECT_EQ(darkPixels(), 0);  // the grey placeholder only
    box->setText("WWW");
    harness->step();
    EXPECT_GT(darkPixels(), 20);
}

}  // namespace
