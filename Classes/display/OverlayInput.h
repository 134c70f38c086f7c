#pragma once

#include <functional>

namespace cocos2d {
class Node;
}

// What every layer that stands over the plots (alerts, the menus' dim layer, popovers, the
// report preview) does with the keyboard and the wheel, in one place so that they agree.
// Both listeners follow the node (scene-graph priority): the topmost open layer hears first.
namespace overlay_input {

// Escape runs `close` and goes no further, so that one press closes one thing.
void closeOnEscape(cocos2d::Node* overlay, std::function<void()> close);

// The wheel stops at the layer: what it covers never steps or scrolls under it. Lists and
// scroll views on the layer hear the wheel before the layer does.
void keepWheelFromBelow(cocos2d::Node* overlay);

}  // namespace overlay_input
