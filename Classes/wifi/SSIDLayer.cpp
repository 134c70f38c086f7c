/*
 * Draws the access points of the shared list as outlines with their names, and turns a touch on
 * them into a selected access point. On each frame the update stores the time step, visit puts a
 * clipping box around the layer, and the draw pass animates the records, refills shapes_ and
 * arranges pooled labels and draw nodes as children. Touches are tested against the shapes and
 * label tags left by the last pass. The hits are copied to candidates_, which the alert and the
 * picker read when the user answers.
 */
#include "wifi/SSIDLayer.h"

#include <cmath>
#include <string>

#include "2d/DrawNode.h"
#include "2d/HeldChild.h"
#include "2d/Label.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "scene/MenuController.h"
#include "wifi/SsidText.h"

using namespace cocos2d;

namespace {

// Counts the segments of the full circle; about half of them lie above the plot's bottom edge.
constexpr unsigned kEllipseSegments = 40;
// The draw pass also uses this width as the margin around each item when it batches, so a change
// here moves both.
constexpr float kLineWidth = 2.0f;

}  // namespace

SSIDLayer* SSIDLayer::create() {
    return cocos2d::create<SSIDLayer>();
}

bool SSIDLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    showsBand2p4GHz_ = true;
    showsBand5GHz_ = true;
    frameInterval_ = 0.0f;
    scheduleUpdate();
    auto* listener = EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan accepts goes no further; one it refuses still reaches the
    // listeners behind this layer.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    // The callbacks above hold a bare this, so the listener is tied to this node instead of being
    // given a fixed priority of its own.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

SSIDLayer::~SSIDLayer() {
    unscheduleUpdate();
    removeAllShapes();
    // Whatever is still up must not report to a layer that is gone.
    if (alert_ != nullptr) {
        alert_->setDelegate(nullptr);
    }
    if (picker_ != nullptr) {
        picker_->setDataSource(nullptr);
        picker_->setDelegate(nullptr);
    }
}

// Each child is taken off the layer while its pointer is still in the vector. Clearing a vector
// first would leave children attached with no way here to reach them.
void SSIDLayer::removeAllShapes() {
    for (RefPtr<DrawNode>& node : drawNodes_) {
        node->clear();
        dropChild(node);
    }
    drawNodes_.clear();
    for (RefPtr<Label>& label : labels_) {
        dropChild(label);
    }
    labels_.clear();
}

void SSIDLayer::update(float dt) {
    Layer::update(dt);
    frameInterval_ = dt;
    // Tells the next draw that frameInterval_ is new. The draw clears the flag, so a second draw
    // before the next update can be told apart and need not count the same time step twice.
    updatedSinceDraw_ = true;
}

void SSIDLayer::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {
    AppState* state = AppState::getInstance();
    SpinLockGuard lock(state->accessPointListLock);
    // Swapping keeps the last pass's heights for comparison below and reuses the older buffer for
    // this pass. Clearing shapes_ without the swap would lose those heights.
    previousShapes_.swap(shapes_);
    shapes_.clear();

    const float interval = AccessPointOverlay::animationInterval(frameInterval_, updatedSinceDraw_);
    updatedSinceDraw_ = false;
    const float fontSize = AccessPointOverlay::labelFontSize(state->deviceClass);
    const Size size = getContentSize();
    // Points per MHz for each band. Multiplied by a span's MHz values, they give positions
    // measured from the plot's left edge, not absolute frequencies.
    const float s24 = size.width / AccessPointOverlay::k2p4GHzSpanMHz;
    const float s5 = size.width / AccessPointOverlay::k5GHzSpanMHz;
    const float low = state->displayRangeLow;
    const float high = state->displayRangeHigh;
    const bool highlight = state->spectrumSettings.showSsidInfo != 0;
    const std::array<uint8_t, 6> selected = state->selectedAccessPoint.bssid;
    // One device pixel, in the layer's points and in dB of the amplitude scale.
    const float pixelsPerPoint = devicePixelsPerPoint();
    const float pixel = pixelsPerPoint > 0.0f ? 1.0f / pixelsPerPoint : 0.0f;
    // With a range of -100 to 0, a height of 500 points and 2 pixels per point, pixel is 0.5 and
    // this is 100 * 0.5 / 500 = 0.1 dB. Without a view, a valid range or a height it is 0.
    const float settleWithin = high > low && size.height > 0.0f ? (high - low) * pixel / size.height : 0.0f;

    // This pass's access points in list order, each with its colour and name (or none).
    std::vector<Color4B> colours;
    std::vector<Label*> names;
    // Counts the labels used so far in this pass: those before m are already rewritten, those from
    // m on still show the last pass.
    std::size_t m = 0;
    for (const auto& record : state->accessPoints) {
        AccessPoint& ap = *record;
        const bool considered = (ap.band == 0 && showsBand2p4GHz_) || (ap.band == 1 && showsBand5GHz_);
        AccessPointOverlay::Span span;
        // Skipped records are neither animated nor given a shape, so from here on indices count
        // shapes, not list entries.
        if (!considered || !AccessPointOverlay::span(ap, &span)) {
            continue;
        }
        // The index this shape will have once it is pushed; it finds the same place in the last
        // pass and becomes the label's tag.
        const std::size_t n = shapes_.size();
        const float scale = ap.band == 0 ? s24 : s5;
        const float x = span.centreMHz * scale;

        // Must run before the height is computed, because the height comes from the displayedLevel
        // that this step advances.
        AccessPointOverlay::animate(ap, interval, settleWithin);
        float h = AccessPointOverlay::levelHeight(ap.displayedLevel, low, high, size.height);
        // A moving level is drawn where the last frame drew it until it has moved a whole
        // device pixel: a frame that repeats the last one is not drawn at all, and the
        // slow end of an easing would otherwise redraw the screen every frame for movements
        // no one can see. A level at its RSSI is drawn exactly.
        if (ap.displayedLevel != ap.rssi && n < previousShapes_.size() &&
            previousShapes_[n].bssid == ap.bssid && std::fabs(previousShapes_[n].height - h) < pixel) {
            h = previousShapes_[n].height;
        }

        const std::array<uint8_t, 4> rgba = AccessPointOverlay::colour(ap, highlight, selected);
        const Color4B colour(rgba[0], rgba[1], rgba[2], rgba[3]);

        AccessPointShape shape;
        shape.bssid = ap.bssid;
        // The length is capped at the array's size so that a larger recorded length cannot read
        // past the bytes.
        shape.ssid.assign(reinterpret_cast<const char*>(ap.ssid.data()),
                          std::min<std::size_t>(ap.ssidLength, ap.ssid.size()));
        shape.isEllipse = span.isEllipse;
        shape.centreX = x;
        shape.baseY = 0.0f;
        shape.height = h;
        shape.bottomWidth = span.bottomMHz * scale;
        shape.topWidth = span.topMHz * scale;

        Label* label = nullptr;
        if (!shape.ssid.empty()) {
            const std::string text = ssidDisplayText(shape.ssid);
            if (m < labels_.size()) {
                // This label may have named another access point in the last pass, so text,
                // colour, position and tag are all written again.
                label = labels_[m].get();
                label->setString(text);
            } else {
                label = Label::createWithTTF(text, AppState::kRegularFontPath, fontSize, Size::ZERO,
                                             TextHAlignment::LEFT, TextVAlignment::TOP);
                if (label != nullptr) {
                    // A crowded site has thousands of glyphs: each name is one quad.
                    label->setDrawnByLines(true);
                    addChild(label);
                    labels_.push_back(label);
                }
            }
            if (label != nullptr) {
                label->setTextColor(colour);
                // Read after the text is set, since the size depends on it.
                const float lh = label->getContentSize().height;
                label->setPosition(AccessPointOverlay::labelPosition(x, lh, h, size.height));
                // Leads a touched name back to its shape. The label's own position would not do,
                // as shapes without an SSID have no label: if the second of three shapes is
                // unnamed, the two labels carry tags 0 and 2.
                label->setTag(static_cast<int>(n));
                ++m;
            }
        }
        // The shape, colour and name are pushed together so that one index n fits all three
        // vectors; the name is null where there is no label.
        shapes_.push_back(std::move(shape));
        colours.push_back(colour);
        names.push_back(label);
    }
    // Labels beyond m belong to names that are no longer drawn and would otherwise stay on screen.
    while (labels_.size() > m) {
        dropChild(labels_.back());
        labels_.pop_back();
    }

    // Shapes and names in batches that keep the picture of drawing them one by one: one draw
    // node for each batch of shapes, and the names of a batch next to each other among the
    // children, so that their glyphs share a draw.
    std::vector<AccessPointOverlay::Drawn> items;
    items.reserve(shapes_.size() + m);
    for (std::size_t n = 0; n < shapes_.size(); ++n) {
        const AccessPointShape& shape = shapes_[n];
        const std::array<uint8_t, 4> rgba{colours[n].r, colours[n].g, colours[n].b, colours[n].a};
        const float halfWidth = shape.bottomWidth / 2.0f;
        // Lines reach half their width beyond their points; a point more for rounding to pixels.
        const float reach = kLineWidth;
        items.push_back({false,
                         Rect(shape.centreX - halfWidth - reach, -reach, shape.bottomWidth + 2.0f * reach,
                              shape.height + 2.0f * reach),
                         rgba});
        if (names[n] != nullptr) {
            // Glyphs may stand a little outside the measured text box.
            const Rect box = names[n]->getBoundingBox();
            items.push_back({true,
                             Rect(box.origin.x - reach, box.origin.y - reach, box.size.width + 2.0f * reach,
                                  box.size.height + 2.0f * reach),
                             rgba});
        }
    }
    // Gives one batch number per item, in the order of items.
    const std::vector<int> batch = AccessPointOverlay::batches(items);
    std::size_t shapeBatches = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].isName) {
            // A shape's batch number halved is the index of its draw node, so shape batches 0, 0
            // and 2 need two nodes.
            shapeBatches = std::max(shapeBatches, static_cast<std::size_t>(batch[i] / 2) + 1);
        }
    }
    while (drawNodes_.size() > shapeBatches) {
        dropChild(drawNodes_.back());
        drawNodes_.pop_back();
    }
    // A draw node keeps its lines until it is cleared; without this the new outlines would pile up
    // on the old ones.
    for (const RefPtr<DrawNode>& node : drawNodes_) {
        node->clear();
    }
    while (drawNodes_.size() < shapeBatches) {
        DrawNode* node = DrawNode::create();
        if (node == nullptr) {
            // The pool may end up shorter than shapeBatches; the drawing loop below skips shapes
            // whose node is not there.
            break;
        }
        node->setLineWidth(kLineWidth);
        addChild(node);
        drawNodes_.push_back(node);
    }
    // Children in the order of their batches; names in list order within theirs.
    const int stride = static_cast<int>(shapes_.size()) + 2;
    for (std::size_t k = 0; k < drawNodes_.size(); ++k) {
        drawNodes_[k]->setLocalZOrder(static_cast<int>(2 * k) * stride);
    }
    // Walks the batch numbers in the order the items were pushed: a shape, then its name if it has
    // one. Both must be consumed before a shape is skipped, or every later shape would read the
    // wrong batch.
    std::size_t item = 0;
    for (std::size_t n = 0; n < shapes_.size(); ++n) {
        const std::size_t k = static_cast<std::size_t>(batch[item++] / 2);
        if (names[n] != nullptr) {
            names[n]->setLocalZOrder(batch[item++] * stride + 1 + static_cast<int>(n));
        }
        if (k >= drawNodes_.size()) {
            continue;
        }
        DrawNode* node = drawNodes_[k].get();
        const AccessPointShape& shape = shapes_[n];
        const float x = shape.centreX;
        const float h = shape.height;
        const Color4F lineColour(colours[n]);
        if (shape.isEllipse) {
            // The upper half of an ellipse rising to h; the lower half falls below the plot
            // and is clipped.
            const float radius = shape.bottomWidth / 2.0f;
            // Stretches a circle to the wanted height: a width of 80 and a height of 60 give
            // radius 40 and a vertical scale of 1.5.
            const float scaleY = radius > 0.0f ? h / radius : 0.0f;
            node->drawCircle(Vec2(x, 0.0f), radius, 0.0f, kEllipseSegments, false, 1.0f, scaleY, lineColour);
        } else {
            // Corners of a trapezoid whose base is left open. Centre 200, bottom width 100, top
            // width 80 and height 60 give (150, 0), (160, 60), (240, 60) and (250, 0).
            const Vec2 bottomLeft(x - shape.bottomWidth / 2.0f, 0.0f);
            const Vec2 topLeft(x - shape.topWidth / 2.0f, h);
            const Vec2 topRight(x + shape.topWidth / 2.0f, h);
            const Vec2 bottomRight(x + shape.bottomWidth / 2.0f, 0.0f);
            node->drawLine(bottomLeft, topLeft, lineColour);
            node->drawLine(topLeft, topRight, lineColour);
            node->drawLine(topRight, bottomRight, lineColour);
        }
    }
}

// Queues one command that turns clipping on, then the layer and its children, then one that turns
// it off. The functions run later, when the renderer works through its queue, so the commands are
// members that outlive this call. A hidden layer returns before queuing either, which keeps the
// pair balanced.
void SSIDLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) {
        return;
    }
    beforeVisitCommand_.init(getGlobalZOrder());
    beforeVisitCommand_.func = [this] {
        Renderer* r = Director::getInstance()->getRenderer();
        r->setScissorTest(true);
        r->setScissorRect(getPositionX(), getPositionY(), getContentSize().width, getContentSize().height);
    };
    renderer->addCommand(&beforeVisitCommand_);
    Layer::visit(renderer, parentTransform, parentFlags);
    afterVisitCommand_.init(getGlobalZOrder());
    afterVisitCommand_.func = [] { Director::getInstance()->getRenderer()->setScissorTest(false); };
    renderer->addCommand(&afterVisitCommand_);
}

float SSIDLayer::devicePixelsPerPoint() const {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) {
        return 0.0f;
    }
    // Element 5 of the matrix is the vertical scale from the layer to the world. A result of zero
    // or less is reported as 0, which makes the draw pass stop holding back small movements.
    const float scale = getNodeToWorldTransform().m[5] * view->getScaleY() * view->getPixelScale();
    return scale > 0.0f ? scale : 0.0f;
}

float SSIDLayer::touchMargin() const {
    // About an eighth of an inch, in design points.
    GLView* view = Director::getInstance()->getOpenGLView();
    const float frameWidth = view != nullptr ? view->getFrameSize().width : 0.0f;
    const float designWidth = view != nullptr ? view->getDesignResolutionSize().width : 0.0f;
    // Converts screen pixels to design points. At 400 DPI, with a 2000 pixel frame and a design
    // width of 1000, the margin is 400 * 0.123 * 0.5 = 24.6 points. Without a frame width the
    // pixel value is used unscaled.
    const float scale = frameWidth > 0.0f ? designWidth / frameWidth : 1.0f;
    return static_cast<float>(Device::getDPI()) * 0.123f * scale;
}

bool SSIDLayer::onTouchBegan(Touch* touch, Event* /*event*/) {
    AppState* state = AppState::getInstance();
    // Refusing here leaves the touch to other listeners and keeps the candidates of the previous
    // touch.
    if (getNumberOfRunningActions() > 0 || state->touchActive) {
        return false;
    }
    const float r = touchMargin();
    const Size size = getContentSize();
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!Rect(-r, -r, size.width + 2.0f * r, size.height + 2.0f * r).containsPoint(p) ||
        state->spectrumSettings.showSsidInfo == 0) {
        return false;
    }

    std::vector<std::pair<std::size_t, Rect>> labelBoxes;
    labelBoxes.reserve(labels_.size());
    for (const RefPtr<Label>& label : labels_) {
        // A label's bounding box is in its parent's space, which is this layer's, so it can be
        // compared directly with p.
        labelBoxes.emplace_back(static_cast<std::size_t>(label->getTag()), label->getBoundingBox());
    }
    candidates_.clear();
    for (std::size_t index : AccessPointOverlay::candidatesAt(p, labelBoxes, shapes_)) {
        // Copies are kept, not indices, because the draw pass refills shapes_ while the alert or
        // picker is still open.
        candidates_.push_back(shapes_[index]);
    }

    if (candidates_.size() == 1) {
        // Touching the access point that is already selected asks nothing.
        if (candidates_.front().bssid != state->selectedAccessPoint.bssid) {
            showConfirmAlert(candidates_.front());
        }
    } else if (candidates_.size() > 1) {
        showPicker();
    }
    // The touch is claimed even when nothing was hit, as long as it fell within the widened box.
    return true;
}

void SSIDLayer::showConfirmAlert(const AccessPointShape& candidate) {
    const std::string name = AccessPointOverlay::alertName(candidate);
    AlertViewLayer* alert = AlertViewLayer::create(
        localizedString("SSID_LAYER_SELECT_AP_CONFIRM_ALERT_TITLE"),
        formatString(localizedString("SSID_LAYER_SELECT_AP_CONFIRM_ALERT_MSG").c_str(), name.c_str()),
        localizedString("ALERTVIEW_CANCEL"), {localizedString("ALERTVIEW_OK")});
    if (alert == nullptr) {
        return;
    }
    // The earlier alert is cut off so that its late answer cannot act on the new candidates. This
    // comes after the null check, so a failed creation leaves the earlier alert connected.
    if (alert_ != nullptr) {
        alert_->setDelegate(nullptr);
    }
    alert_ = alert;
    alert_->setDelegate(this);
    alert_->show();
}

void SSIDLayer::showPicker() {
    auto* picker = cocos2d::create<PickerViewMenu>();
    if (picker == nullptr) {
        return;
    }
    if (picker_ != nullptr) {
        picker_->setDataSource(nullptr);
        picker_->setDelegate(nullptr);
    }
    // Both the data source and the delegate must be set before the menu is added, as rows and
    // answers come from candidates_ through this layer.
    picker_ = picker;
    picker_->setDataSource(this);
    picker_->setDelegate(this);
    picker_->setIgnoreAnchorPointForPosition(false);
    picker_->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Rect box = getBoundingBox();
    MenuController::getInstance()->addMenuAtPoint(picker_.get(), Vec2(box.getMidX(), box.getMidY()));
}

unsigned SSIDLayer::numberOfRowsInComponent(unsigned /*component*/) {
    // Row 0 is a title, so two candidates make three rows.
    return static_cast<unsigned>(candidates_.size()) + 1;
}

std::string SSIDLayer::titleForRow(unsigned /*component*/, unsigned row) {
    return AccessPointOverlay::pickerTitle(candidates_, row);
}

void SSIDLayer::pickerViewDidSelect(PickerViewMenu* picker) {
    const std::vector<int32_t> rows = picker->selectedRows();
    if (rows.empty()) {
        return;
    }
    const int32_t row = rows.front();
    // Three candidates accept rows 1 to 3, which map to entries 0 to 2. Testing for values below 1
    // first keeps a negative row from turning into a huge unsigned number in the cast.
    if (row < 1 || static_cast<std::size_t>(row) > candidates_.size()) {
        return;  // the section title, or nothing there
    }
    AccessPointOverlay::choose(candidates_[static_cast<std::size_t>(row) - 1],
                               &AppState::getInstance()->selectedAccessPoint);
}

void SSIDLayer::alertViewDidDismissWithButtonIndex(AlertViewLayer* /*alert*/, int buttonIndex) {
    // The alert is opened only for a single candidate, so the front entry is the one it named,
    // provided candidates_ has not been refilled since.
    if (buttonIndex == 0 && !candidates_.empty()) {
        AccessPointOverlay::choose(candidates_.front(), &AppState::getInstance()->selectedAccessPoint);
    }
}
