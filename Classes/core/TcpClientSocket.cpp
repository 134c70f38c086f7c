/*
 * Connects to a host by name or address list, writes a block of bytes and closes, with each wait
 * bounded by a deadline. connect() resolves the name on a helper thread, then connectToAddresses()
 * tries connectOne() on each address until one succeeds. The socket is non-blocking, so
 * connectOne() and writeAll() wait in waitFor(), which polls in short slices and checks the cancel
 * flag between them. Deadlines use the steady clock, so a change of the wall clock does not move
 * them.
 */
#include "core/TcpClientSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Waits are cut into slices this long so that a cancel is noticed promptly.
constexpr int kWaitSliceMs = 20;

int64_t steadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct AddrinfoDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// One lookup, shared by the connecting thread and the helper thread that runs it; whichever of
// the two lets go last frees it.
struct Lookup {
    // Guards the three fields below; done and abandoned exclude each other, which settles who owns
    // the list.
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;       // the helper has answered
    bool abandoned = false;  // the connecting thread stopped waiting
    addrinfo* result = nullptr;
};

}  // namespace

TcpClientSocket::~TcpClientSocket() {
    close();
}

void TcpClientSocket::setTimeouts(int connectMs, int writeMs) {
    // Zero or a negative value selects the default, so a wait can't be made endless.
    connectTimeoutMs_ = connectMs > 0 ? connectMs : kDefaultTimeoutMs;
    writeTimeoutMs_ = writeMs > 0 ? writeMs : kDefaultTimeoutMs;
}

int TcpClientSocket::systemResolver(const std::string& host, addrinfo** result) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_V4MAPPED | AI_ADDRCONFIG;  // the resolver's defaults
    return getaddrinfo(host.c_str(), nullptr, &hints, result);
}

void TcpClientSocket::setResolver(Resolver resolver) {
    resolver_ = resolver ? std::move(resolver) : Resolver(&TcpClientSocket::systemResolver);
}

// On success the caller owns the list and must free it, as connect() does through its unique_ptr.
// Lookup has no destructor that would do so.
addrinfo* TcpClientSocket::resolve(const std::string& host) const {
    auto lookup = std::make_shared<Lookup>();
    try {
        // Host and resolver are copied into the thread, because it may still be running after this
        // call has returned and the socket object is gone.
        std::thread([lookup, host, resolver = resolver_] {
            addrinfo* result = nullptr;
            if (resolver(host, &result) != 0)
                result = nullptr;
            // Taken only after the resolver has returned; holding it during the lookup would keep
            // the waiting thread from noticing its time-out. Under it, the helper either finds the
            // lookup abandoned and frees the list, or hands the list over.
            std::lock_guard<std::mutex> lock(lookup->mutex);
            if (lookup->abandoned) {
                if (result != nullptr)
                    freeaddrinfo(result);
                return;
            }
            lookup->result = result;
            lookup->done = true;
            lookup->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;  // no thread for the lookup: as if the name did not resolve
    }
    const int64_t deadline = steadyNowMs() + connectTimeoutMs_;
    std::unique_lock<std::mutex> lock(lookup->mutex);
    // Testing done in a loop covers spurious wake-ups as well as the end of each slice.
    while (!lookup->done) {
        const int64_t left = deadline - steadyNowMs();
        if (left <= 0 || cancelled()) {
            lookup->abandoned = true;
            return nullptr;
        }
        lookup->answered.wait_for(lock, std::chrono::milliseconds(left < kWaitSliceMs ? left : kWaitSliceMs));
    }
    return lookup->result;
}

bool TcpClientSocket::connect(const std::string& host, uint16_t port) {
    close();
    if (host.empty())
        return false;
    std::unique_ptr<addrinfo, AddrinfoDeleter> list(resolve(host));
    if (!list)
        return false;
    return connectToAddresses(list.get(), port);
}

bool TcpClientSocket::connectToAddresses(const addrinfo* addresses, uint16_t port) {
    close();
    // Each address gets a fresh time-out. With the default 5000 ms, a slow lookup and two silent
    // addresses can add up to about 15 seconds.
    for (const addrinfo* a = addresses; a != nullptr && !cancelled(); a = a->ai_next) {
        if (connectOne(*a, port))
            break;
    }
    return connected_;
}

bool TcpClientSocket::connectOne(const addrinfo& address, uint16_t port) {
    sockaddr_storage target;
    socklen_t targetLength = 0;
    std::memset(&target, 0, sizeof target);
    // The length check keeps the copy from reading past a short entry in a list made by hand. The
    // port goes into the copy because the lookup asks for no service and the list is const.
    if (address.ai_family == AF_INET && address.ai_addrlen >= sizeof(sockaddr_in)) {
        std::memcpy(&target, address.ai_addr, sizeof(sockaddr_in));
        reinterpret_cast<sockaddr_in*>(&target)->sin_port = htons(port);
        targetLength = sizeof(sockaddr_in);
    } else if (address.ai_family == AF_INET6 && address.ai_addrlen >= sizeof(sockaddr_in6)) {
        std::memcpy(&target, address.ai_addr, sizeof(sockaddr_in6));
        reinterpret_cast<sockaddr_in6*>(&target)->sin6_port = htons(port);
        targetLength = sizeof(sockaddr_in6);
    } else {
        return false;
    }

    // Non-blocking, so that the wait for the handshake is ours to bound.
    const int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return false;
    // Stored before the connection stands, because waitFor() polls fd_; a failure below sets it
    // back to -1.
    fd_ = fd;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), targetLength) == 0;
    if (!ok && errno == EINPROGRESS && waitFor(POLLOUT, steadyNowMs() + connectTimeoutMs_)) {
        // A socket also turns writable when the handshake fails, so only SO_ERROR tells whether
        // the connection was made.
        int error = 0;
        socklen_t length = sizeof error;
        ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (!ok) {
        ::close(fd);
        fd_ = -1;
        return false;
    }
    connected_ = true;
    return true;
}

bool TcpClientSocket::waitFor(short events, int64_t deadlineMs) const {
    for (;;) {
        if (cancelled())
            return false;
        const int64_t left = deadlineMs - steadyNowMs();
        if (left <= 0)
            return false;
        pollfd entry{fd_, events, 0};
        // With 45 ms left, the polls last 20, 20 and 5 ms, so the last slice doesn't overrun the
        // deadline.
        const int rc = ::poll(&entry, 1, static_cast<int>(left < kWaitSliceMs ? left : kWaitSliceMs));
        if (rc > 0)
            return true;  // ready, or an error the next call reports
        if (rc < 0 && errno != EINTR)
            return false;
    }
}

int TcpClientSocket::writeAll(const void* bytes, std::size_t length) {
    if (!connected_)
        return -1;
    if (bytes == nullptr || length == 0)
        return 0;
    // The result is an int, so a longer block could not be reported.
    if (length > static_cast<std::size_t>(INT32_MAX))
        return -1;
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::size_t written = 0;
    // One deadline covers the whole block, however many partial sends it takes. It is looked at
    // only when the send buffer is full.
    const int64_t deadline = steadyNowMs() + writeTimeoutMs_;
    while (written < length) {
        // MSG_NOSIGNAL: a peer that closed gives EPIPE here, not a signal that ends the process.
        const ssize_t n = ::send(fd_, p + written, length - written, MSG_NOSIGNAL);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT, deadline))
            continue;
        // Part of the block may already have gone out, and the connection stays open until close()
        // or the next connect.
        return -1;
    }
    return static_cast<int>(written);
}

void TcpClientSocket::close() {
    if (!connected_ && fd_ < 0)
        return;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    connected_ = false;
}
