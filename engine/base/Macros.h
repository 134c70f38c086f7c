// Small helpers that engine and application code share.
#pragma once

#include <functional>

#define USING_NS_CC using namespace cocos2d

#define CC_SAFE_DELETE(p) \
    do {                  \
        delete (p);       \
        (p) = nullptr;    \
    } while (0)
#define CC_SAFE_RELEASE(p)  \
    do {                    \
        if (p) {            \
            (p)->release(); \
        }                   \
    } while (0)
#define CC_SAFE_RELEASE_NULL(p) \
    do {                        \
        if (p) {                \
            (p)->release();     \
            (p) = nullptr;      \
        }                       \
    } while (0)
#define CC_SAFE_RETAIN(p)  \
    do {                   \
        if (p) {           \
            (p)->retain(); \
        }                  \
    } while (0)

// Member functions bound to an object, for listeners and callbacks.
#define CC_CALLBACK_0(selector, target, ...) std::bind(&selector, target, ##__VA_ARGS__)
#define CC_CALLBACK_1(selector, target, ...) \
    std::bind(&selector, target, std::placeholders::_1, ##__VA_ARGS__)
#define CC_CALLBACK_2(selector, target, ...) \
    std::bind(&selector, target, std::placeholders::_1, std::placeholders::_2, ##__VA_ARGS__)
#define CC_CALLBACK_3(selector, target, ...)                                                          \
    std::bind(&selector, target, std::placeholders::_1, std::placeholders::_2, std::placeholders::_3, \
              ##__VA_ARGS__)

// A scheduled member function of a Ref subclass: void Class::name(float dt).
#define CC_SCHEDULE_SELECTOR(selector) static_cast<cocos2d::SEL_SCHEDULE>(&selector)

// The repeat count of a timer that fires until it is unscheduled.
#define CC_REPEAT_FOREVER (0xffffffffu - 1)
