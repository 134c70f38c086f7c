// A simulated USB bus with one accessory on it, for a program started under umockdev's preload
// library: the program's libusb finds the accessory in the simulated sysfs and /dev/bus/usb, and
// its usbdevfs requests (claim, set interface, submit, reap and discard URBs, clear halt) are
// answered here, on the GLib main context of this process, from a `SimulatedAccessory`.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "simulator/SimulatedAccessory.h"

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

class SimulatedUsbBus {
  public:
    // Faults of the bus rather than of the accessory's answers; each is taken by the request it
    // spoils, so setting one spoils one request.
    struct Faults {
        bool stallNextRead = false;  // the next bulk IN transfer ends with the endpoint halted
        bool busyClaim = false;      // claiming the interface fails as when another program holds it
        bool claimsBusy = false;     // every claim fails so, until this is cleared
    };

    explicit SimulatedUsbBus(SimulatedAccessory& accessory);
    ~SimulatedUsbBus();
    SimulatedUsbBus(const SimulatedUsbBus&) = delete;
    SimulatedUsbBus& operator=(const SimulatedUsbBus&) = delete;

    // The testbed's root, for the program's UMOCKDEV_DIR.
    std::string rootDir() const;

    // The accessory taken off the bus (a remove event; requests still pending fail as on a
    // vanished device), and put back as a new device address (an add event).
    void unplug();
    void plugIn();
    bool plugged() const { return plugged_; }
    // Another accessory for the next plug-in, as when the user plugs in a different one; only
    // while none is plugged in.
    void replaceAccessory(SimulatedAccessory& accessory);

    Faults& faults() { return faults_; }

    // The device node without any permission (and back to read and write for everyone): an open
    // is refused as for a user without the udev rule. A program that runs as root must be started
    // without its file-access override for the refusal to reach it.
    void setOpenRefused(bool refused);
    // Claims refused as busy so far.
    int busyClaims() const { return busyClaims_; }
    // How many times the program cleared a halted endpoint.
    int haltsCleared() const { return haltsCleared_; }

    // Called when the accessory left by itself (pulled out in the middle of a packet).
    void noticeUnplugged();

  private:
    struct Urb;
    struct Node;
    struct Wait;

    bool handle(Node& node, UMockdevIoctlClient* client);
    void submit(Node& node, UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void reap(Node& node, UMockdevIoctlClient* client, UMockdevIoctlData* arg, bool wait);
    bool finishReap(Node& node, UMockdevIoctlClient* client, UMockdevIoctlData* arg, bool lastTry);
    void discard(Node& node, UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void fillReads(Node& node);
    void completeControl(Urb& urb);
    void addDevice();
    void removeDevice();
    std::string deviceDescription() const;

    SimulatedAccessory* accessory_;
    UMockdevTestbed* testbed_ = nullptr;
    std::deque<std::unique_ptr<Node>> nodes_;  // one a plug-in; only the last is on the bus
    Faults faults_;
    bool plugged_ = false;
    int deviceAddress_ = 1;
    int haltsCleared_ = 0;
    int busyClaims_ = 0;
    bool openRefused_ = false;
    void applyNodePermission();
};
