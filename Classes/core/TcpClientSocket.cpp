#include "core/TcpClientSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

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

}  // namespace

TcpClientSocket::~TcpClientSocket() {
    close();
}

void TcpClientSocket::setTimeouts(int connectMs, int writeMs) {
    connectTimeoutMs_ = connectMs > 0 ? connectMs : kDefaultTimeoutMs;
    writeTimeoutMs_ = writeMs > 0 ? writeMs : kDefaultTimeoutMs;
}

bool TcpClientSocket::connect(const std::string& host, uint16_t port) {
    close();
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_V4MAPPED | AI_ADDRCONFIG;  // the resolver's defaults
    addrinfo* raw = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &raw) != 0)
        return false;
    std::unique_ptr<addrinfo, AddrinfoDeleter> list(raw);
    return connectToAddresses(list.get(), port);
}

bool TcpClientSocket::connectToAddresses(const addrinfo* addresses, uint16_t port) {
    close();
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
    fd_ = fd;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), targetLength) == 0;
    if (!ok && errno == EINPROGRESS && waitFor(POLLOUT, steadyNowMs() + connectTimeoutMs_)) {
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
    if (length > static_cast<std::size_t>(INT32_MAX))
        return -1;
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::size_t written = 0;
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
