#pragma once

#include <cstdint>

#include "base/RefPtr.h"

class MenuLayer;

// The menus the tool bar opens by type through MenuController::toggleMenu. 6 names no menu;
// None is the controller's "nothing opened by type".
enum class MenuType : int32_t {
    SpectrumMenu = 0,
    PowerMenu = 1,
    SpectrumCursors = 2,
    SpectrumMeasureMenu = 3,
    PowerMeasureMenu = 4,
    SpectrumColorMenu = 5,
    TriggerMenu = 7,
    DemoMenu = 8,
    SettingsMenu = 9,
    HistoryMenu = 10,
    None = 11,
};

// The table of panel creators by menu type. The menu panels live above the scene, so the
// scene cannot name their classes: the menus' registration function fills the table at
// start-up, and the controller builds whatever a type has. A type without a creator builds
// nothing.
//
// A creator makes a ready panel: initialised and autoreleased, or null. Main thread only.
class MenuFactory {
  public:
    using Creator = MenuLayer* (*)();

    // Replaces the creator of a type; null removes it. Types outside 0..10 and 6 are ignored.
    static void registerCreator(MenuType type, Creator creator);
    // Null for a type without a creator.
    static Creator creatorFor(MenuType type);
    // Empties the table (tests).
    static void clear();

    // The creator of a panel class: a new panel, initialised and autoreleased, or null when
    // memory runs out or its init fails.
    template <typename Panel>
    static MenuLayer* create() {
        return cocos2d::create<Panel>();
    }
};
