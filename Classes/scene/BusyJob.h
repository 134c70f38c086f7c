// Long file work of the interface (opening or saving a capture) off the main thread, one piece at a
// time, while the tool bar's busy indicator turns and the window keeps drawing.
//
// The work runs on a thread of its own and touches no interface object: what it finds out it hands
// to post() as steps, which run on the main thread, in order, at the next frame (or in finish()).
// A job is cancelled by cancel() from anywhere (a close request, going live) and by Escape, which
// a job hears before every panel: its flag turns
// true, the work is expected to stop soon and still post its steps, which then see the flag and
// undo rather than report. A close request waits for the job with cancelAndFinish().
#pragma once

#include <atomic>
#include <functional>
#include <memory>

class BusyJob {
  public:
    // The job's cancel flag: the work polls it, and its steps look at it when they run.
    using Cancel = std::shared_ptr<const std::atomic<bool>>;
    using Step = std::function<void()>;
    using Post = std::function<void(Step)>;
    using Work = std::function<void(const Cancel& cancel, const Post& post)>;

    // Main thread. Starts `work` unless a job is running (false then, and nothing runs).
    static bool start(Work work);
    // Any thread. True from start() until the job's thread has ended and its last step has run.
    static bool isRunning();
    // Any thread. Raises the running job's cancel flag; nothing happens without a job.
    static void cancel();
    // Main thread. True while cancelAndFinish runs: a cancelled step then only lets go of what it
    // holds, and changes nothing that the program's exit does not undo anyway.
    static bool isClosing();

    // Main thread: runs the steps posted so far; the scheduler calls it every frame while a job runs.
    static void poll();
    // Main thread: waits for the job's thread to end and runs every step it posted, the steps that
    // they start included. Returns at once without a job.
    static void finish();
    // Main thread: cancel(), then finish(), refusing any job that a step would start meanwhile.
    // What a close request does.
    static void cancelAndFinish();
};
