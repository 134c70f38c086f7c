/*
 * Keeps two lists of callbacks and runs them once per update: per-frame entries sorted by
 * priority, then timers. Removal marks an entry dead, and purgeDead erases marked entries only
 * outside the frame's loops, so a callback can unschedule itself or others without shifting the
 * list being walked. Updates scheduled during a frame wait in a pending list until it ends, while
 * new timers go straight into the timer list, past the count its loop took. Targets are matched by
 * address.
 */
#include "base/Scheduler.h"

#include <algorithm>

namespace cocos2d {

Scheduler::Scheduler() {
    _updates.reserve(64);
    _pendingUpdates.reserve(16);
    _timers.reserve(32);
}

Scheduler::~Scheduler() = default;

void Scheduler::update(float dt) {
    // While this is set, purgeDead does nothing and schedulePerFrame appends to the pending list.
    _updating = true;
    // Entries appended during this loop land in _pendingUpdates, so indices stay valid.
    for (std::size_t i = 0; i < _updates.size(); ++i) {
        UpdateEntry& entry = _updates[i];
        if (!entry.dead && !entry.paused) {
            // Safe while it runs: entries are only marked dead during the loop, never erased.
            entry.callback(dt);
        }
    }
    std::size_t timerCount = _timers.size();  // timers added during the frame start with the next
    for (std::size_t i = 0; i < timerCount; ++i) {
        // Each Timer has its own allocation, so this pointer survives a callback that schedules a
        // timer and makes the vector reallocate.
        Timer* timer = _timers[i].get();
        if (!timer->dead && !timer->paused) {
            tickTimer(*timer, dt);
        }
    }
    // Must be cleared before the purge, which returns at once while it is set.
    _updating = false;
    purgeDead();
    if (!_pendingUpdates.empty()) {
        for (UpdateEntry& entry : _pendingUpdates) {
            // An update scheduled and then unscheduled within the same frame is dropped here
            // without ever running.
            if (!entry.dead) {
                insertUpdate(std::move(entry));
            }
        }
        _pendingUpdates.clear();
    }
}

void Scheduler::tickTimer(Timer& timer, float dt) {
    timer.elapsed += dt;
    timer.sinceLastCall += dt;
    // Without a delay the first call also waits one full interval: interval 2 and delay 0 fire
    // first after 2 seconds.
    float due = timer.waitingForDelay ? timer.delay : timer.interval;
    if (timer.elapsed < due) {
        return;
    }
    // The overshoot counts toward the next call, so late frames do not slow the average rate: with
    // interval 0.5 and elapsed 0.6, 0.1 carries over. With elapsed 1.2 the remaining 0.7 exceeds
    // an interval and becomes 0. An interval of 0 always ends at 0 and fires every frame.
    timer.elapsed -= due;
    if (timer.elapsed >= timer.interval) {
        timer.elapsed = 0.0f;  // more than one period behind: drop the missed periods
    }
    timer.waitingForDelay = false;
    // Kept apart from elapsed, which carries overshoot, so the callback gets the real time since
    // its last call.
    float sinceLast = timer.sinceLastCall;
    timer.sinceLastCall = 0.0f;
    ++timer.timesExecuted;
    // The count already includes this call: with repeat 2, calls one and two pass and the third is
    // the last.
    bool last = timer.repeat != CC_REPEAT_FOREVER && timer.timesExecuted > timer.repeat;
    if (last) {
        // Marked before the call, so that the callback may schedule the same key again.
        timer.dead = true;
        _hasDead = true;
    }
    if (timer.selector) {
        // Selector timers are created only from a Ref pointer, so casting the stored address back
        // to Ref is valid.
        Ref* target = static_cast<Ref*>(const_cast<void*>(timer.target));
        (target->*timer.selector)(sinceLast);
    } else {
        timer.callback(sinceLast);  // timers are erased only after the frame's loop
    }
}

void Scheduler::purgeDead() {
    if (!_hasDead || _updating) {
        return;
    }
    // One flag covers both lists, so both are swept before the next mark can be missed.
    _hasDead = false;
    _updates.erase(
        std::remove_if(_updates.begin(), _updates.end(), [](const UpdateEntry& e) { return e.dead; }),
        _updates.end());
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(),
                                 [](const std::unique_ptr<Timer>& t) { return t->dead; }),
                  _timers.end());
}

void Scheduler::insertUpdate(UpdateEntry entry) {
    // Finds the first entry with a greater priority, so equal priorities keep insertion order:
    // adding 0 to 0, 0, 5 puts it third.
    auto it = std::upper_bound(_updates.begin(), _updates.end(), entry.priority,
                               [](int priority, const UpdateEntry& e) { return priority < e.priority; });
    _updates.insert(it, std::move(entry));
}

void Scheduler::schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority,
                                 bool paused) {
    // A target has at most one live per-frame update, so the old one is retired first, whether
    // active or pending.
    unscheduleUpdate(target);
    UpdateEntry entry{target, callback, priority, paused, false};
    if (_updating) {
        _pendingUpdates.push_back(std::move(entry));
    } else {
        purgeDead();
        insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    for (UpdateEntry& entry : _updates) {
        if (entry.target == target && !entry.dead) {
            entry.dead = true;
            _hasDead = true;
        }
    }
    for (UpdateEntry& entry : _pendingUpdates) {
        if (entry.target == target) {
            // Needs no _hasDead, because update skips dead pending entries and then clears the
            // whole list.
            entry.dead = true;
        }
    }
    purgeDead();
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const SEL_SCHEDULE selector,
                                       const void* target) const {
    for (const auto& timer : _timers) {
        if (timer->dead || timer->target != target) {
            continue;
        }
        // A selector timer matches by selector alone; a key matches only callback timers, so an
        // empty key never finds a selector timer.
        if (selector ? timer->selector == selector : (!timer->selector && timer->key == key)) {
            return timer.get();
        }
    }
    return nullptr;
}

void Scheduler::addTimer(std::unique_ptr<Timer> timer) {
    // A timer with the same identity is replaced, not adjusted: the new one starts from zero
    // elapsed time and goes to the end of the firing order.
    Timer* existing = findTimer(timer->key, timer->selector, timer->target);
    if (existing) {
        existing->dead = true;
        _hasDead = true;
    }
    purgeDead();
    _timers.push_back(std::move(timer));
}

void Scheduler::schedule(const std::function<void(float)>& callback, void* target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
    // Negative intervals and delays are clamped to 0, and only a positive delay makes the timer
    // start in its waiting state.
    auto timer = std::make_unique<Timer>();
    *timer = Timer{target,
                   key,
                   nullptr,
                   callback,
                   std::max(0.0f, interval),
                   std::max(0.0f, delay),
                   repeat,
                   0,
                   0.0f,
                   0.0f,
                   delay > 0.0f,
                   paused,
                   false};
    addTimer(std::move(timer));
}

void Scheduler::schedule(const std::function<void(float)>& callback, void* target, float interval,
                         bool paused, const std::string& key) {
    schedule(callback, target, interval, CC_REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    auto timer = std::make_unique<Timer>();
    *timer = Timer{target,
                   std::string(),
                   selector,
                   nullptr,
                   std::max(0.0f, interval),
                   std::max(0.0f, delay),
                   repeat,
                   0,
                   0.0f,
                   0.0f,
                   delay > 0.0f,
                   paused,
                   false};
    addTimer(std::move(timer));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, CC_REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* timer = findTimer(key, nullptr, target)) {
        timer->dead = true;
        _hasDead = true;
        purgeDead();
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, const Ref* target) {
    if (Timer* timer = findTimer(std::string(), selector, target)) {
        timer->dead = true;
        _hasDead = true;
        purgeDead();
    }
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    // Timers are only marked here; the purge at the end of unscheduleUpdate erases them together
    // with the per-frame entry, or leaves them to the end of a running frame.
    for (auto& timer : _timers) {
        if (timer->target == target && !timer->dead) {
            timer->dead = true;
            _hasDead = true;
        }
    }
    unscheduleUpdate(const_cast<void*>(target));
}

void Scheduler::unscheduleAll() {
    for (auto& timer : _timers) {
        timer->dead = true;
    }
    for (UpdateEntry& entry : _updates) {
        entry.dead = true;
    }
    // Pending entries are marked too, or they would be merged in when the current frame ends.
    for (UpdateEntry& entry : _pendingUpdates) {
        entry.dead = true;
    }
    _hasDead = true;
    purgeDead();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    // A paused timer still counts as scheduled; per-frame updates and selector timers are not
    // consulted.
    return findTimer(key, nullptr, target) != nullptr;
}

// Affects only what is scheduled now; anything added later follows its own paused argument. Paused
// timers gain no time, so one paused at 1.5 of 2 seconds fires 0.5 seconds after it resumes.
void Scheduler::pauseTarget(const void* target) {
    for (UpdateEntry& entry : _updates) {
        if (entry.target == target) {
            entry.paused = true;
        }
    }
    for (UpdateEntry& entry : _pendingUpdates) {
        if (entry.target == target) {
            entry.paused = true;
        }
    }
    for (auto& timer : _timers) {
        if (timer->target == target) {
            timer->paused = true;
        }
    }
}

// Pauses do not nest: one resume undoes any number of them, as well as a paused argument given
// when scheduling.
void Scheduler::resumeTarget(const void* target) {
    for (UpdateEntry& entry : _updates) {
        if (entry.target == target) {
            entry.paused = false;
        }
    }
    for (UpdateEntry& entry : _pendingUpdates) {
        if (entry.target == target) {
            entry.paused = false;
        }
    }
    for (auto& timer : _timers) {
        if (timer->target == target) {
            timer->paused = false;
        }
    }
}

}  // namespace cocos2d
