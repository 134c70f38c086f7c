// Small pieces every instrument menu panel shares: reaching the device session
// through the running scene, counting a user action, and wiring a button to act
// when a touch ends on it.
#pragma once

#include <functional>
#include <string>

class AccessoryCommunicationDelegate;
namespace cocos2d {
namespace ui {
class Button;
}
}  // namespace cocos2d

namespace menu_support {

// The session of the running scene when that scene offers scene services; null otherwise.
AccessoryCommunicationDelegate* deviceSession();
// One more user action in the usage counters.
void countAction();
// `action` runs on the touch-ended event only.
void onTouchEnded(cocos2d::ui::Button* button, std::function<void()> action);
// The width of a menu text of `text` at `fontSize`.
float textWidth(const std::string& text, float fontSize);

}  // namespace menu_support
