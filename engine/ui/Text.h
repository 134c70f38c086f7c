// A widget showing a TrueType label. While it adapts its size (the default) it is as large as
// its text; with adaptation off its content size is the text area: lines wrap at its width
// and the text is aligned inside it.
#pragma once

#include <string>

#include "base/TextAlignment.h"
#include "ui/Widget.h"

namespace cocos2d {

class Label;

namespace ui {

class Text : public Widget {
  public:
    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);

    bool init() override;
    virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    TextVAlignment getTextVerticalAlignment() const;
    // A wrap width (and height) while adapting; 0 leaves that side to the text.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return _textAreaSize; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override;

  protected:
    friend class cocos2d::CreateAccess;
    Text();
    ~Text() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    void textChanged();

    Label* _labelRenderer = nullptr;  // protected child
    std::string _fontName;
    float _fontSize;
    Size _textAreaSize;
};

}  // namespace ui
}  // namespace cocos2d
