// The pool of references handed over by autorelease(). The director drains it after every
// frame; a test may drain it by hand.
#pragma once

#include <vector>

namespace cocos2d {

class Ref;

class AutoreleasePool {
  public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every reference the pool holds, also those that the destructors it runs
    // autorelease while it drains.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return _objects.size(); }

  private:
    AutoreleasePool();
    std::vector<Ref*> _objects;
    std::vector<Ref*> _draining;  // kept between drains so that a steady frame allocates nothing
};

}  // namespace cocos2d
