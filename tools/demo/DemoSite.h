#pragma once

#include <cstdint>

// Where a model's 2.4 and 5 GHz recordings were made. Every model that records those
// bands has a place of its own, so that a user comparing models in the demo sees another
// band each time: other draws of every transmitter's traffic, the story of the loop met
// at another moment, the networks heard louder or fainter from another room, and the
// microwave oven on that country's mains.
struct DemoSite {
    uint64_t salt = 0;         // moves every transmitter's seed; 0 keeps the seeds as written
    double storyStartS = 0;    // the moment of the loop that the recording's first sweep measures
    double mainsHz = 60;       // of the microwave oven: 50 in Europe
    double levelSpreadDb = 0;  // deviation of a network's level here from its level in the list

    uint64_t seed(uint64_t written) const { return written + salt * 1000033ULL; }
};

// The site of a demo model (DemoHardware). The sub-GHz models record no 2.4 or 5 GHz band
// and get the first site, as does an unknown model.
const DemoSite& demoSite(uint8_t model);
