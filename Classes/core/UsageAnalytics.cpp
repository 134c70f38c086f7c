#include "core/UsageAnalytics.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "core/AppState.h"
#include "core/SpinLockGuard.h"
#include "platform/UserDefault.h"

namespace {

// Elapsed time as an unsigned difference: a clock that stepped backwards
// counts as a long time elapsed rather than none.
uint64_t elapsedMs(int64_t now, int64_t since) {
    return static_cast<uint64_t>(now) - static_cast<uint64_t>(since);
}

}  // namespace

UsageAnalytics* UsageAnalytics::getInstance() {
    static UsageAnalytics instance;
    return &instance;
}

UsageAnalytics::UsageAnalytics() : clock_(&AppState::currentTimeMs) {
    socket_.setCancelFlag(&stopRequested_);
}

UsageAnalytics::~UsageAnalytics() {
    stop();
    socket_.close();
}

void UsageAnalytics::setTimeouts(int connectMs, int writeMs) {
    connectTimeoutMs_ = connectMs;
    writeTimeoutMs_ = writeMs;
}

void UsageAnalytics::setResolver(TcpClientSocket::Resolver resolver) {
    std::lock_guard<std::mutex> lifecycle(lifecycleLock_);
    if (!running_ && !thread_.joinable())
        socket_.setResolver(std::move(resolver));
}

void UsageAnalytics::setClock(std::function<int64_t()> clock) {
    std::lock_guard<std::mutex> lifecycle(lifecycleLock_);
    if (!running_ && !thread_.joinable())
        clock_ = clock ? std::move(clock) : std::function<int64_t()>(&AppState::currentTimeMs);
}

std::size_t UsageAnalytics::queuedPacketCount() const {
    SpinLockGuard lock(queueLock_);
    return queue_.size();
}

void UsageAnalytics::start(bool sendNow) {
    std::lock_guard<std::mutex> lifecycle(lifecycleLock_);
    if (running_ || thread_.joinable())
        return;
    AppState* state = AppState::getInstance();
    {
        SpinLockGuard lock(queueLock_);
        queue_.clear();
        std::deque<UsagePacket> stored;
        state->loadPendingUsagePackets(stored);
        for (const UsagePacket& packet : stored)
            appendLocked(packet);
        // Stored and queued at once, a packet could be sent twice.
        state->savePendingUsagePackets(std::deque<UsagePacket>());
    }
    state->clearUsageCounters();
    const int64_t now = clock_();
    lastAccumulationMs_ = now;
    lastSendMs_ = now;
    forceSend_ = sendNow;

    stopRequested_ = false;
    running_ = true;
    try {
        thread_ = std::thread(&UsageAnalytics::senderThread, this);
    } catch (const std::system_error&) {
        running_ = false;  // no thread, no reporting; nothing to tell the user
    }
}

void UsageAnalytics::stop() {
    std::lock_guard<std::mutex> lifecycle(lifecycleLock_);
    if (!thread_.joinable())
        return;
    stopRequested_ = true;
    thread_.join();
    SpinLockGuard lock(queueLock_);
    AppState::getInstance()->savePendingUsagePackets(packetsLocked());
    queue_.clear();
}

void UsageAnalytics::queueFinalPacket() {
    if (!running_)
        return;
    UsagePacket packet;
    buildUsagePacket(&packet);  // before any lock of ours: the build takes an AppState lock
    // Under the lifecycle lock a concurrent stop cannot store the queue between
    // the check and the append, which would strand the packet in memory.
    std::lock_guard<std::mutex> lifecycle(lifecycleLock_);
    if (!running_)
        return;
    SpinLockGuard lock(queueLock_);
    appendLocked(packet);
}

void UsageAnalytics::appendLocked(const UsagePacket& packet) {
    queue_.push_back(QueuedPacket{nextId_++, packet});
    while (queue_.size() > kMaxQueuedPackets)
        queue_.pop_front();
}

std::deque<UsagePacket> UsageAnalytics::packetsLocked() const {
    std::deque<UsagePacket> packets;
    for (const QueuedPacket& queued : queue_)
        packets.push_back(queued.packet);
    return packets;
}

void UsageAnalytics::senderThread() {
    while (!stopRequested_) {
        runPass(clock_());
        ++passes_;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    running_ = false;
}

void UsageAnalytics::runPass(int64_t now) {
    if (!AppState::getInstance()->accessoryConnected)
        return;  // the force flag waits for a connected pass
    bool send;
    if (forceSend_) {
        accumulateUsage();
        lastAccumulationMs_ = now;
        send = true;
    } else if (elapsedMs(now, lastAccumulationMs_) >= accumulationIntervalMs_) {
        accumulateUsage();
        lastAccumulationMs_ = now;
        send = elapsedMs(now, lastSendMs_) >= sendIntervalMs_;
    } else {
        send = elapsedMs(now, lastSendMs_) >= sendIntervalMs_;
    }
    if (send) {
        sendPacket();
        lastSendMs_ = now;  // also after a failed delivery: the next try is an interval away
    }
    forceSend_ = false;
}

void UsageAnalytics::sendPacket() {
    // Built before the queue lock is taken: the build takes an AppState lock.
    UsagePacket packet;
    buildUsagePacket(&packet);
    AppState::getInstance()->clearUsageCounters();
    {
        SpinLockGuard lock(queueLock_);
        appendLocked(packet);
    }
    deliverQueue();
}

void UsageAnalytics::deliverQueue() {
    const std::string host = cocos2d::UserDefault::getInstance()->getStringForKey(kServerHostKey);
    if (host.empty())
        return;
    socket_.setTimeouts(connectTimeoutMs_, writeTimeoutMs_);
    while (!stopRequested_) {
        QueuedPacket head;
        {
            SpinLockGuard lock(queueLock_);
            if (queue_.empty())
                return;
            head = queue_.front();
        }
        const std::size_t length = std::min<std::size_t>(head.packet.usedLength(), UsagePacket::kSize);
        if (length != 0) {
            if (!socket_.connect(host, port_))
                return;
            const int written = socket_.writeAll(head.packet.bytes.data(), length);
            socket_.close();
            if (written != static_cast<int>(length))
                return;
        }
        SpinLockGuard lock(queueLock_);
        // Normally still the head; the bound may have dropped it meanwhile.
        auto it = std::find_if(queue_.begin(), queue_.end(),
                               [&](const QueuedPacket& queued) { return queued.id == head.id; });
        if (it != queue_.end())
            queue_.erase(it);
    }
}
