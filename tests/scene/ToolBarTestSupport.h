// Fixtures of the tool-bar and play-back-bar tests (their scene is the shared
// RecordingServicesScene): a clock the test steps, and AppState as the analyser finds
// it at start-up.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/Director.h"
#include "core/AppState.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"

namespace toolbar_test {

// The wall clock the bars read (press lengths), stepped by the test.
inline std::atomic<int64_t> g_nowMs{1700000000000};
inline int64_t steppedClock() {
    return g_nowMs.load();
}

// The play-back window of a live analyser, all at `now`, following the newest data.
inline void resetAnalyser(AppState& state, int64_t now) {
    state.deviceClass = 3;
    state.commonSettings.spectrumMode = 1;
    state.spectrumSettings.displayMode = 0;
    state.runState = 0;
    state.accessoryConnected = false;
    state.replayActive = false;
    state.trimGuideEnabled = false;
    state.playbackPaused = 0;
    state.powerTriggered = false;
    state.hardwareInfo = HardwareInfo();
    state.historyStartMs = now;
    state.historyEndMs = now;
    state.playPositionMs = now;
    state.markerFromMs = now;
    state.markerToMs = now;
    state.viewSpanMs = 300000;
    for (auto& pinned : state.timeMarkersPinned) {
        pinned = true;
    }
}

// The program's own search paths, where the bars' images are found.
inline void useProgramSearchPaths() {
    cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
}

// Whether a button's normal image is the texture of a file.
inline bool showsImage(cocos2d::ui::Button* button, const char* file) {
    if (button == nullptr || button->getRendererNormal() == nullptr) {
        return false;
    }
    cocos2d::Texture2D* texture = cocos2d::Director::getInstance()->getTextureCache()->addImage(file);
    return texture != nullptr && button->getRendererNormal()->getTexture() == texture;
}

}  // namespace toolbar_test
