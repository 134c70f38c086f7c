#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/TcpClientSocket.h"
#include "core/UsagePacket.h"

// The usage reporter. While an accessory is connected its sender thread counts
// usage into AppState::usageCounters once per accumulation interval, builds a
// UsagePacket once per send interval (and at once after start(true)), and
// delivers the queued packets oldest first over TCP, one connection each, to
// the host named by the settings-store key "analyticsServerHost" on port 13335.
// Delivery stops at the first packet that fails; it and everything behind it
// stay queued. An empty host (the default) turns delivery off: packets are
// still built and queued. The queue holds at most kMaxQueuedPackets, dropping
// the oldest, and lives in the settings store while the reporter is stopped.
//
// Nobody waits on the sender for long: lookups, connects and writes have
// bounded time-outs (a lookup that does not answer is abandoned on a thread of
// its own) and give up as soon as a stop is requested, and the queue lock is
// never held across name resolution, a connect or a write.
class UsageAnalytics {
  public:
    static constexpr uint16_t kServerPort = 13335;
    static constexpr const char* kServerHostKey = "analyticsServerHost";
    static constexpr std::size_t kMaxQueuedPackets = 1000;
    static constexpr uint32_t kDefaultAccumulationIntervalMs = 60000;
    static constexpr uint32_t kDefaultSendIntervalMs = 3600000;

    // The process-wide reporter; stopped (its queue stored) at process exit.
    static UsageAnalytics* getInstance();

    UsageAnalytics();
    ~UsageAnalytics();
    UsageAnalytics(const UsageAnalytics&) = delete;
    UsageAnalytics& operator=(const UsageAnalytics&) = delete;

    // Moves the stored queue into memory, clears the counters and starts the
    // sender thread; sendNow makes the first pass with an accessory connected
    // build and send a packet. Nothing happens while running.
    void start(bool sendNow);
    // Ends the sender thread (a delivery under way is abandoned, its packet
    // stays queued) and stores the queue. Nothing happens while stopped.
    void stop();
    // While running, queues a packet of the current counters (not cleared).
    void queueFinalPacket();
    bool isRunning() const { return running_.load(); }

    // One usage pass over AppState (normally once a minute).
    static void accumulateUsage();
    // Fills destination as a type-7 packet from AppState and the platform;
    // returns 616, or -1 for a null destination.
    static int buildUsagePacket(UsagePacket* destination);

    uint32_t accumulationInterval() const { return accumulationIntervalMs_.load(); }
    void setAccumulationInterval(uint32_t ms) { accumulationIntervalMs_ = ms; }
    uint32_t sendInterval() const { return sendIntervalMs_.load(); }
    void setSendInterval(uint32_t ms) { sendIntervalMs_ = ms; }

    // Seams for tests and diagnostics.
    void setServerPort(uint16_t port) { port_ = port; }
    // connectMs also bounds each host-name lookup.
    void setTimeouts(int connectMs, int writeMs);
    // The host-name lookup of deliveries; set it while stopped.
    void setResolver(TcpClientSocket::Resolver resolver);
    // The pass clock, AppState::currentTimeMs unless replaced; set it while stopped.
    void setClock(std::function<int64_t()> clock);
    std::size_t queuedPacketCount() const;
    // Passes the sender thread has completed since construction.
    uint64_t completedPasses() const { return passes_.load(); }

  private:
    struct QueuedPacket {
        uint64_t id = 0;  // tells a record apart from one that took its place
        UsagePacket packet;
    };

    void senderThread();
    void runPass(int64_t now);
    void sendPacket();
    void appendLocked(const UsagePacket& packet);  // queue lock held
    void deliverQueue();
    std::deque<UsagePacket> packetsLocked() const;  // queue lock held

    std::deque<QueuedPacket> queue_;
    mutable std::mutex queueLock_;  // taken by spinning; guards queue_ and nextId_
    uint64_t nextId_ = 1;

    // Sender-thread state; start() sets it before the thread exists.
    bool forceSend_ = false;
    int64_t lastAccumulationMs_ = 0;
    int64_t lastSendMs_ = 0;
    TcpClientSocket socket_;
    std::function<int64_t()> clock_;

    std::atomic<uint32_t> accumulationIntervalMs_{kDefaultAccumulationIntervalMs};
    std::atomic<uint32_t> sendIntervalMs_{kDefaultSendIntervalMs};
    std::atomic<uint16_t> port_{kServerPort};
    std::atomic<int> connectTimeoutMs_{TcpClientSocket::kDefaultTimeoutMs};
    std::atomic<int> writeTimeoutMs_{TcpClientSocket::kDefaultTimeoutMs};
    std::atomic<uint64_t> passes_{0};

    std::mutex lifecycleLock_;  // serialises start, stop and destruction
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
};
