// The session record of AccessoryCommunicationDelegate, shared by the session's
// sources: construction and the transport callbacks, packet reception, the
// measurement packets, the live pass and demo playback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryDeviceFilter.h"
#include "accessory/AccessoryProtocol.h"
#include "accessory/DataLogWriter.h"
#include "accessory/DemoPlayer.h"
#include "accessory/MeasurementAssembler.h"
#include "accessory/PacketFramer.h"
#include "accessory/SessionPassEffects.h"
#include "accessory/SessionStateMachine.h"
#include "core/DataLogFile.h"

struct AccessoryCommunicationDelegate::Private {
    explicit Private(AccessoryCommunicationDelegate& session);

    // The session mutex. It guards every member below except the thread fields
    // and the pass counter: the state machine, `protocol`, the framer,
    // the assembler, and the data log (DataLogFile through the writer).
    // The main thread (acquisition operations), the USB I/O thread (transport
    // callbacks, device data) and the session thread (passes, demo data) each
    // hold it while they use any of them.
    //
    // Deadlock rule:
    // - It is taken before any AppState lock (and so before a history database's
    //   lock), never while one is held; the main thread never calls a session
    //   operation while it holds an AppState lock.
    // - It is never held across AccessoryCommunication::write (which may wait for
    //   the I/O thread's chunked write), a sleep, or UsageAnalytics::stop (which
    //   joins the reporter's thread). Commands are built under it, then queued
    //   after it is released.
    // - The write-completed callback takes no lock at all: the transport reports
    //   dropped writes on the thread that clears its queue, which may hold it.
    // - It is not recursive: the demo pass feeds didReceiveData without holding it.
    // Taken by spinning, as every lock of the program (SpinLockGuard).
    std::mutex sessionMutex;

    // The transport and device of the connection; none without a device. The
    // transport keeps the device object alive from the connected to the
    // disconnected callback; the session only asks it for its identity.
    AccessoryCommunication* link = nullptr;
    AccessoryDevice* device = nullptr;
    // The state of the conversation with its flags and timers.
    SessionStateMachine machine;
    // The last acquisition operation asked for (lastAcquisitionRequest).
    std::optional<AccessoryCommunicationDelegate::AcquisitionRequest> lastAcquisitionRequest;
    uint64_t acquisitionRequestCount = 0;

    std::thread thread;
    std::atomic<bool> threadRunning{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<uint64_t> passes{0};

    // Received bytes not yet framed.
    PacketFramer framer;
    // The current model's protocol; replaced only by a device-information packet
    // that the machine waits for (the state machine's deviceIdentified is set only
    // while it exists).
    std::unique_ptr<AccessoryProtocol> protocol;
    // The segments of the trace and sweeps being gathered, the rolling strip's
    // thinning and the last power trigger.
    MeasurementAssembler assembler;
    DataLogWriter dataLog{*DataLogFile::getInstance()};

    AccessoryCommunicationDelegate::SceneRunningPredicate sceneIsRunning;
    // Asks the main scene to rebuild its display histories; empty until the
    // application sets it.
    std::function<void()> historyReloadRequest;
    // Outside the session mutex's guard: the demo pass alone uses it.
    DemoPlayer demo;
    AccessoryDeviceFilter filter;
    std::atomic<int32_t> partnerVendorId{-1};  // -1: none
};
