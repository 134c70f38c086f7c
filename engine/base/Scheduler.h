// Runs per-frame updates and timed callbacks on the main thread, once per frame from the
// director. Targets are any objects (nodes or not); the scheduler does not retain them, so a
// target unschedules itself before it goes (nodes do so in cleanup and in their destructor).
//
// Order within a frame: per-frame updates by ascending priority (insertion order among equal
// priorities), then timers in the order they were scheduled. Scheduling and unscheduling from
// inside a callback is safe: new entries start with the next frame, removed ones never run again.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Macros.h"
#include "base/Ref.h"

namespace cocos2d {

class Scheduler : public Ref {
  public:
    // The action manager runs before every other per-frame update.
    static const int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // One frame: dt is in seconds.
    void update(float dt);

    // Per-frame update: calls target->update(dt) every frame while not paused.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    // Scheduling a target again changes its priority and callback.
    void schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority,
                          bool paused);
    void unscheduleUpdate(void* target);

    // Timer: fires after `delay` seconds, then every `interval` seconds (every frame for 0), in
    // all repeat + 1 times (CC_REPEAT_FOREVER: until unscheduled). A frame fires a timer at most
    // once; a timer that lags by more than one interval drops the extra periods. The callback
    // receives the seconds since its previous call (since scheduling, for the first).
    // Scheduling an existing key of the target replaces its timing and callback.
    void schedule(const std::function<void(float)>& callback, void* target, float interval,
                  unsigned int repeat, float delay, bool paused, const std::string& key);
    void schedule(const std::function<void(float)>& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    void unschedule(const std::string& key, const void* target);
    void unschedule(SEL_SCHEDULE selector, const Ref* target);
    // Per-frame update and timers of the target.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);

  private:
    struct UpdateEntry {
        const void* target;
        std::function<void(float)> callback;
        int priority;
        bool paused;
        bool dead;
    };
    struct Timer {
        const void* target;
        std::string key;  // empty for a selector timer
        SEL_SCHEDULE selector;
        std::function<void(float)> callback;
        float interval;
        float delay;
        unsigned int repeat;
        unsigned int timesExecuted;
        float elapsed;
        float sinceLastCall;
        bool waitingForDelay;
        bool paused;
        bool dead;
    };

    void addTimer(std::unique_ptr<Timer> timer);
    Timer* findTimer(const std::string& key, const SEL_SCHEDULE selector, const void* target) const;
    void insertUpdate(UpdateEntry entry);
    void tickTimer(Timer& timer, float dt);
    void purgeDead();

    std::vector<UpdateEntry> _updates;         // sorted by priority, stable
    std::vector<UpdateEntry> _pendingUpdates;  // scheduled during a frame
    std::vector<std::unique_ptr<Timer>> _timers;
    bool _updating = false;
    bool _hasDead = false;
};

}  // namespace cocos2d
