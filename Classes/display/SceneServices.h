#pragma once

namespace cocos2d {
class Node;
}

class AccessoryCommunicationDelegate;
class ScalingPopoverLayer;

// What the plot layers, the Wi-Fi views and the menu panels may ask of the main
// scene. The scene implements it; the views are handed it (or find the running
// scene), so that nothing below the scene includes the scene, and a test hands a
// recording implementation instead.
//
// Threads: requestHistoryReload may be called from any thread; everything else
// on the main thread only.
class SceneServices {
  public:
    virtual ~SceneServices() = default;

    // The history loader rebuilds the display histories on the worker's next pass.
    virtual void requestHistoryReload() = 0;
    // The device session that acquisition restarts go to; null while there is none.
    virtual AccessoryCommunicationDelegate* deviceSession() = 0;

    // The scene's scaling popover that a plot's scaling gesture shows; null while
    // there is none. Asked for when a gesture needs it, since the scene may make
    // it after the plots.
    virtual ScalingPopoverLayer* scalingPopover() { return nullptr; }

    // Pauses the accessory link (the accessory is let go; a replay keeps it paused) or lets it
    // connect again. Nothing where there is no link.
    virtual void setLinkPaused(bool /*paused*/) {}

    // The access-point table and the channel-utilisation table; at most one shows.
    virtual bool isSSIDTableShown() const = 0;
    virtual void showSSIDTable() = 0;
    virtual void hideSSIDTable() = 0;
    virtual bool isUtilizationTableShown() const = 0;
    virtual void showUtilizationTable() = 0;
    virtual void hideUtilizationTable() = 0;
    // Re-sorts (when asked) and redraws a shown table; nothing when it is not shown.
    virtual void refreshSSIDTable(bool resort) = 0;
    virtual void refreshUtilizationTable(bool resort) = 0;

    // True while something over the plots takes the keyboard: an open menu panel, an
    // alert or a popover that waits for the user. Plot layers leave keys alone then.
    virtual bool isKeyboardClaimed() const { return false; }

    // The site-evaluation report: screenshot, figures, then the preview.
    virtual void performSiteEvaluationSequence() = 0;
    // Forgets the open preview when it is `preview`, and deletes its temporary screenshot.
    virtual void closeSiteEvaluationPreview(cocos2d::Node* preview) = 0;

  protected:
    SceneServices() = default;
    SceneServices(const SceneServices&) = default;
    SceneServices& operator=(const SceneServices&) = default;
};
