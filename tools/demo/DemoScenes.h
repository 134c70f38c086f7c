#pragma once

#include <memory>

#include "demo/BandScene.h"
#include "demo/DemoSite.h"

// The bands the demo recordings show, one scene per recording. `signal` is the demo
// signal of the 2.4 and 5 GHz recordings (0 none, 1 Wi-Fi, 2 DECT-style cordless phones,
// 3 DSSS); `region` the sub-GHz region (0 US 900 to 5 Singapore, 6 315 MHz, 7 433 MHz).
// Every scene loops every `period` seconds, written for a loop of half an hour: who uses
// what, and when, is drawn at random over it, so that no stretch repeats another. The 2.4
// and 5 GHz stories hold a quiet stretch from about 12 minutes 20 s in, in which the
// networks fall silent one by one for a minute or more: the access points send their
// beacons, probe requests, ARP and mDNS keep a few short frames on the primary channels,
// Bluetooth tags advertise, and nothing else is on the air.
std::unique_ptr<BandScene> scene2p4GHz(int signal, const DemoSite& site, double period);
std::unique_ptr<BandScene> scene5GHz(int signal, const DemoSite& site, double period);
std::unique_ptr<BandScene> sceneSubGHz(int region, double period);

// The span each sub-GHz region shows, in MHz.
struct RegionSpan {
    double lowMHz;
    double highMHz;
};
RegionSpan subGHzRegionSpan(int region);
