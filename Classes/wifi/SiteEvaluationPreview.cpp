/*
 * Shows the site-evaluation report as a scaled page in a modal layer and saves the same report as
 * a PDF. New data only marks the layer stale; the next update() runs layout(), which builds the
 * panel, buttons and list and has buildPreview() fill the page. The page and the PDF both take
 * their wording from siteEvaluationReportTexts(reportData_), so the data must be set before either
 * is of use. Saving with success and cancelling both end in close(), which takes the layer off the
 * scene and tells the scene.
 */
#include "wifi/SiteEvaluationPreview.h"

#include <algorithm>
#include <cstdio>

#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/PerSize.h"
#include "display/OverlayInput.h"
#include "display/SceneServices.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"
#include "scene/AlertViewLayer.h"
#include "scene/MenuLayer.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"
#include "wifi/SiteEvaluationPdf.h"
#include "wifi/SiteEvaluationReport.h"

using namespace cocos2d;

namespace {

constexpr const char* kLogoFile = "res/pdf/kelmar_logo.png";

// Sizes in scene points. `outer` is the rim left around the panel, `gap` the space between the
// button row and the list, and the two paddings are the grey strip around the page inside the
// list.
struct PreviewMetrics {
    float outer;
    ui::Margin buttons;
    float fontSize;
    float gap;
    float padHorizontal;
    float padVertical;
};

// ui::Margin takes left, top, right, bottom, so the second entry keeps its buttons 15 from the
// sides and 10 from the top and bottom.
const PerSize<PreviewMetrics> kPreviewMetrics = {
    .byClass = {{.outer = 10,
                 .buttons = ui::Margin(10, 10, 10, 10),
                 .fontSize = 16,
                 .gap = 5,
                 .padHorizontal = 30,
                 .padVertical = 20},
                {.outer = 20,
                 .buttons = ui::Margin(15, 10, 15, 10),
                 .fontSize = 14,
                 .gap = 10,
                 .padHorizontal = 30,
                 .padVertical = 20},
                {.outer = 20,
                 .buttons = ui::Margin(20, 20, 20, 20),
                 .fontSize = 18,
                 .gap = 8,
                 .padHorizontal = 40,
                 .padVertical = 30},
                {.outer = 20,
                 .buttons = ui::Margin(20, 20, 20, 20),
                 .fontSize = 16,
                 .gap = 15,
                 .padHorizontal = 40,
                 .padVertical = 30}},
    .other = {.outer = 20,
              .buttons = ui::Margin(20, 20, 20, 20),
              .fontSize = 0,
              .gap = 0,
              .padHorizontal = 40,
              .padVertical = 30},
};

// NotGraded leaves the switch and ends in black. Without a default case, a compiler that checks
// enum switches can point out a grade colour added later.
Color3B screenColor(ReportGradeColor color) {
    switch (color) {
        case ReportGradeColor::Good:
            return Color3B(25, 176, 0);
        case ReportGradeColor::Fair:
            return Color3B(247, 186, 0);
        case ReportGradeColor::Poor:
            return Color3B(181, 23, 0);
        case ReportGradeColor::NotGraded:
            break;
    }
    return Color3B::BLACK;
}

Label* pageLabel(const std::string& text, float size) {
    Label* label = Label::createWithTTF(text, AppState::kRegularFontPath, size);
    if (label != nullptr) {
        label->setTextColor(Color4B::BLACK);
        label->setCascadeOpacityEnabled(true);
    }
    return label;
}

// The bold flag also selects the bold font file. formatText() runs here, before the text is handed
// out, because buildPreview() reads the title's bounding box straight away to place the grade
// below it.
ui::RichText* pageRichText(const std::string& text, const Color3B& color, float size, uint32_t flags) {
    ui::RichText* rich = ui::RichText::create();
    if (rich == nullptr) {
        return nullptr;
    }
    const char* font =
        (flags & ui::RichElementText::BOLD_FLAG) != 0 ? AppState::kBoldFontPath : AppState::kRegularFontPath;
    rich->pushBackElement(ui::RichElementText::create(0, color, 255, text, font, size, flags));
    rich->formatText();
    rich->setCascadeOpacityEnabled(true);
    return rich;
}

void showInformingAlert(const std::string& title, const std::string& message) {
    if (AlertViewLayer* alert =
            AlertViewLayer::create(title, message, "", {localizedString("ALERTVIEW_OK")})) {
        alert->show();
    }
}

// ENDED comes when the finger or mouse is released on the button; a release outside it arrives as
// CANCELED and does nothing. The listener keeps its own copy of `action`, so a temporary lambda
// may be passed.
void onTouchEnded(ui::Button* button, std::function<void()> action) {
    button->addTouchEventListener([action](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            action();
        }
    });
}

}  // namespace

SiteEvaluationPreview* SiteEvaluationPreview::create() {
    return cocos2d::create<SiteEvaluationPreview>();
}

// Building is left to the first update(), so data set between create() and that frame is already
// in the first layout.
bool SiteEvaluationPreview::init() {
    if (!Layer::init()) {
        return false;
    }
    setCascadeOpacityEnabled(true);
    needsRebuild_ = true;
    scheduleUpdate();
    auto* listener = EventListenerTouchOneByOne::create();
    // Swallowing works only on touches the listener has claimed, so it depends on onTouchBegan()
    // returning true.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // The wheel scrolls the page (its list hears it first) and goes no further; Escape is Cancel.
    overlay_input::keepWheelFromBelow(this);
    overlay_input::closeOnEscape(this, [this] { cancel(); });
    return true;
}

bool SiteEvaluationPreview::onTouchBegan(Touch* /*touch*/, Event* /*event*/) {
    return true;
}

// Several changes within one frame cost a single layout.
void SiteEvaluationPreview::update(float dt) {
    Layer::update(dt);
    if (needsRebuild_) {
        layout();
        needsRebuild_ = false;
    }
}

void SiteEvaluationPreview::setReportData(const SiteEvaluationData& data) {
    reportData_ = data;
    needsRebuild_ = true;
}

// The order matters: the panel's box places the buttons, the Save button's height decides the
// list's height, and the list's width sets the page's scale.
void SiteEvaluationPreview::layout() {
    // Every child is a part of the last layout; each part's holder lets it go as it is made anew.
    removeAllChildrenWithCleanup(true);
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    // The layer starts at (0, 0), not at the visible origin, so the origin is added for the
    // dimming layer to reach the far edges: origin (0, 20) with 800 x 600 visible gives 800 x 620.
    setContentSize(Size(origin.x + visible.width, origin.y + visible.height));

    const PreviewMetrics& m = kPreviewMetrics.at(AppState::getInstance()->deviceClass);
    outerMargin_ = ui::Margin(m.outer, m.outer, m.outer, m.outer);
    buttonMargin_ = m.buttons;
    pagePaddingHorizontal_ = m.padHorizontal;
    pagePaddingVertical_ = m.padVertical;

    dimLayer_ = LayerColor::create(Color4B(25, 25, 25, 217), getContentSize().width, getContentSize().height);
    dimLayer_->setCascadeOpacityEnabled(true);
    addChild(dimLayer_.get());

    const Size panelSize(visible.width - outerMargin_.left - outerMargin_.right,
                         visible.height - outerMargin_.top - outerMargin_.bottom);
    panelBackground_ = ui::ImageView::create("MenuBackground.png");
    panelBackground_->setScale9Enabled(true);
    panelBackground_->setCascadeOpacityEnabled(true);
    panelBackground_->setAnchorPoint(Vec2(0, 0));
    panelBackground_->setContentSize(panelSize);
    panelBackground_->setPosition(origin + Vec2(outerMargin_.left, outerMargin_.bottom));
    addChild(panelBackground_.get());
    // Buttons and list are measured from this box. With 800 x 600 visible at origin (0, 0) and an
    // outer margin of 20 it spans 20 to 780 across and 20 to 580 up; a top button margin of 20
    // then puts the button tops at 560.
    const Rect panel = panelBackground_->getBoundingBox();
    const float buttonTop = panel.getMaxY() - buttonMargin_.top;

    auto makeButton = [&](const char* key, const Vec2& anchor, const Vec2& position) {
        ui::Button* button = MenuLayer::createButton(localizedString(key), m.fontSize);
        button->setCascadeOpacityEnabled(true);
        button->setAnchorPoint(anchor);
        button->setPosition(position);
        MenuLayer::setButtonFontSize(button, true, m.fontSize);
        addChild(button);
        return button;
    };
    saveButton_ = makeButton("SITE_EVALUATION_SAVE_BUTTON", Vec2(1, 1),
                             Vec2(panel.getMaxX() - buttonMargin_.right, buttonTop));
    onTouchEnded(saveButton_.get(), [this] { save(); });
    // Read only once the Save button has its text, size and place: the E-mail button stands 5 to
    // the left of this box, and the list starts below it.
    const Rect saveBox = saveButton_->getBoundingBox();
    emailButton_ =
        makeButton("SITE_EVALUATION_EMAIL_BUTTON", Vec2(1, 1), Vec2(saveBox.getMinX() - 5, buttonTop));
    MenuLayer::setButtonDisabled(emailButton_.get());
    cancelButton_ = makeButton("SITE_EVALUATION_CANCEL_BUTTON", Vec2(0, 1),
                               Vec2(panel.getMinX() + buttonMargin_.left, buttonTop));
    onTouchEnded(cancelButton_.get(), [this] { cancel(); });

    // What the button row leaves. A panel 560 high with margins of 20, buttons 40 high and a gap
    // of 8 gives 560 - (20 + 20 + 40 + 8) = 472, and the position below then puts the list's foot
    // exactly the bottom margin above the panel's foot.
    const Size listSize(
        panel.size.width - buttonMargin_.left - buttonMargin_.right,
        panel.size.height - (buttonMargin_.top + buttonMargin_.bottom + saveBox.size.height + m.gap));
    pageList_ = ui::ListView::create();
    pageList_->setLocalZOrder(2);
    pageList_->setCascadeOpacityEnabled(true);
    pageList_->setClippingEnabled(true);
    pageList_->setClippingType(ui::Layout::ClippingType::SCISSOR);
    pageList_->setAnchorPoint(Vec2(0, 0));
    pageList_->setPosition(
        Vec2(panel.getMinX() + buttonMargin_.left, saveBox.getMinY() - m.gap - listSize.height));
    pageList_->setContentSize(listSize);
    pageList_->setDirection(ui::ScrollView::Direction::VERTICAL);
    pageList_->setBounceEnabled(true);
    pageList_->setScrollBarEnabled(true);
    pageList_->setScrollBarWidth(4);
    pageList_->setScrollBarColor(Color3B::WHITE);
    pageList_->setScrollBarPositionFromCorner(Vec2(2, 8));

    // The page fills the list's width less the padding, and its height follows from the Letter
    // ratio: 640 wide gives 640 * 11 / 8.5, about 828 high. `scale` is scene points per page
    // point.
    const double pageWidth = listSize.width - 2.0 * pagePaddingHorizontal_;
    const double pageHeight = pageWidth * 11.0 / 8.5;
    const double scale = pageWidth / ReportPageGeometry::kPageWidth;
    page_ = LayerColor::create(Color4B::WHITE, static_cast<float>(pageWidth), static_cast<float>(pageHeight));
    page_->setCascadeOpacityEnabled(true);
    page_->setPosition(Vec2(pagePaddingHorizontal_, pagePaddingVertical_));
    buildPreview(page_.get(), scale);
    pageList_->addChild(page_.get());
    addChild(pageList_.get());
    // The inner size adds the padding on both sides, matching the page's offset from the bottom
    // left. It has to be set before jumpToTop(), which needs the height to know where the top is.
    pageList_->setInnerContainerSize(Size(static_cast<float>(pageWidth) + 2 * pagePaddingHorizontal_,
                                          static_cast<float>(pageHeight) + 2 * pagePaddingVertical_));
    pageList_->jumpToTop();

    // Lies outside the list so that it stays put while the page scrolls. The z-orders, not the
    // order of adding, stack the three: backdrop 1, list 2, frame 3.
    pageBackdrop_ = LayerColor::create(Color4B(166, 166, 166, 255), listSize.width, listSize.height);
    // A LayerColor ignores its anchor by default; without this line the top-left anchor would have
    // no effect on where it is placed.
    pageBackdrop_->setIgnoreAnchorPointForPosition(false);
    pageBackdrop_->setAnchorPoint(Vec2(0, 1));
    pageBackdrop_->setPosition(pageList_->getPosition() + Vec2(0, listSize.height));
    pageBackdrop_->setLocalZOrder(1);
    addChild(pageBackdrop_.get());

    pageFrame_ = DrawNode::create(2);
    pageFrame_->setLocalZOrder(3);
    const Rect listBox = pageList_->getBoundingBox();
    pageFrame_->drawRect(listBox.origin, Vec2(listBox.getMaxX(), listBox.getMaxY()),
                         Color4F(0.65f, 0.65f, 0.65f, 1));
    addChild(pageFrame_.get());
}

// Coordinates have their origin at the page's bottom left with y upwards, and geometry constants
// are page points multiplied by `s`. The work runs downwards: the logo's box places the title,
// both boxes give the top of the grade, and that top starts the flow of the lines below.
void SiteEvaluationPreview::buildPreview(LayerColor* page, double scale) {
    using G = ReportPageGeometry;
    // Written as a negation so that NaN is turned away too. A window narrower than the margins and
    // paddings gives a negative scale and so a blank page.
    if (page == nullptr || !(scale > 0)) {
        return;
    }
    const float s = static_cast<float>(scale);
    const float W = static_cast<float>(G::kPageWidth * scale);
    const float H = static_cast<float>(G::kPageHeight * scale);
    const ReportTexts texts = siteEvaluationReportTexts(reportData_);

    const float inset = G::kBorderInset * s;
    DrawNode* border = DrawNode::create(2);
    border->drawRect(Vec2(inset, inset), Vec2(W - inset, H - inset), Color4F::BLACK);
    border->setCascadeOpacityEnabled(true);
    page->addChild(border);

    ui::ImageView* logo = ui::ImageView::create(kLogoFile);
    logo->setCascadeOpacityEnabled(true);
    logo->setAnchorPoint(Vec2(0, 1));
    logo->setPosition(Vec2(G::kMargin * s, H - G::kLogoTopMargin * s));
    // Content size is the image's pixels divided by the content scale factor; multiplying it back
    // makes one logo pixel one page point. With a factor of 2, a 200-pixel logo has a content
    // width of 100 and is drawn 200 * s wide.
    logo->setScale(Director::getInstance()->getContentScaleFactor() * s);
    page->addChild(logo);
    const Rect logoBox = logo->getBoundingBox();

    ui::RichText* title = pageRichText(texts.title, Color3B::BLACK, G::kTitleFontSize * s,
                                       ui::RichElementText::BOLD_FLAG | ui::RichElementText::UNDERLINE_FLAG);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(Vec2(W / 2, logoBox.getMidY()));
    page->addChild(title);
    const float gradeTop = G::screenGradeTop(logoBox.getMinY(), title->getBoundingBox().getMinY(), s);

    ui::RichText* grade = pageRichText(texts.grade, screenColor(texts.gradeColor), G::kGradeFontSize * s, 0);
    grade->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The anchor is the centre, so half the font size is taken off to bring the letter's top to
    // about gradeTop.
    grade->setPosition(Vec2(W / 2, gradeTop - G::kGradeFontSize / 2 * s));
    page->addChild(grade);

    // The lines the PDF prints, broken at the same places (one measure, one rule), where the
    // page's flow puts their tops.
    const ReportFontMetrics metrics(
        FileUtils::getInstance()->fullPathForFilename(AppState::kRegularFontPath));
    // Lines are broken in unscaled page points, so resizing the window never moves a break; only
    // reportFlow() and the drawing apply `s`.
    const ReportLayout layout = layoutReport(texts, metrics);
    const ReportFlow flow = reportFlow(reportLineCounts(layout), ReportMedium::Screen, gradeTop, s);
    // Returns the right edge of the lines drawn (x when none).
    auto lines = [&](const std::vector<std::string>& texts, const std::vector<float>& tops, float size,
                     Vec2 anchor, float x) {
        float rightEdge = x;
        // Inside the lambda `texts` is the parameter, not the report's texts. The loop stops at
        // the shorter of the two vectors, and a label that could not be made is skipped without
        // moving the right edge.
        for (std::size_t k = 0; k < texts.size() && k < tops.size(); ++k) {
            Label* line = pageLabel(texts[k], size * s);
            if (line == nullptr) {
                continue;
            }
            line->setAnchorPoint(anchor);
            line->setPosition(Vec2(x, tops[k]));
            page->addChild(line);
            rightEdge = std::max(rightEdge, line->getBoundingBox().getMaxX());
        }
        return rightEdge;
    };
    lines(layout.ssidLines, flow.ssidLines, G::kSsidFontSize, Vec2(0.5f, 1), W / 2);
    const float left = G::kMargin * s;
    const float right = G::kRightColumnX * s;
    for (std::size_t k = 0; k < texts.rows.size(); ++k) {
        const ReportRow& row = texts.rows[k];
        const ReportLayout::Row& rowLines = layout.rows[k];
        const ReportFlow::Row& at = flow.rows[k];
        const float size = G::kTableFontSize;
        // A value stands where the page puts it, after its label's width in the font's design
        // units. Small sizes draw a label wider than that (each glyph's advance is rounded to
        // the pixel), so the value then starts where the drawn label ends instead of over it.
        const float leftLabelEnd = lines({row.leftLabel}, {at.top}, size, Vec2(0, 1), left);
        // The label width is in page points and needs `s`, while leftLabelEnd is already in scene
        // points. If the first works out at 130 and the drawn label ends at 133, the value starts
        // at 133.
        lines(rowLines.left, at.left, size, Vec2(0, 1),
              std::max((G::kMargin + rowLines.leftLabelWidth) * s, leftLabelEnd));
        const float rightLabelEnd = lines({row.rightLabel}, {at.top}, size, Vec2(0, 1), right);
        lines(rowLines.right, at.right, size, Vec2(0, 1),
              std::max(right + rowLines.rightLabelWidth * s, rightLabelEnd));
    }
    lines(layout.footnoteLines, flow.footnoteLines, G::kFootnoteFontSize, Vec2(0, 1), left);

    Label* caption = pageLabel(texts.caption, G::kCaptionFontSize * s);
    caption->setAlignment(TextHAlignment::LEFT);
    caption->setAnchorPoint(Vec2(0, 1));
    caption->setPosition(Vec2(left, flow.captionTop));
    page->addChild(caption);

    // The capture is rewritten for every report: the texture of an earlier one must not be shown.
    const std::string shotPath = getAppDirectory() + AppState::kReportImageName;
    Director::getInstance()->getTextureCache()->removeTextureForKey(shotPath);
    // The capture is decoded once as a test, so one that is missing or unreadable just leaves its
    // place empty and the rest of the page is still built.
    Image check;
    if (check.initWithImageFile(shotPath)) {
        ui::ImageView* shot = ui::ImageView::create(shotPath);
        if (shot != nullptr) {
            shot->setCascadeOpacityEnabled(true);
            shot->setAnchorPoint(Vec2(0.5f, 1));
            const float top = flow.screenshotTop;
            const float iw = shot->getContentSize().width * s;
            const float ih = shot->getContentSize().height * s;
            // The factor applies on top of the page scale, hence `f * s` below. A capture 1000
            // wide at s = 0.5 counts as 500; a factor of 0.8 then gives a scale of 0.4 and a width
            // of 400.
            const float f =
                reportScreenshotScale(iw, ih, W - 2 * G::kMargin * s, top, G::kScreenshotFloor * s);
            shot->setScale(f * s);
            shot->setPosition(Vec2(W / 2, top));
            page->addChild(shot);
        }
    }

    // The footer lines stand on their feet, raised 2 scene points whatever the scale.
    const std::vector<std::string>& footer = layout.footerLines;
    for (std::size_t k = 0; k < footer.size(); ++k) {
        // The size is the one layoutReport() settled on, which can be smaller than the footer's
        // usual size.
        Label* line = pageLabel(footer[k], layout.footerFontSize * s);
        line->setAlignment(TextHAlignment::LEFT);
        line->setAnchorPoint(Vec2(0, 0));
        line->setPosition(Vec2(left, G::footerFoot(k, footer.size(), layout.footerFontSize) * s + 2));
        page->addChild(line);
    }
}

// Fonts and logo are looked up among the resources, where an empty path means not found, while the
// screenshot is taken from the application directory. An unreadable screenshot makes the PDF fail,
// although the preview on screen does without it.
bool SiteEvaluationPreview::writePdf(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    SiteEvaluationPdfFiles sources;
    sources.regularFont = files->fullPathForFilename(AppState::kRegularFontPath);
    sources.boldFont = files->fullPathForFilename(AppState::kBoldFontPath);
    sources.logo = files->fullPathForFilename(kLogoFile);
    sources.screenshot = getAppDirectory() + AppState::kReportImageName;
    if (sources.regularFont.empty() || sources.boldFont.empty() || sources.logo.empty()) {
        std::fprintf(stderr, "site-evaluation PDF: a font or the logo is missing from the resources\n");
        return false;
    }
    return SiteEvaluationPdf::write(siteEvaluationReportTexts(reportData_), sources, path);
}

// Only success closes the preview; after a failure the data is still held and Save can be pressed
// again. The localised success message must have one string placeholder, for the file name. The
// action is counted either way.
void SiteEvaluationPreview::save() {
    if (writePdf(reportData_.pdfPath)) {
        showInformingAlert(localizedString("SITE_EVALUATION_SUCCESS_ALERT_TITLE"),
                           formatString(localizedString("SITE_EVALUATION_SUCCESS_ALERT_MSG").c_str(),
                                        reportData_.fileName.c_str()));
        close();
    } else {
        showInformingAlert(localizedString("SITE_EVALUATION_FAIL_ALERT_TITLE"),
                           localizedString("SITE_EVALUATION_FAIL_ALERT_MSG"));
    }
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

void SiteEvaluationPreview::cancel() {
    close();
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

void SiteEvaluationPreview::close() {
    retain();  // the scene lets go inside a button's handler: kept until the frame's pool drains
    autorelease();
    // Cleanup also stops the scheduled update and the layer's listeners. The scene is told after
    // the removal, and only when the running scene offers SceneServices; otherwise the layer just
    // goes.
    removeFromParentAndCleanup(true);
    if (auto* services = dynamic_cast<SceneServices*>(Director::getInstance()->getRunningScene())) {
        services->closeSiteEvaluationPreview(this);
    }
}
