/*
 * Empty defaults, so a subclass overrides only what it needs.
 */
#include "2d/Action.h"

namespace cocos2d {

void Action::step(float) {}

void Action::update(float) {}

}  // namespace cocos2d
