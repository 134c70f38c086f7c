#pragma once

#include <cstdint>

namespace cocos2d {
class Node;
}

// The Wi-Fi views the scene builds: the access-point overlay of a plot and the two
// access-point tables (the report preview has its own maker, SiteEvaluationView). They
// live above the scene, so the scene cannot name their classes: the Wi-Fi folder's
// registration function fills this table at start-up, and the scene builds whatever a
// kind has. A kind without a creator builds nothing.
//
// A creator returns a new, initialised and autoreleased view, or null when it cannot be
// made. `band` (0 2.4 GHz, 1 5 GHz) tells a view that shows one band which one; views
// that show both ignore it. Main thread only.
class WifiViewFactory {
  public:
    enum class Kind : int32_t {
        AccessPointOverlay = 0,  // SSIDLayer
        AccessPointTable = 1,    // SSIDTableLayer
        UtilizationTable = 2,    // SSIDUtilizationTableLayer
    };
    using Creator = cocos2d::Node* (*)(int32_t band);

    // Replaces the creator of a kind; null removes it. Unknown kinds are ignored.
    static void registerCreator(Kind kind, Creator creator);
    // Null for a kind without a creator.
    static Creator creatorFor(Kind kind);
    // The new view of a kind, or null (no creator, or it could not be made).
    static cocos2d::Node* create(Kind kind, int32_t band = 0);
    // Empties the table (tests).
    static void clear();
};
