/*
 * Builds and maintains the contents of one table row: a lock icon, a signal bar, a fixed set of
 * labels, lines and a background. The icon, bar and labels are created again whenever the font
 * changes, while the lines and background follow the cell's size and columns through setters of
 * their own. Children are also held by reference, and each may be null if its creation failed, so
 * code that uses them checks first.
 */
#include "wifi/SSIDTableViewCell.h"

#include "2d/HeldChild.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "platform/GLView.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"

using namespace cocos2d;

namespace {

// Turns off both nine-patch stretching and sizing by the texture, so the image fills whatever
// content size the caller sets. May return null.
ui::ImageView* fixedSizeImage(const std::string& file) {
    ui::ImageView* image = ui::ImageView::create(file);
    if (image != nullptr) {
        image->setScale9Enabled(false);
        image->ignoreContentAdaptWithSize(false);
    }
    return image;
}

// What a label shows until a table writes it; only the security text is shown, and a label
// not named here starts empty.
struct Placeholder {
    RowLabel label;
    const char* text;
    bool shown;
};
constexpr Placeholder kPlaceholders[] = {
    {RowLabel::Security, "OPEN", true},
    {RowLabel::Mode, "g", false},
    {RowLabel::Ssid, "ssid", false},
    {RowLabel::Rssi, "-43 dBm", false},
    {RowLabel::Bssid, "[ab:cd:ef:gh:ij::kl]", false},
    {RowLabel::Channel, "2", false},
    {RowLabel::Frequency, "2.432", false},
    {RowLabel::Count, "2.432", false},
};

// Searches the short table and returns a copy; a label without an entry gets an empty, hidden
// text.
Placeholder placeholderOf(RowLabel label) {
    for (const Placeholder& p : kPlaceholders) {
        if (p.label == label) {
            return p;
        }
    }
    return {label, "", false};
}

float pixelSize(bool height) {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    const float frame =
        view != nullptr ? (height ? view->getFrameSize().height : view->getFrameSize().width) : 0.0f;
    const float visible = height ? director->getVisibleSize().height : director->getVisibleSize().width;
    // The size of one frame pixel in points: a visible width of 1000 on a 2000 pixel frame gives
    // 0.5, so a line of two pixels is 1 point wide. Without a view or a frame size it falls back
    // to 1.
    return frame > 0.0f ? visible / frame : 1.0f;
}

}  // namespace

float SSIDTableViewCell::pixelHeight() {
    return pixelSize(true);
}

float SSIDTableViewCell::pixelWidth() {
    return pixelSize(false);
}

bool SSIDTableViewCell::init() {
    if (!TableViewCell::init()) {
        return false;
    }
    bottomLine_ = fixedSizeImage("LineBar-grey.png");
    if (bottomLine_ != nullptr) {
        bottomLine_->setContentSize(Size(getContentSize().width, 2.0f * pixelHeight()));
        bottomLine_->setAnchorPoint(Vec2::ZERO);
        bottomLine_->setPosition(Vec2::ZERO);
        addChild(bottomLine_.get());
    }
    // The font must be set before the children are built, because makeLabel reads both fields.
    fontSize_ = kDefaultFontSize;
    fontName_ = AppState::kRegularFontPath;
    rebuildChildren();
    return true;
}

SSIDTableViewCell::SSIDTableViewCell() = default;

SSIDTableViewCell::~SSIDTableViewCell() {
    dropDisplayChildren();
    dropChild(bottomLine_);
    dropChild(background_);
    for (RefPtr<ui::ImageView>& separator : columnSeparators_) {
        dropChild(separator);
    }
}

Label* SSIDTableViewCell::makeLabel(const std::string& text, bool opaque) {
    Label* label = Label::createWithTTF(text, fontName_, fontSize_, Size::ZERO, TextHAlignment::LEFT,
                                        TextVAlignment::TOP);
    if (label != nullptr) {
        // A hidden label is still a child with its text and size; it is only fully transparent
        // until its opacity is raised.
        label->setOpacity(opaque ? 255 : 0);
        addChild(label);
    }
    return label;
}

// The pointers are borrowed from the cell. A font change replaces the labels, so they should be
// fetched again after one.
std::array<Label*, kRowLabelCount> SSIDTableViewCell::getLabels() const {
    std::array<Label*, kRowLabelCount> labels{};
    for (std::size_t i = 0; i < kRowLabelCount; ++i) {
        labels[i] = labels_[i].get();
    }
    return labels;
}

void SSIDTableViewCell::dropDisplayChildren() {
    dropChild(lockIcon_);
    dropChild(signalBar_);
    for (RefPtr<Label>& label : labels_) {
        dropChild(label);
    }
}

// Starts from nothing each time, so text, positions and opacity that a table had written are lost
// and must be written again after a font change.
void SSIDTableViewCell::rebuildChildren() {
    dropDisplayChildren();
    lockIcon_ = ui::ImageView::create("WifiIcon_lock.png");
    if (lockIcon_ != nullptr) {
        lockIcon_->setAnchorPoint(Vec2::ZERO);
        addChild(lockIcon_.get());
    }
    signalBar_ = ui::LoadingBar::create("sliderwhite.png", 0.0f);
    if (signalBar_ != nullptr) {
        signalBar_->setName("LoadingBar");
        signalBar_->setPercent(50.0f);
        signalBar_->setOpacity(255);
        signalBar_->setScale9Enabled(true);
        // Keeps the bar's own width and makes it ten screen pixels high.
        signalBar_->setContentSize(Size(signalBar_->getContentSize().width, 10.0f * pixelHeight()));
        addChild(signalBar_.get());
    }
    for (std::size_t i = 0; i < kRowLabelCount; ++i) {
        // The index is cast straight to the enum, so the RowLabel values must run from 0 to
        // kRowLabelCount - 1 without gaps.
        const Placeholder p = placeholderOf(static_cast<RowLabel>(i));
        labels_[i] = makeLabel(p.text, p.shown);
    }
}

void SSIDTableViewCell::setFontSize(float size) {
    // Returning early matters beyond speed: a rebuild would reset the labels to their
    // placeholders.
    if (size == fontSize_) {
        return;
    }
    fontSize_ = size;
    rebuildChildren();
}

void SSIDTableViewCell::setFontName(const std::string& name) {
    if (name == fontName_) {
        return;
    }
    fontName_ = name;
    rebuildChildren();
}

// Resizes the bottom line, which keeps its thickness, and the background. Column separators are
// left alone and take their height from the cell only in setColumnWidths, so that must be called
// after a change of height.
void SSIDTableViewCell::setCellSize(const Size& size) {
    setContentSize(size);
    if (bottomLine_ != nullptr) {
        bottomLine_->setContentSize(Size(size.width, bottomLine_->getContentSize().height));
        bottomLine_->setPosition(Vec2::ZERO);
    }
    if (background_ != nullptr) {
        background_->setContentSize(size);
    }
}

void SSIDTableViewCell::setColumnWidths(const std::vector<float>& widths) {
    for (RefPtr<ui::ImageView>& separator : columnSeparators_) {
        dropChild(separator);
    }
    columnSeparators_.clear();
    float x = 0.0f;
    // Each separator stands at the left edge of its column: widths 30, 50 and 20 put them at 0, 30
    // and 80, with none at the right edge. The position advances even if an image is missing, so
    // later separators stay in place.
    for (float width : widths) {
        ui::ImageView* separator = fixedSizeImage("LineBar-grey_rotated.png");
        if (separator != nullptr) {
            separator->setContentSize(Size(2.0f * pixelWidth(), getContentSize().height));
            separator->setAnchorPoint(Vec2(0.5f, 0.0f));
            separator->setPosition(Vec2(x, 0.0f));
            addChild(separator);
            columnSeparators_.push_back(separator);
        }
        x += width;
    }
}

void SSIDTableViewCell::setBackgroundColor(const Color4B& color) {
    dropChild(background_);
    background_ = LayerColor::create(color);
    if (background_ != nullptr) {
        background_->setContentSize(getContentSize());
        // Puts the background behind the other children, which are added at the default order of
        // 0.
        background_->setLocalZOrder(-1);
        addChild(background_.get());
    }
}
