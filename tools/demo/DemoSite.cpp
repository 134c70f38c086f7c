#include "demo/DemoSite.h"

namespace {

// The second-generation dual-band model is the default demo: its site keeps the seeds and
// levels as the networks and scenes write them. None of the sites starts its recording
// within the quiet stretch of the story, so that every model opens on a band in use.
const DemoSite kSites[] = {
    {11, 90, 60, 4},   // the first model: a house in North America
    {23, 200, 50, 5},  // the Pro: a flat in Europe
    {37, 140, 50, 5},  // the first dual-band model: a house in Europe
    {0, 0, 60, 0},     // the 900 MHz model: no 2.4 or 5 GHz recording
    {0, 0, 60, 0},     // the 433 MHz model: no 2.4 or 5 GHz recording
    {0, 0, 60, 0},     // the second-generation dual-band model: the default demo
};

}  // namespace

const DemoSite& demoSite(uint8_t model) {
    return model < sizeof(kSites) / sizeof(kSites[0]) ? kSites[model] : kSites[3];
}
