#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/AppState.h"
#include "core/ByteOrder.h"
#include "core/UsageAnalytics.h"
#include "platform/UserDefault.h"
#include "support/AppStateReset.h"
#include "support/LoopbackServer.h"
#include "support/TempFolder.h"

using cocos2d::UserDefault;
using tavik_test::LoopbackServer;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kHourMs = 3600000;

// A name server on 127.0.0.1 that takes every question and never answers.
class BlackHoleNameServer {
  public:
    BlackHoleNameServer() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no loopback name server";
        }
        address_ = address;
    }
    ~BlackHoleNameServer() { close(fd_); }

    // A lookup that asks only this server, as a resolv.conf naming it would, and waits as long as
    // an unanswered system lookup does (here a minute) before it gives up.
    TcpClientSocket::Resolver resolver() const {
        const sockaddr_in server = address_;
        return [server](const std::string& host, addrinfo**) -> int {
            struct __res_state resolver {};
            if (res_ninit(&resolver) != 0)
                return EAI_FAIL;
            resolver.nscount = 1;
            resolver.nsaddr_list[0] = server;
            resolver.retrans = 30;
            resolver.retry = 2;
            unsigned char answer[512];
            res_nquery(&resolver, host.c_str(), C_IN, T_A, answer, sizeof answer);
            res_nclose(&resolver);
            return EAI_AGAIN;
        };
    }

    // True once a question has arrived (within the time given).
    bool waitForQuestion(std::chrono::milliseconds timeout) const {
        pollfd entry{fd_, POLLIN, 0};
        return poll(&entry, 1, static_cast<int>(timeout.count())) == 1;
    }

  private:
    int fd_ = -1;
    sockaddr_in address_{};
};

UsagePacket storedPacket(uint16_t length, uint8_t marker) {
    UsagePacket packet;
    packet.bytes[0] = length == 616 ? 7 : 6;
    packet.bytes[1] = 1;
    putU16BE(&packet.bytes[2], length);
    packet.bytes[4] = marker;
    return packet;
}

// A settings store of its own, an accessory connected, the server on
// 127.0.0.1 and a clock the test moves.
class UsageAnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UserDefault::destroyInstance();
        home_ = std::make_unique<tavik_test::TempHome>();
        state = &tavik_test::resetAppState();
        state->clearUsageCounters();
        state->accessoryConnected = true;
        UserDefault::getInstance()->setStringForKey(UsageAnalytics::kServerHostKey, "127.0.0.1");
    }
    void TearDown() override {
        state->accessoryConnected = false;
        UserDefault::destroyInstance();
        home_.reset();
    }

    void prepare(UsageAnalytics& reporter, uint16_t port) {
        reporter.setServerPort(port);
        reporter.setClock([this] { return now_.load(); });
    }
    // Waits until the sender has completed `passes` more passes.
    static void waitForPasses(const UsageAnalytics& reporter, uint64_t passes = 3) {
        const uint64_t target = reporter.completedPasses() + passes;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (reporter.completedPasses() < target) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the sender thread stopped passing";
            std::this_thread::sleep_for(1ms);
        }
    }
    void advance(int64_t ms) { now_ += ms; }

    std::deque<UsagePacket> stored() {
        std::deque<UsagePacket> queue;
        state->loadPendingUsagePackets(queue);
        return queue;
    }

    std::unique_ptr<tavik_test::TempHome> home_;
    AppState* state = nullptr;
    std::atomic<int64_t> now_{1700000000000};
};

TEST_F(UsageAnalyticsTest, Start_DeliversStoredPacketsInOrderBeforeTheNewOne) {
    LoopbackServer server;
    server.listen(LoopbackServer::Mode::Read);
    state->savePendingUsagePackets({storedPacket(616, 1), storedPacket(576, 2), storedPacket(616, 3)});
    UsageAnalytics reporter;
    prepare(reporter, server.port());
    reporter.start(true);
    EXPECT_TRUE(
        UserDefault::getInstance()->getDataForKey("analyticsPacket").isNull());  // never queued and stored

    ASSERT_TRUE(server.waitForPayloads(4, 30s));
    const auto payloads = server.payloads();
    ASSERT_EQ(payloads.size(), 4u);
    EXPECT_EQ(payloads[0].size(), 616u);
    EXPECT_EQ(payloads[0][4], 1);
    EXPECT_EQ(payloads[1].size(), 576u);  // an earlier type: its own length governs
    EXPECT_EQ(payloads[1][4], 2);
    EXPECT_EQ(payloads[2][4], 3);
    EXPECT_EQ(payloads[3].size(), 616u);
    EXPECT_EQ(Bytes(payloads[3].begin(), payloads[3].begin() + 4), (Bytes{7, 1, 2, 0x68}));
    EXPECT_EQ(getU32LE(&payloads[3][284]), 1u);  // the forced pass counted once
    waitForPasses(reporter);
    EXPECT_EQ(reporter.queuedPacketCount(), 0u);
    reporter.stop();
    EXPECT_TRUE(stored().empty());
}

TEST_F(UsageAnalyticsTest, SecondOfThreeFailingToConnect_KeepsItAndEverythingAfter) {
    // A server that takes one connection into its backlog and then answers no
    // handshake: the first packet is delivered, the second cannot connect. The
    // program's own time-outs: the first packet's lookup and connect get the time a
    // busy machine may need, and the test waits for the second's to run out.
    LoopbackServer server;
    server.listen(LoopbackServer::Mode::NeverAccept);
    state->savePendingUsagePackets({storedPacket(616, 1), storedPacket(616, 2), storedPacket(616, 3)});
    UsageAnalytics reporter;
    prepare(reporter, server.port());
    reporter.start(true);
    waitForPasses(reporter, 2);  // the first pass ends when the second connect times out
    reporter.stop();
    const auto left = stored();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].bytes[4], 2);
    EXPECT_EQ(left[1].bytes[4], 3);
    EXPECT_EQ(left[2].bytes[0], 7);  // the packet built at start
    const Bytes first = server.acceptOne(10s);
    ASSERT_EQ(first.size(), 616u);
    EXPECT_EQ(first[4], 1);
}

TEST_F(UsageAnalyticsTest, ServerDownForHours_DeliversEverythingInOrderWhenBack) {
    LoopbackServer server;  // refuses until it listens
    UsageAnalytics reporter;
    prepare(reporter, server.port());
    state->hardwareInfo.product = 0;
    reporter.start(true);
    waitForPasses(reporter);
    EXPECT_EQ(reporter.queuedPacketCount(), 1u);
    for (uint8_t hour = 1; hour <= 3; ++hour) {
        state->hardwareInfo.product = hour;  // marks each hourly packet
        advance(kHourMs);
        waitForPasses(reporter);
        EXPECT_EQ(reporter.queuedPacketCount(), 1u + hour);
    }
    // Less than an hour after the last try nothing is sent, even to a live server.
    server.listen(LoopbackServer::Mode::Read);
    state->hardwareInfo.product = 4;
    advance(kHourMs - 1);
    waitForPasses(reporter);
    EXPECT_EQ(server.payloads().size(), 0u);
    advance(1);
    ASSERT_TRUE(server.waitForPayloads(5, 30s));
    const auto payloads = server.payloads();
    for (uint8_t i = 0; i < 5; ++i)
        EXPECT_EQ(payloads[i][125], i) << "packet " << int(i);
    waitForPasses(reporter);
    EXPECT_EQ(reporter.queuedPacketCount(), 0u);
}

TEST_F(UsageAnalyticsTest, RefusingServer_PacketsAreStoredWholeAndSentAfterTheNextStart) {
    LoopbackServer server;
    {
        UsageAnalytics reporter;
        prepare(reporter, server.port());
        reporter.start(true);
        waitForPasses(reporter);
        reporter.queueFinalPacket();  // as at a disconnection
        EXPECT_EQ(reporter.queuedPacketCount(), 2u);
        reporter.stop();
        EXPECT_FALSE(reporter.isRunning());
    }
    EXPECT_EQ(UserDefault::getInstance()->getDataForKey("analyticsPacket").getSize(), 2u * 616u);
    // The next run.
    UserDefault::destroyInstance();
    server.listen(LoopbackServer::Mode::Read);
    UsageAnalytics reporter;
    prepare(reporter, server.port());
    reporter.start(true);
    ASSERT_TRUE(server.waitForPayloads(3, 30s));
    for (const Bytes& payload : server.payloads())
        EXPECT_EQ(payload.size(), 616u);
}

TEST_F(UsageAnalyticsTest, StartAndStop_AreIdempotent) {
    LoopbackServer server;
    UsageAnalytics reporter;
    prepare(reporter, server.port());
    state->savePendingUsagePackets({storedPacket(616, 9)});
    reporter.stop();  // stopped: stores nothing
    EXPECT_EQ(stored().size(), 1u);

    reporter.start(false);
    EXPECT_TRUE(reporter.isRunning());
    EXPECT_EQ(reporter.queuedPacketCount(), 1u);
    state->savePendingUsagePackets({storedPacket(616, 8), storedPacket(616, 7)});
    reporter.start(false);  // running: the queue and the store are left alone
    EXPECT_EQ(reporter.queuedPacketCount(), 1u);
    EXPECT_EQ(stored().size(), 2u);
    reporter.stop();
    EXPECT_EQ(stored().size(), 1u);  // what was queued replaces what was stored
    reporter.queueFinalPacket();     // stopped: nothing
    EXPECT_EQ(reporter.queuedPacketCount(), 0u);
}

TEST_F(UsageAnalyticsTest, PassesWithoutAccessory_CountNothingAndKeepTheForceFlag) {
    LoopbackServer server;
    server.listen(LoopbackServer::Mode::Read);
    state->accessoryConnected = false;
    UsageAnalytics reporter;
    prepare(reporter, server.port());
    reporter.start(true);
    advance(2 * kHourMs);
    waitForPasses(reporter, 20);
    EXPECT_EQ(state->usageCounters.counter(0), 0);
    EXPECT_EQ(reporter.queuedPacketCount(), 0u);
    EXPECT_EQ(server.acceptedCount(), 0);
    state->accessoryConnected = true;
    ASSERT_TRUE(server.waitForPayloads(1, 30s));
    EXPECT_EQ(getU32LE(&server.payloads()[0][284]), 1u);
}

TEST_F(UsageAnalyticsTest, TimedPackets_AccumulateEachMinuteAndClearTheCounters) {
    LoopbackServer server;
    server.listen(LoopbackServer::Mode::Read);
    UsageAnalytics reporter;
    prepare(reporter, server.port());
    reporter.start(false);  // no packet until the send interval has passed
    for (int minute = 1; minute <= 60; ++minute) {
        advance(60000);
        waitForPasses(reporter, 2);
    }
    ASSERT_TRUE(server.waitForPayloads(1, 30s));
    EXPECT_EQ(getU32LE(&server.payloads()[0][284]), 60u);
    waitForPasses(reporter);
    EXPECT_EQ(state->usageCounters.counter(0), 0);  // cleared after the timed build
    EXPECT_EQ(server.payloads().size(), 1u);
}

TEST_F(UsageAnalyticsTest, NoServerHost_QueuesAtMostAThousandAndSendsNothing) {
    LoopbackServer server;
    server.listen(LoopbackServer::Mode::Read);
    UserDefault::getInstance()->setStringForKey(UsageAnalytics::kServerHostKey, "");
    UsageAnalytics reporter;
    prepare(reporter, server.port());
    reporter.setSendInterval(1);
    reporter.setClock([this] { return now_ += 10; });  // every pass is a send
    reporter.start(true);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (reporter.completedPasses() < 1100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(reporter.queuedPacketCount(), UsageAnalytics::kMaxQueuedPackets);
    reporter.stop();
    EXPECT_EQ(server.acceptedCount(), 0);
    EXPECT_EQ(stored().size(), UsageAnalytics::kMaxQueuedPackets);
}

TEST_F(UsageAnalyticsTest, Stop_ReturnsPromptlyWhateverTheServerDoes) {
    struct Case {
        const char* name;
        LoopbackServer::Mode mode;
        std::size_t queuedAfterStop;
    };
    const std::vector<Case> cases = {
        {"accepts but never reads", LoopbackServer::Mode::AcceptNoRead, 0},
        {"never answers the handshake", LoopbackServer::Mode::NeverAccept, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.listen(c.mode);
        TcpClientSocket filler;  // fills the black hole's only backlog place
        if (c.mode == LoopbackServer::Mode::NeverAccept) {
            ASSERT_TRUE(filler.connect("127.0.0.1", server.port()));
        }
        UsageAnalytics reporter;
        prepare(reporter, server.port());
        reporter.setTimeouts(120000, 120000);  // only the stop can end the wait
        reporter.start(true);
        if (c.queuedAfterStop == 0) {
            waitForPasses(reporter, 1);  // the packet went into the unread connection
        } else {
            std::this_thread::sleep_for(300ms);  // a chance to reach the unanswered handshake
        }
        const auto start = std::chrono::steady_clock::now();
        reporter.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
        EXPECT_FALSE(reporter.isRunning());
        EXPECT_EQ(stored().size(), c.queuedAfterStop);
        state->savePendingUsagePackets({});
    }
}

// The sender counts and builds while the main thread bumps action counters and
// changes settings, and a device-information packet replaces hardwareInfo under
// the three locks. Run under TSan, this must not report a race.
TEST_F(UsageAnalyticsTest, CountingBesideMenusAndDeviceChanges_IsRaceFree) {
    LoopbackServer server;
    server.listen(LoopbackServer::Mode::Read);
    UsageAnalytics reporter;
    prepare(reporter, server.port());
    reporter.setAccumulationInterval(1);
    reporter.setSendInterval(20);
    reporter.setClock([this] { return now_ += 5; });
    reporter.start(true);

    std::atomic<bool> done{false};
    std::thread device([&] {
        for (int i = 0; !done; ++i) {
            HardwareInfo replacement;
            replacement.product = static_cast<uint8_t>(i);
            replacement.siliconId = "SILICON-" + std::to_string(i);
            replacement.timeScales.assign(static_cast<std::size_t>(1 + i % 18), 0.001f);
            replacement.supportsPower = 1;
            AppState::AllLocksGuard locks(*state);
            state->hardwareInfo = replacement;
        }
    });
    for (int i = 0; i < 3000; ++i) {
        state->usageCounters.add(UsageCounters::Action);
        state->commonSettings.spectrumMode = static_cast<uint8_t>(i % 2);
        state->powerSettings.timeScaleIndex = i % 20;
        state->spectrumSettings.waveTypes[1] = static_cast<uint8_t>(i % 8);
        if (i % 100 == 0)
            reporter.queueFinalPacket();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    done = true;
    device.join();
    reporter.stop();
    EXPECT_GT(server.payloads().size() + stored().size(), 0u);
}

// The host-name lookup runs where an unanswered one is abandoned: stop never waits on the name
// server, and without a stop the lookup is given up after the connect time-out and the sender
// goes on passing. The packet stays queued either way.
TEST_F(UsageAnalyticsTest, ANameServerThatNeverAnswers_HoldsNeitherStopNorTheSender) {
    BlackHoleNameServer nameServer;
    UserDefault::getInstance()->setStringForKey(UsageAnalytics::kServerHostKey, "usage.tavik.test");
    {
        UsageAnalytics reporter;
        prepare(reporter, 9);
        reporter.setResolver(nameServer.resolver());
        reporter.start(true);
        ASSERT_TRUE(nameServer.waitForQuestion(30s)) << "the lookup never reached the name server";
        const auto before = std::chrono::steady_clock::now();
        reporter.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 5500ms);
        EXPECT_EQ(stored().size(), 1u);
    }
    {
        UsageAnalytics reporter;
        prepare(reporter, 9);
        reporter.setResolver(nameServer.resolver());
        reporter.setTimeouts(200, 200);
        reporter.start(true);
        waitForPasses(reporter, 3);  // the first pass ended although the lookup never answered
        EXPECT_EQ(reporter.queuedPacketCount(), 2u);  // the one stored by the first stop, and this one
        reporter.stop();
    }
}

}  // namespace
