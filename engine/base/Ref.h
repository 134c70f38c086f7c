// Reference counting for engine objects. A new object holds one reference, its creator's;
// autorelease() hands that reference to the current autorelease pool, which drops it at the
// end of the frame. Parents, containers and the action manager retain what they keep.
// Counts are not atomic: engine objects live on the main thread.
#pragma once

namespace cocos2d {

class Ref {
  public:
    virtual ~Ref();

    void retain();
    // Deletes the object when the last reference goes.
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

  protected:
    Ref();
    Ref(const Ref&) : _referenceCount(1) {}
    Ref& operator=(const Ref&) { return *this; }

  private:
    unsigned int _referenceCount;
};

class Node;
// A scheduled member function: void Class::name(float dt).
typedef void (Ref::*SEL_SCHEDULE)(float);

}  // namespace cocos2d
