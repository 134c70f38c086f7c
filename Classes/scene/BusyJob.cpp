/*
 * Runs one job at a time on a thread of its own and brings its results back to the main thread as
 * queued steps. start launches the thread and hooks up a per-frame poll and an Escape listener;
 * the work pushes steps into the shared JobState under its mutex, and poll takes them out and runs
 * them. Once the thread reports workDone, poll joins it, clears the running state and removes both
 * hooks before it runs the last steps. finish drives the same poll in a loop, without waiting for
 * frames.
 */
#include "scene/BusyJob.h"

#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"

namespace {

constexpr const char* kPollKey = "BusyJob.poll";

struct JobState {
    std::mutex mutex;                 // guards steps, and cancel against cancel() off the main thread
    std::deque<BusyJob::Step> steps;  // posted, not yet run
    std::thread thread;               // main thread only
    std::atomic<bool> running{false};
    std::atomic<bool> workDone{false};
    std::shared_ptr<std::atomic<bool>> cancel;  // the running job's, under mutex
    bool closing = false;  // main thread: cancelAndFinish is under way, no new job may start
};

JobState& job() {
    static JobState state;
    return state;
}

// The scheduler's target for the poll: any stable address will do.
int pollTarget;

void schedulePoll() {
    cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler();
    if (scheduler != nullptr && !scheduler->isScheduled(kPollKey, &pollTarget)) {
        scheduler->schedule([](float) { BusyJob::poll(); }, &pollTarget, 0.0f, false, kPollKey);
    }
}

void unschedulePoll() {
    if (cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler()) {
        scheduler->unschedule(kPollKey, &pollTarget);
    }
}

// While a job runs, Escape cancels it, before any panel hears the key (an open menu would close).
cocos2d::RefPtr<cocos2d::EventListenerKeyboard> escapeListener;

void listenForEscape() {
    cocos2d::EventDispatcher* events = cocos2d::Director::getInstance()->getEventDispatcher();
    if (events == nullptr || escapeListener != nullptr) {
        return;
    }
    escapeListener = cocos2d::EventListenerKeyboard::create();
    escapeListener->onKeyPressed = [](cocos2d::EventKeyboard::KeyCode key, cocos2d::Event* event) {
        if (key == cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE && BusyJob::isRunning()) {
            event->stopPropagation();
            BusyJob::cancel();
        }
    };
    // A negative fixed priority is served before the listeners ranked by the scene graph, which
    // count as 0.
    events->addEventListenerWithFixedPriority(escapeListener.get(), -1);
}

void stopListeningForEscape() {
    if (escapeListener == nullptr) {
        return;
    }
    if (cocos2d::EventDispatcher* events = cocos2d::Director::getInstance()->getEventDispatcher()) {
        events->removeEventListener(escapeListener.get());
    }
    escapeListener = nullptr;
}

std::deque<BusyJob::Step> takeSteps() {
    JobState& state = job();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The whole queue is swapped out so that steps run without the mutex: a step that calls cancel
    // or start takes it again and would deadlock.
    return std::exchange(state.steps, {});
}

}  // namespace

bool BusyJob::start(Work work) {
    JobState& state = job();
    if (state.running.load() || state.closing) {
        return false;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.cancel = cancel;
    }
    // Both flags are set before the thread exists; cleared afterwards, the workDone of a very
    // short job could be wiped out and poll would never see it end.
    state.workDone.store(false);
    state.running.store(true);
    state.thread = std::thread([work = std::move(work), cancel = Cancel(cancel)] {
        JobState& s = job();
        work(cancel, [](Step step) {
            JobState& t = job();
            std::lock_guard<std::mutex> lock(t.mutex);
            t.steps.push_back(std::move(step));
        });
        // Comes after the work's last post, so whoever reads true here finds all its steps in the
        // queue.
        s.workDone.store(true);
    });
    schedulePoll();
    listenForEscape();
    return true;
}

bool BusyJob::isRunning() {
    return job().running.load();
}

void BusyJob::cancel() {
    JobState& state = job();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.running.load() && state.cancel) {
        state.cancel->store(true);
    }
}

bool BusyJob::isClosing() {
    return job().closing;
}

void BusyJob::poll() {
    JobState& state = job();
    if (!state.running.load()) {
        unschedulePoll();
        return;
    }
    // The thread is joined before its last steps run, so that a step may start the next job.
    const bool ended = state.workDone.load();
    if (ended && state.thread.joinable()) {
        state.thread.join();
    }
    // Taken after workDone was read: in the other order, a step posted in between would stay
    // queued although the job is already let go.
    std::deque<Step> steps = takeSteps();
    if (ended) {
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.cancel.reset();
        }
        state.running.store(false);
        unschedulePoll();
        stopListeningForEscape();
    }
    for (Step& step : steps) {
        step();
    }
}

void BusyJob::finish() {
    JobState& state = job();
    // A step run by poll may start another job, which sets running again. If job A's last step
    // starts B, the first round ends A and the second joins B.
    while (state.running.load()) {
        if (state.thread.joinable()) {
            state.thread.join();
        }
        poll();
    }
}

void BusyJob::cancelAndFinish() {
    JobState& state = job();
    // Raised first, so that start refuses a follow-up job and the loop in finish ends with the
    // current one.
    state.closing = true;
    cancel();
    finish();
    state.closing = false;
}
