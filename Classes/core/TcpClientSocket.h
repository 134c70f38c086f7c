#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct addrinfo;

// A small TCP client for one short exchange at a time: connect, write, close.
// Connect and write are bounded by time-outs and give up early when the cancel
// flag (if one is set) becomes true, so that a peer that never answers cannot
// hold the calling thread. Writing to a peer that has gone never raises
// SIGPIPE. Not shared between threads.
class TcpClientSocket {
  public:
    static constexpr int kDefaultTimeoutMs = 5000;

    // A host-name lookup with getaddrinfo's contract: 0 and a list in *result (released with
    // freeaddrinfo), or an EAI_ code. It may block for as long as it likes.
    using Resolver = std::function<int(const std::string& host, addrinfo** result)>;
    // getaddrinfo for any family, stream sockets and TCP, with the platform's default flags.
    static int systemResolver(const std::string& host, addrinfo** result);

    TcpClientSocket() = default;
    ~TcpClientSocket();
    TcpClientSocket(const TcpClientSocket&) = delete;
    TcpClientSocket& operator=(const TcpClientSocket&) = delete;

    // Closes any open connection, resolves host (any family) and connects to the
    // first address that accepts, in the resolver's order. Only IPv4 and IPv6
    // addresses are tried. The lookup runs on a detached helper thread, since
    // getaddrinfo cannot be timed out: a lookup that has not answered within the
    // connect time-out, or by a cancel, is abandoned (its thread ends on its own
    // and throws its answer away) and connect answers false.
    bool connect(const std::string& host, uint16_t port);
    // The same over an already resolved list (the resolver's, or one made by hand).
    bool connectToAddresses(const addrinfo* addresses, uint16_t port);

    // The length on success; 0 for a null pointer or a length of 0; -1 when not
    // connected, on a write error, a time-out or a cancel.
    int writeAll(const void* bytes, std::size_t length);

    void close();
    bool isConnected() const { return connected_; }

    // Each connection attempt and each whole write may take this long.
    void setTimeouts(int connectMs, int writeMs);
    // Checked every few milliseconds while waiting; null for none.
    void setCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    // The lookup connect uses (systemResolver unless replaced; an empty one restores it).
    void setResolver(Resolver resolver);

  private:
    bool connectOne(const addrinfo& address, uint16_t port);
    // The resolver's list for host, or null when it failed, timed out or was cancelled.
    addrinfo* resolve(const std::string& host) const;
    // Waits for the descriptor to become ready for events until the deadline
    // (steady-clock milliseconds); false on time-out or cancel.
    bool waitFor(short events, int64_t deadlineMs) const;
    bool cancelled() const { return cancel_ != nullptr && cancel_->load(); }

    bool connected_ = false;
    int fd_ = -1;
    int connectTimeoutMs_ = kDefaultTimeoutMs;
    int writeTimeoutMs_ = kDefaultTimeoutMs;
    const std::atomic<bool>* cancel_ = nullptr;
    Resolver resolver_ = &TcpClientSocket::systemResolver;
};
