// Owning references and create<T>: the reference count after every way of holding, handing
// over and letting go, and a failed init that leaves no object behind.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"

using namespace cocos2d;

namespace {

// Counts its own destructions, so a test sees a delete that came too early or never.
class Tracked : public Ref {
  public:
    // Shared by all instances, TrackedChild included, so SetUp has to set it back for each test.
    static int destroyed;
    ~Tracked() override { ++destroyed; }

    // A negative value makes init fail, and an empty name does the same for initNamed; the failure
    // test relies on both.
    bool init(int value) {
        value_ = value;
        return value >= 0;
    }
    bool initNamed(const std::string& name) {
        name_ = name;
        return !name.empty();
    }
    int value() const { return value_; }
    const std::string& name() const { return name_; }

  protected:
    // Engine objects are made only by create functions.
    friend class cocos2d::CreateAccess;
    Tracked() = default;

  private:
    int value_ = 0;
    std::string name_;
};
int Tracked::destroyed = 0;

// Lets the tests call create for a derived class with an init function that belongs to its base.
class TrackedChild : public Tracked {};

// Ready once constructed, as an event listener is.
class Plain : public Ref {
    friend class cocos2d::CreateAccess;
    Plain() = default;
};

class RefPtrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Emptied before the counter is reset, so objects left in the pool by earlier code are not
        // counted in this test.
        AutoreleasePool::getInstance()->clear();
        Tracked::destroyed = 0;
    }
    void TearDown() override { AutoreleasePool::getInstance()->clear(); }

    // An object whose only reference is the pool's, as every create function leaves it.
    static Tracked* fresh() { return create<Tracked>(1); }
};

TEST_F(RefPtrTest, HoldingRetainsAndDroppingReleases) {
    Tracked* object = fresh();
    {
        RefPtr<Tracked> held(object);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        EXPECT_EQ(held.get(), object);
        EXPECT_TRUE(held);
        // Drops the pool's reference, as the end of a frame would, and leaves only the one of
        // held.
        AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(object->getReferenceCount(), 1u) << "the pointer keeps the object past the frame";
        EXPECT_EQ(Tracked::destroyed, 0);
    }
    EXPECT_EQ(Tracked::destroyed, 1) << "the last reference went with the pointer";
}

TEST_F(RefPtrTest, CopyTakesItsOwnReferenceAndMoveHandsItOver) {
    Tracked* object = fresh();
    RefPtr<Tracked> first(object);
    RefPtr<Tracked> copy(first);
    // One reference each for the pool, first and copy.
    EXPECT_EQ(object->getReferenceCount(), 3u);
    EXPECT_EQ(copy, first);

    RefPtr<Tracked> moved(std::move(copy));
    EXPECT_EQ(object->getReferenceCount(), 3u) << "a move neither retains nor releases";
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved, object);

    RefPtr<Tracked> assigned;
    assigned = first;
    EXPECT_EQ(object->getReferenceCount(), 4u);
    // The object loses the reference assigned had, 4 to 3, and the one moved had changes owner
    // without being counted.
    assigned = std::move(moved);
    EXPECT_EQ(object->getReferenceCount(), 3u) << "the assigned pointer dropped its own reference";
    EXPECT_EQ(moved, nullptr);

    RefPtr<Ref> base(std::move(assigned));
    EXPECT_EQ(object->getReferenceCount(), 3u);
    EXPECT_EQ(base.get(), object);
    // Pool, first, base and now baseCopy: copying to a pointer to the base class retains as any
    // copy does.
    RefPtr<Ref> baseCopy(first);
    EXPECT_EQ(object->getReferenceCount(), 4u);
}

TEST_F(RefPtrTest, ResetReleasesTheOldAndRetainsTheNew) {
    Tracked* a = fresh();
    Tracked* b = fresh();
    RefPtr<Tracked> held(a);
    RefPtr<Tracked> keepB(b);
    // From here a is held only by held and b only by keepB, so the counts below depend on the
    // pointers alone.
    AutoreleasePool::getInstance()->clear();

    held.reset(b);
    EXPECT_EQ(Tracked::destroyed, 1) << "a's last reference was the pointer's";
    EXPECT_EQ(b->getReferenceCount(), 2u);
    keepB.reset();
    EXPECT_EQ(b->getReferenceCount(), 1u);

    // The count is 1 here. Releasing the old object before retaining the new one would delete the
    // very object being set.
    held.reset(held.get());
    EXPECT_EQ(b->getReferenceCount(), 1u) << "resetting to the object held keeps it";
    // A second name for held, so the next line assigns the pointer to itself.
    const RefPtr<Tracked>& same = held;
    held = same;
    EXPECT_EQ(b->getReferenceCount(), 1u) << "assigning a pointer to itself keeps it";

    held = nullptr;
    EXPECT_EQ(Tracked::destroyed, 2);
    EXPECT_FALSE(held);
    held.reset();
    EXPECT_EQ(Tracked::destroyed, 2) << "resetting an empty pointer releases nothing";
}

TEST_F(RefPtrTest, DetachAndAdoptHandOverAReferenceWithoutCounting) {
    RefPtr<Tracked> held(fresh());
    AutoreleasePool::getInstance()->clear();
    // The count stays at 1 but no pointer owns it any more. Whoever detaches must hand the
    // reference on, here to adopt, or the object is never deleted.
    Tracked* object = held.detach();
    EXPECT_FALSE(held);
    EXPECT_EQ(object->getReferenceCount(), 1u);

    {
        RefPtr<Tracked> adopted = RefPtr<Tracked>::adopt(object);
        EXPECT_EQ(object->getReferenceCount(), 1u) << "the caller's reference became the pointer's";
    }
    EXPECT_EQ(Tracked::destroyed, 1);
}

TEST_F(RefPtrTest, CreateInitialisesAndAutoreleases) {
    Tracked* object = create<Tracked>(7);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value(), 7);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(object));

    // A member function given first replaces init, and the remaining arguments go to it.
    Tracked* named = create<Tracked>(&Tracked::initNamed, std::string("probe"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->name(), "probe");
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(named));

    TrackedChild* child = create<TrackedChild>(&Tracked::initNamed, std::string("child"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->name(), "child");

    Plain* plain = create<Plain>();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(plain));

    AutoreleasePool::getInstance()->clear();
    // The three are object, named and child; plain is not a Tracked and does not count.
    EXPECT_EQ(Tracked::destroyed, 3);
}

TEST_F(RefPtrTest, FailedInitAnswersNullAndLeavesNothing) {
    // Taken before the failed creates, so the check at the end holds whatever the pool already
    // contains.
    const std::size_t pooled = AutoreleasePool::getInstance()->size();
    EXPECT_EQ(create<Tracked>(-1), nullptr);
    EXPECT_EQ(create<Tracked>(&Tracked::initNamed, std::string()), nullptr);
    EXPECT_EQ(Tracked::destroyed, 2) << "each object that failed its init is deleted at once";
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), pooled) << "nothing failed reaches the pool";
}

}  // namespace
