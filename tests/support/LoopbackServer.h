// Test helper: a TCP peer on 127.0.0.1 whose behaviour a test chooses. Bound at
// construction but not listening, so connects are refused until listen().
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavik_test {

class LoopbackServer {
  public:
    enum class Mode {
        Read,          // accept each connection and read it to its end
        AcceptNoRead,  // accept and hold connections open without reading
        NeverAccept,   // listen with the smallest backlog and never accept: once the
                       // backlog is full, new connects hang (a black hole)
    };

    LoopbackServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("bind failed");
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }

    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        closeListener();
        for (int fd : held_)
            ::close(fd);
    }

    uint16_t port() const { return port_; }

    // Starts accepting. With acceptLimit > 0 the listener closes after that many
    // connections, so later connects are refused.
    void listen(Mode mode, int acceptLimit = 0) {
        mode_ = mode;
        acceptLimit_ = acceptLimit;
        if (::listen(fd_, mode == Mode::NeverAccept ? 0 : 16) != 0)
            throw std::runtime_error("listen failed");
        if (mode != Mode::NeverAccept)
            thread_ = std::thread([this] { run(); });
    }

    // For NeverAccept: takes one connection waiting in the backlog and reads it
    // to its end; empty when none comes within the time-out.
    std::vector<uint8_t> acceptOne(std::chrono::milliseconds timeout) {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0)
            return {};
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return {};
        ++accepted_;
        readToEnd(client);
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_.back();
    }

    // Everything received, one entry per connection that has ended.
    std::vector<std::vector<uint8_t>> payloads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }
    int acceptedCount() const { return accepted_.load(); }

    // Waits until at least n connections have been read to their end.
    bool waitForPayloads(std::size_t n, std::chrono::milliseconds timeout) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return payloads_.size() >= n; });
    }

  private:
    void run() {
        while (!stop_) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int count = ++accepted_;
            if (acceptLimit_ > 0 && count >= acceptLimit_)
                closeListener();
            if (mode_ == Mode::AcceptNoRead)
                held_.push_back(client);
            else
                readToEnd(client);
            if (fd_ < 0)
                break;
        }
    }

    void readToEnd(int client) {
        std::vector<uint8_t> payload;
        uint8_t buffer[4096];
        while (!stop_) {
            pollfd entry{client, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            payload.insert(payload.end(), buffer, buffer + n);
        }
        ::close(client);
        std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(std::move(payload));
        changed_.notify_all();
    }

    void closeListener() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    Mode mode_ = Mode::Read;
    int acceptLimit_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> held_;  // accept thread only, then the destructor
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::vector<uint8_t>> payloads_;
};

}  // namespace tavik_test
