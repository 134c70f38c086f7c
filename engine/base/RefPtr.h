// Owning references to engine objects, and the one way engine objects are made.
//
// RefPtr<T> holds one reference for as long as it points at an object: taking an object
// retains it, letting go (destruction, reset, assignment) releases it; a copy takes a reference
// of its own and a move hands its reference over. A member that keeps a child, a texture or a
// program state past the frame that made it holds it in a RefPtr, so no destructor lists what
// to release. A RefPtr member releases after its owner's destructor body has run: an owner that
// must detach the object first (remove it from its parent, stop its listeners) does so in that
// body.
//
// create<T>(args...) constructs a T without throwing, runs T::init(args...) and hands the new
// reference to the autorelease pool, like every engine create function; a failed allocation or
// a failed init answers null and leaves nothing behind. create<T>(&T::initWithFile, file) runs
// an init with another name; a type with no init at all is ready once constructed. A class whose constructor
// or init is not public names `friend class cocos2d::CreateAccess;`. Inside an engine class (a node, a layer,
// a widget) its own static create hides this one: write cocos2d::create<T>.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "base/Ref.h"

namespace cocos2d {

template <typename T>
class RefPtr {
  public:
    RefPtr() noexcept = default;
    RefPtr(std::nullptr_t) noexcept {}
    // Takes a reference of its own: an autoreleased object stays alive past the frame.
    RefPtr(T* object) : _object(object) { retainHeld(); }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& other) noexcept : _object(other.detach()) {}
    ~RefPtr() { releaseHeld(); }

    RefPtr& operator=(const RefPtr& other) {
        reset(other._object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            releaseHeld();
            _object = std::exchange(other._object, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Points at `object` (retained) and releases what was held. The new object is retained
    // first, so resetting to the object already held, or to one that only the old object
    // keeps alive, is safe.
    void reset(T* object = nullptr) {
        T* old = _object;
        _object = object;
        retainHeld();
        if (old != nullptr) {
            old->release();
        }
    }

    T* get() const noexcept { return _object; }
    T* operator->() const noexcept { return _object; }
    T& operator*() const noexcept { return *_object; }
    explicit operator bool() const noexcept { return _object != nullptr; }

    // Takes over a reference the caller owns (the first one of an object made with new and
    // never autoreleased) without retaining again.
    static RefPtr adopt(T* object) noexcept {
        RefPtr held;
        held._object = object;
        return held;
    }
    // Gives up the reference without releasing it: the caller now owns it.
    T* detach() noexcept { return std::exchange(_object, nullptr); }

  private:
    void retainHeld() {
        if (_object != nullptr) {
            _object->retain();
        }
    }
    void releaseHeld() {
        if (_object != nullptr) {
            std::exchange(_object, nullptr)->release();
        }
    }

    T* _object = nullptr;
};

template <typename T, typename U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) {
    return a.get() == b.get();
}
template <typename T, typename U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) {
    return a.get() != b.get();
}
template <typename T, typename U>
bool operator==(const RefPtr<T>& a, const U* b) {
    return a.get() == b;
}
template <typename T, typename U>
bool operator!=(const RefPtr<T>& a, const U* b) {
    return a.get() != b;
}
template <typename T, typename U>
bool operator==(const U* a, const RefPtr<T>& b) {
    return a == b.get();
}
template <typename T, typename U>
bool operator!=(const U* a, const RefPtr<T>& b) {
    return a != b.get();
}
template <typename T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) {
    return a.get() == nullptr;
}
template <typename T>
bool operator!=(const RefPtr<T>& a, std::nullptr_t) {
    return a.get() != nullptr;
}
template <typename T>
bool operator==(std::nullptr_t, const RefPtr<T>& b) {
    return b.get() == nullptr;
}
template <typename T>
bool operator!=(std::nullptr_t, const RefPtr<T>& b) {
    return b.get() != nullptr;
}

// The construction and init that create<T> performs, in one class that a type with a
// non-public constructor or init befriends.
class CreateAccess {
  public:
    template <typename T>
    static T* construct() {
        return new (std::nothrow) T();
    }

    template <typename T, typename... Args>
    static auto init(T* object, Args&&... args) -> decltype(object->init(std::forward<Args>(args)...)) {
        return object->init(std::forward<Args>(args)...);
    }

    template <typename T, typename Init, typename... Args>
    static bool initWith(T* object, Init init, Args&&... args) {
        return (object->*init)(std::forward<Args>(args)...);
    }
};

namespace detail {
// Deletes an object whose init failed, through Ref's public virtual destructor. Out of line: GCC,
// inlining the delete of a base through a derived class's create, warns of bounds it imagines.
void deleteUninitialised(Ref* object);

// Autoreleases a made object, or deletes it when its init failed.
template <typename T>
T* keepIfInitialised(T* object, bool initialised) {
    if (!initialised) {
        deleteUninitialised(object);
        return nullptr;
    }
    object->autorelease();
    return object;
}

template <typename T, typename = void>
struct HasPlainInit : std::false_type {};
template <typename T>
struct HasPlainInit<T, std::void_t<decltype(CreateAccess::init(std::declval<T*>()))>> : std::true_type {};
}  // namespace detail

// T* node = create<T>(args...): T::init(args...) decides; null when it fails.
template <typename T, typename... Args,
          typename = decltype(CreateAccess::init(std::declval<T*>(), std::declval<Args>()...))>
T* create(Args&&... args) {
    T* object = CreateAccess::construct<T>();
    if (object == nullptr) {
        return nullptr;
    }
    return detail::keepIfInitialised(object, CreateAccess::init(object, std::forward<Args>(args)...));
}

// T* listener = create<T>() for a type that has no init: it is ready once constructed.
template <typename T, typename = std::enable_if_t<!detail::HasPlainInit<T>::value>, typename = void>
T* create() {
    T* object = CreateAccess::construct<T>();
    if (object != nullptr) {
        object->autorelease();
    }
    return object;
}

// T* sprite = create<T>(&T::initWithFile, file): the named init decides; null when it fails.
template <typename T, typename Base, typename... Params, typename... Args>
T* create(bool (Base::*init)(Params...), Args&&... args) {
    static_assert(std::is_base_of_v<Base, T>, "the init must be a member of T or of a base of T");
    T* object = CreateAccess::construct<T>();
    if (object == nullptr) {
        return nullptr;
    }
    return detail::keepIfInitialised(object,
                                     CreateAccess::initWith(object, init, std::forward<Args>(args)...));
}

}  // namespace cocos2d
