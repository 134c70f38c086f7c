// Turns wheel deltas into whole notches for the controls that act once a notch. A mouse
// wheel reports whole steps; a trackpad's two-finger scroll reports fractions of one, which
// add up here until they make a notch. Turning the other way drops what was gathered.
#pragma once

namespace cocos2d {

class WheelNotches {
  public:
    // Adds a delta (steps, either sign) and returns the whole notches it completes, signed;
    // the rest waits for the next delta. A delta that is not finite adds nothing.
    int add(float delta);
    void reset() { _rest = 0.0f; }
    float rest() const { return _rest; }

  private:
    float _rest = 0.0f;
};

}  // namespace cocos2d
