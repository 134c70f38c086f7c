// A main-scene host for tests: records what the scene asked of the application,
// in order, and hands out the device session a test gives it (none by default).
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "scene/SceneHost.h"

namespace tavik_test {

class RecordingSceneHost : public SceneHost {
  public:
    explicit RecordingSceneHost(AccessoryCommunicationDelegate* session = nullptr) : session_(session) {}

    void pauseLink() override { record("pause link"); }
    void resumeLink() override { record("resume link"); }
    void stopWorkerThread() override { record("stop worker thread"); }
    void stopSessionThread() override { record("stop session thread"); }
    AccessoryCommunicationDelegate* deviceSession() override { return session_; }

    // Any thread: a test's own events go in the same record.
    void record(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(what);
    }
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    bool called(const std::string& what) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::find(calls_.begin(), calls_.end(), what) != calls_.end();
    }

  private:
    AccessoryCommunicationDelegate* session_;
    mutable std::mutex mutex_;  // guards calls_
    std::vector<std::string> calls_;
};

}  // namespace tavik_test
