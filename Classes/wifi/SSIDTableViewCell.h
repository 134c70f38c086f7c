#pragma once

#include <array>
#include <string>
#include <vector>

#include "2d/HeldChild.h"
#include "base/Color.h"
#include "base/RefPtr.h"
#include "extension/TableViewCell.h"
#include "math/Size.h"
#include "wifi/AccessPointColumns.h"

namespace cocos2d {
class Label;
class LayerColor;
namespace ui {
class ImageView;
class LoadingBar;
}  // namespace ui
}  // namespace cocos2d

// One row of the access-point tables: a lock icon, the eight labels of RowLabel and a signal
// bar, a line along the bottom edge, column separators and a background colour. The cell
// knows nothing of access points: the table's columns (AccessPointColumns) choose what each
// child shows and where it stands. The children are rebuilt only when the font changes, so a table sets the
// font before it places and fills them. Main thread only.
class SSIDTableViewCell : public cocos2d::extension::TableViewCell {
  public:
    static constexpr float kDefaultFontSize = 10.0f;

    // The height and width of one window pixel in points.
    static float pixelHeight();
    static float pixelWidth();

    SSIDTableViewCell();
    bool init() override;

    // Each rebuilds every display child when the value changes.
    void setFontSize(float size);
    void setFontName(const std::string& name);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontName() const { return fontName_; }

    // The cell's size; the bottom line and the background follow, the separators do not.
    void setCellSize(const cocos2d::Size& size);
    // One separator centred on the left edge of each column, as high as the cell is now.
    void setColumnWidths(const std::vector<float>& widths);
    void setBackgroundColor(const cocos2d::Color4B& color);

    cocos2d::ui::ImageView* getLockIcon() const { return lockIcon_.get(); }
    cocos2d::ui::LoadingBar* getSignalBar() const { return signalBar_.get(); }
    cocos2d::Label* getLabel(RowLabel label) const { return labels_[static_cast<std::size_t>(label)].get(); }
    std::array<cocos2d::Label*, kRowLabelCount> getLabels() const;
    cocos2d::Label* getSecurityLabel() const { return getLabel(RowLabel::Security); }
    cocos2d::Label* getModeLabel() const { return getLabel(RowLabel::Mode); }
    cocos2d::Label* getSsidLabel() const { return getLabel(RowLabel::Ssid); }
    cocos2d::Label* getRssiLabel() const { return getLabel(RowLabel::Rssi); }
    cocos2d::Label* getBssidLabel() const { return getLabel(RowLabel::Bssid); }
    cocos2d::Label* getChannelLabel() const { return getLabel(RowLabel::Channel); }
    cocos2d::Label* getFrequencyLabel() const { return getLabel(RowLabel::Frequency); }
    cocos2d::Label* getCountLabel() const { return getLabel(RowLabel::Count); }

    std::vector<cocos2d::ui::ImageView*> getColumnSeparators() const {
        return cocos2d::heldChildren(columnSeparators_);
    }
    cocos2d::ui::ImageView* getBottomLine() const { return bottomLine_.get(); }
    cocos2d::LayerColor* getBackground() const { return background_.get(); }

  protected:
    ~SSIDTableViewCell() override;

  private:
    void rebuildChildren();
    void dropDisplayChildren();
    cocos2d::Label* makeLabel(const std::string& text, bool opaque);

    std::vector<cocos2d::RefPtr<cocos2d::ui::ImageView>> columnSeparators_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> bottomLine_;
    float fontSize_ = kDefaultFontSize;
    std::string fontName_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> lockIcon_;
    cocos2d::RefPtr<cocos2d::ui::LoadingBar> signalBar_;
    std::array<cocos2d::RefPtr<cocos2d::Label>, kRowLabelCount> labels_;
    cocos2d::RefPtr<cocos2d::LayerColor> background_;
};
