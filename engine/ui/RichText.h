// Text made of elements of different fonts, sizes, colours and styles, set side by side on a
// line. While the widget adapts its size (the default) it is one line as large as its text;
// with adaptation off and a width set, an element that does not fit starts a new line, and an
// element wider than the line wraps inside itself. Lines stack from the top, each as high as
// its tallest element, with every element standing on the line's bottom.
//
// The elements are turned into labels by formatText, which the next visit also runs after a
// change; the content size is known after it.
#pragma once

#include "ui/Widget.h"

namespace cocos2d {
namespace ui {

class RichElement;

class RichText : public Widget {
  public:
    static RichText* create();
    bool init() override;

    void pushBackElement(RichElement* element);
    const Vector<RichElement*>& getElements() const { return _elements; }

    void formatText();

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  protected:
    friend class cocos2d::CreateAccess;
    RichText();
    ~RichText() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    Vector<RichElement*> _elements;
    Node* _container = nullptr;  // protected child holding the labels and underlines
    Size _textSize;              // of the last format
    bool _formatDirty = true;
    bool _formatting = false;
    float _formattedWidth = -1.0f;
};

}  // namespace ui
}  // namespace cocos2d
