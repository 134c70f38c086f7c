#include "ui/Margin.h"

namespace cocos2d {
namespace ui {

const Margin Margin::ZERO = Margin();

}  // namespace ui
}  // namespace cocos2d
