/*
 * Runs the client socket against real peers on the loopback interface and checks what a caller
 * sees: whether a connect succeeds, how many bytes a write reports, and -1 for a failed or
 * unconnected write. Most peers come from LoopbackServer, while the closed-peer case builds its
 * own listener so that it can close the accepted end itself. The failing connects cover a refusal,
 * an empty host name, a time-out and a cancel raised from a second thread.
 */
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/TcpClientSocket.h"
#include "support/LoopbackServer.h"

using tavik_test::LoopbackServer;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes counting(std::size_t size) {
    // Byte i is i * 7 modulo 256, so byte 37 is 259 - 256 = 3. Since 7 is odd, 256 successive
    // bytes are all different, and a lost or shifted byte shows up in the comparison.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    return bytes;
}

TEST(TcpClientSocketTest, ConnectWriteClose_DeliversExactlyTheBytes) {
    LoopbackServer server;
    server.listen(LoopbackServer::Mode::Read);
    TcpClientSocket socket;
    EXPECT_FALSE(socket.isConnected());
    ASSERT_TRUE(socket.connect("127.0.0.1", server.port()));
    EXPECT_TRUE(socket.isConnected());
    const Bytes payload = counting(616);
    EXPECT_EQ(socket.writeAll(payload.data(), payload.size()), 616);
    // While connected, a null buffer or a zero length reports 0 bytes. The same kind of call on an
    // unconnected socket reports -1, as the refused case below checks.
    EXPECT_EQ(socket.writeAll(nullptr, 10), 0);
    EXPECT_EQ(socket.writeAll(payload.data(), 0), 0);
    socket.close();
    EXPECT_FALSE(socket.isConnected());
    ASSERT_TRUE(server.waitForPayloads(1, std::chrono::seconds(10)));
    EXPECT_EQ(server.payloads()[0], payload);

    // The same object connects again, as the reporter reuses it.
    ASSERT_TRUE(socket.connect("localhost", server.port()));
    EXPECT_EQ(socket.writeAll(payload.data(), 3), 3);
    socket.close();
    ASSERT_TRUE(server.waitForPayloads(2, std::chrono::seconds(10)));
}

TEST(TcpClientSocketTest, RefusedOrUnresolved_IsNotConnected) {
    LoopbackServer refusing;  // bound, not listening
    TcpClientSocket socket;
    EXPECT_FALSE(socket.connect("127.0.0.1", refusing.port()));
    EXPECT_FALSE(socket.isConnected());
    const uint8_t byte = 1;
    EXPECT_EQ(socket.writeAll(&byte, 1), -1);
    EXPECT_EQ(socket.writeAll(nullptr, 0), -1);  // not connected comes first
    EXPECT_FALSE(socket.connect("", refusing.port()));
    socket.close();  // closing what is not open is harmless
}

TEST(TcpClientSocketTest, ClosedPeer_FailsTheWriteWithoutASignal) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the kernel picks a free one and getsockname has to read it
    // back before the client can connect.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_EQ(::listen(listener, 1), 0);

    TcpClientSocket socket;
    ASSERT_TRUE(socket.connect("127.0.0.1", ntohs(address.sin_port)));
    // The kernel completes the handshake from the backlog, so connect can return before this
    // accept and one thread can play both ends.
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ::close(peer);
    ::close(listener);
    // The first writes may still be taken by the kernel; once the reset arrives
    // a write fails with EPIPE, which must not raise SIGPIPE and end the test.
    const Bytes payload = counting(64 * 1024);
    int result = 0;
    // Up to 200 rounds with a 5 ms pause leave at least a second for the reset to arrive, and the
    // first negative result ends the loop.
    for (int i = 0; i < 200 && result >= 0; ++i) {
        result = socket.writeAll(payload.data(), payload.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, -1);
}

TEST(TcpClientSocketTest, ResolvedList_SkipsARefusingIpv6AddressForAnAcceptingIpv4One) {
    LoopbackServer server;
    server.listen(LoopbackServer::Mode::Read);

    // As a resolver would hand them out: a Unix address (never tried), ::1
    // where nothing listens on the port, then 127.0.0.1.
    sockaddr_un unixAddress{};
    unixAddress.sun_family = AF_UNIX;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addrinfo entries[3];
    // Zeroing gives the last entry a null ai_next, which ends the list. The entries live on the
    // stack and must not go to freeaddrinfo. The ports inside the addresses stay zero because the
    // port is passed separately.
    std::memset(entries, 0, sizeof entries);
    entries[0].ai_family = AF_UNIX;
    entries[0].ai_addr = reinterpret_cast<sockaddr*>(&unixAddress);
    entries[0].ai_addrlen = sizeof unixAddress;
    entries[0].ai_next = &entries[1];
    entries[1].ai_family = AF_INET6;
    entries[1].ai_addr = reinterpret_cast<sockaddr*>(&v6);
    entries[1].ai_addrlen = sizeof v6;
    entries[1].ai_next = &entries[2];
    entries[2].ai_family = AF_INET;
    entries[2].ai_addr = reinterpret_cast<sockaddr*>(&v4);
    entries[2].ai_addrlen = sizeof v4;

    TcpClientSocket socket;
    ASSERT_TRUE(socket.connectToAddresses(entries, server.port()));
    const uint8_t marker[2] = {4, 2};
    EXPECT_EQ(socket.writeAll(marker, 2), 2);
    socket.close();
    ASSERT_TRUE(server.waitForPayloads(1, std::chrono::seconds(10)));
    EXPECT_EQ(server.payloads()[0], (Bytes{4, 2}));
}

TEST(TcpClientSocketThreadsTest, BlackHole_TimesOutOrGivesUpOnCancel) {
    LoopbackServer hole;
    hole.listen(LoopbackServer::Mode::NeverAccept);
    TcpClientSocket filler;  // takes the only backlog place; later handshakes go unanswered
    ASSERT_TRUE(filler.connect("127.0.0.1", hole.port()));

    TcpClientSocket socket;
    socket.setTimeouts(200, 200);
    EXPECT_FALSE(socket.connect("127.0.0.1", hole.port()));

    // With a long time-out only the cancel ends the wait, well before it.
    std::atomic<bool> cancel{false};
    // Two minutes is twice the 60 seconds allowed below, so a connect that ignored the flag would
    // fail the test.
    socket.setTimeouts(120000, 120000);
    socket.setCancelFlag(&cancel);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    // A non-fatal check is needed while the thread runs: an ASSERT returning here would destroy a
    // joinable std::thread and terminate the program.
    EXPECT_FALSE(socket.connect("127.0.0.1", hole.port()));
    const auto waited = std::chrono::steady_clock::now() - start;
    canceller.join();
    EXPECT_LT(waited, std::chrono::seconds(60));
}

}  // namespace
