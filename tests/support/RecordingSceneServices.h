// The main scene as the views and menu panels see it, for tests: it records what they ask
// (history reloads, link pauses, report sequences), keeps the two tables' shown flags (at
// most one shows, as on the scene), and hands out a real device session whose thread is
// stopped before its first pass. The session stays the real one on purpose: its operations
// take its own mutex as in the program, and the acquisition requests a view makes can be read
// back with lastAcquisitionRequest(). Main thread only, like the views that call it.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "display/SceneServices.h"

namespace tavik_test {

class RecordingSceneServices : public SceneServices {
  public:
    enum class Session {
        Idle,  // a session whose thread never runs a pass
        None,  // no session, as before the first one exists
    };

    explicit RecordingSceneServices(Session kind = Session::Idle) {
        if (kind == Session::Idle) {
            session = std::make_unique<AccessoryCommunicationDelegate>([] { return false; });
            session->stopThread();
        }
    }

    void requestHistoryReload() override {
        ++reloads;
        calls.push_back("reload");
    }
    AccessoryCommunicationDelegate* deviceSession() override { return session.get(); }
    ScalingPopoverLayer* scalingPopover() override { return popover; }
    void setLinkPaused(bool paused) override { calls.push_back(paused ? "pause link" : "resume link"); }
    bool isSSIDTableShown() const override { return ssidTableShown; }
    void showSSIDTable() override {
        utilizationTableShown = false;
        ssidTableShown = true;
    }
    void hideSSIDTable() override { ssidTableShown = false; }
    bool isUtilizationTableShown() const override { return utilizationTableShown; }
    void showUtilizationTable() override {
        ssidTableShown = false;
        utilizationTableShown = true;
    }
    void hideUtilizationTable() override { utilizationTableShown = false; }
    void refreshSSIDTable(bool) override {}
    void refreshUtilizationTable(bool) override {}
    bool isKeyboardClaimed() const override { return keyboardClaimed; }
    void performSiteEvaluationSequence() override { ++siteEvaluations; }
    void closeSiteEvaluationPreview(cocos2d::Node*) override {}

    int reloads = 0;
    int siteEvaluations = 0;  // report sequences started
    // "reload", "pause link" and "resume link", in the order asked.
    std::vector<std::string> calls;
    bool ssidTableShown = false;
    bool utilizationTableShown = false;
    bool keyboardClaimed = false;
    ScalingPopoverLayer* popover = nullptr;  // not owned; the test keeps it on the scene
    // Null with Session::None.
    std::unique_ptr<AccessoryCommunicationDelegate> session;
};

// The same services as a running scene, for views that find them on the scene they are on.
class RecordingServicesScene : public cocos2d::Scene, public RecordingSceneServices {
  public:
    static RecordingServicesScene* create() {
        auto* scene = new (std::nothrow) RecordingServicesScene();
        if (scene != nullptr && scene->init()) {
            scene->autorelease();
            return scene;
        }
        delete scene;
        return nullptr;
    }

  private:
    RecordingServicesScene() = default;
};

}  // namespace tavik_test
