/*
 * Runs the transport's real I/O thread against a fake bus and fake accessories, and checks what it
 * reports and what reaches the device. In the fixture tests the callbacks append to a
 * mutex-guarded log, from the I/O thread or from the test's own; the test waits with eventually()
 * until an entry or a fake's counter shows the step is done, and only then compares. Claims that
 * something does not happen rest on a sleep or on a number of further enumerations. Callbacks are
 * set before the thread starts, and the thread must be stopped before the accessories it uses are
 * destroyed.
 */
#include "accessory/AccessoryCommunication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "accessory/FakeAccessory.h"

namespace {

using namespace std::chrono_literals;

// What the transport reported, in order, as text: "connected", "failed:<error>",
// "disconnected:<status>", "data:<count>", "written:<tag>:<status>".
class Reports {
  public:
    // Called from the I/O thread for connections and data, and from the test's thread when
    // clearWriteQueue reports there.
    void add(std::string report) {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.push_back(std::move(report));
    }
    // Returns a copy, so the test can compare it while the I/O thread goes on adding.
    std::vector<std::string> all() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    // Matches the whole text: "written:1:0" does not count "written:11:0".
    int count(const std::string& report) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(std::count(reports_.begin(), reports_.end(), report));
    }
    std::vector<std::string> startingWith(const std::string& prefix) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> matching;
        for (const auto& r : reports_) {
            // rfind from position 0 can match only at the start, so this is a starts-with test.
            if (r.rfind(prefix, 0) == 0) {
                matching.push_back(r);
            }
        }
        return matching;
    }
    std::vector<uint8_t> data() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return data_;
    }
    // Bytes and report go in under one lock, so a test that sees "data:3" also finds those three
    // bytes in data().
    void addData(const uint8_t* bytes, int32_t count) {
        std::lock_guard<std::mutex> lock(mutex_);
        data_.insert(data_.end(), bytes, bytes + count);
        reports_.push_back("data:" + std::to_string(count));
    }
    // Devices handed to the write-completed callback, null or not.
    std::vector<bool> writeDevices() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return writeDevices_;
    }
    void addWriteDevice(bool present) {
        std::lock_guard<std::mutex> lock(mutex_);
        writeDevices_.push_back(present);
    }

  private:
    // Guards all three vectors, and is mutable so that the const readers can lock it. It is not
    // recursive: a method here must not call another while it holds the lock.
    mutable std::mutex mutex_;
    std::vector<std::string> reports_;
    std::vector<uint8_t> data_;
    std::vector<bool> writeDevices_;
};

// A transport on a fake bus with every callback recording into `reports`. The filter accepts
// what `accept` accepts (everything by default).
class TransportTest : public ::testing::Test {
  protected:
    // Runs before any test starts the thread, so the first pass already finds every callback. The
    // filter goes through `accept`, which lets setAccept change the answer later without replacing
    // the callbacks.
    void SetUp() override {
        link.setConnectionCallbacks(
            [this](AccessoryCommunication*, AccessoryDevice* device) {
                // Held while the filter runs, so a filter that called setAccept would deadlock.
                std::lock_guard<std::mutex> lock(acceptMutex);
                return accept(*device);
            },
            [this](AccessoryCommunication*, AccessoryDevice*) { reports.add("connected"); },
            [this](AccessoryCommunication*, AccessoryDevice*, int32_t error) {
                reports.add("failed:" + std::to_string(error));
            },
            [this](AccessoryCommunication*, AccessoryDevice*, int32_t status) {
                reports.add("disconnected:" + std::to_string(status));
            });
        link.setDataCallbacks(
            [this](AccessoryCommunication*, AccessoryDevice*, const uint8_t* bytes, int32_t count) {
                reports.addData(bytes, count);
            },
            [this](AccessoryCommunication*, AccessoryDevice* device, int32_t tag, int32_t status) {
                reports.addWriteDevice(device != nullptr);
                reports.add("written:" + std::to_string(tag) + ":" + std::to_string(status));
            });
    }
    // Also runs when an ASSERT ended the test early. Tests may have stopped the link themselves or
    // never started it, so stop() has to accept both.
    void TearDown() override { link.stop(); }

    void setAccept(std::function<bool(AccessoryDevice&)> filter) {
        std::lock_guard<std::mutex> lock(acceptMutex);
        accept = std::move(filter);
    }
    // Starts the thread and waits for the `expected`th connection.
    void connect(int expected = 1) {
        // `expected` counts from the start of the test, not from this call: after one connection a
        // restart waits with connect(2). A failed ASSERT here leaves only this helper; the calling
        // test is marked failed but goes on.
        link.start();
        ASSERT_TRUE(eventually([&] { return reports.count("connected") == expected; }));
    }
    // A packet in C-allocated memory handed over with ownership.
    static uint8_t* ownedPacket(std::initializer_list<uint8_t> bytes) {
        auto* data = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), data);
        return data;
    }

    FakeBus bus;
    FakeAccessory accessory{0x1234, 7};
    Reports reports;
    std::mutex acceptMutex;
    std::function<bool(AccessoryDevice&)> accept = [](AccessoryDevice&) { return true; };
    // Declared last and so destroyed first, while the bus, the accessory, the log and the mutex
    // its callbacks use still exist.
    AccessoryCommunication link{bus};
};

// The three requests are queued before a device is plugged in, so they wait together and their
// order is decided by the queue alone. The first two stay owned by the test, hence static; the
// third is handed over.
TEST_F(TransportTest, QueuedWritesLeaveInOrderOnePerPassWithTheirTags) {
    static const uint8_t first[] = {0xAA, 0x01};
    static const uint8_t second[] = {0xAA, 0x02, 0x03};
    ASSERT_TRUE(link.write(first, sizeof first, 1, false));
    ASSERT_TRUE(link.write(second, sizeof second, 2, false));
    ASSERT_TRUE(link.write(ownedPacket({0xAA, 0x04, 0x05, 0x06}), 4, 3, true));
    bus.plug(accessory);
    connect();

    ASSERT_TRUE(eventually([&] { return reports.startingWith("written:").size() == 3; }));
    EXPECT_EQ(reports.startingWith("written:"),
              (std::vector<std::string>{"written:1:0", "written:2:0", "written:3:0"}));
    EXPECT_EQ(accessory.written(),
              (std::vector<uint8_t>{0xAA, 0x01, 0xAA, 0x02, 0x03, 0xAA, 0x04, 0x05, 0x06}));
    // One request per pass: a read comes between any two writes.
    auto events = accessory.events();
    std::vector<std::string> ioEvents;
    for (const auto& e : events) {
        if (e == "read" || e.rfind("write:", 0) == 0) {
            ioEvents.push_back(e);
        }
    }
    ASSERT_GE(ioEvents.size(), 6u);
    // Lengths 2, 3 and 4 identify the requests, and the write comes before the read in its pass.
    // Reading goes on afterwards, so only the first six events are compared.
    EXPECT_EQ(std::vector<std::string>(ioEvents.begin(), ioEvents.begin() + 6),
              (std::vector<std::string>{"write:2", "read", "write:3", "read", "write:4", "read"}));
    EXPECT_EQ(accessory.lastReadLength(), AccessoryCommunication::kReadBufferSize);
    EXPECT_EQ(accessory.lastReadTimeout(), AccessoryCommunication::kReadTimeoutMs);
}

// The fake logs the bytes offered and takes at most 4: 10 are offered and 4 taken, then 6 and 4,
// then the last 2. The request is reported once, after the last chunk.
TEST_F(TransportTest, LongRequestGoesOutInChunksUntilEveryByteIsWritten) {
    accessory.setChunkLimit(4);
    bus.plug(accessory);
    connect();
    static const uint8_t packet[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(link.write(packet, sizeof packet, 2, false));

    ASSERT_TRUE(eventually([&] { return reports.count("written:2:0") == 1; }));
    auto events = accessory.events();
    std::vector<std::string> writes;
    std::copy_if(events.begin(), events.end(), std::back_inserter(writes),
                 [](const std::string& e) { return e.rfind("write:", 0) == 0; });
    EXPECT_EQ(writes, (std::vector<std::string>{"write:10", "write:6", "write:2"}));
    EXPECT_EQ(accessory.written(), std::vector<uint8_t>(packet, packet + 10));
}

// A chunk that writes nothing or fails ends its request as failed; it is not retried and the next
// request still goes out.
TEST_F(TransportTest, FailedChunkEndsTheRequestAsFailedWithoutRetry) {
    struct Case {
        const char* name;
        std::vector<int32_t> chunkResults;
        int expectedWriteCalls;
    };
    // The results are those of successive write calls. With {3, -7} the first call offers 6 bytes
    // and 3 are taken, the second offers the remaining 3 and fails: two calls.
    const Case cases[] = {
        {"error on the first chunk", {-7}, 1},
        {"nothing written", {0}, 1},
        {"error after a partial chunk", {3, -7}, 2},
    };
    bus.plug(accessory);
    connect();
    static const uint8_t failing[6] = {1, 2, 3, 4, 5, 6};
    static const uint8_t following[2] = {7, 8};
    int tag = 10;
    int writeCalls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessory.queueWriteResults(c.chunkResults);
        ASSERT_TRUE(link.write(failing, sizeof failing, tag, false));
        ASSERT_TRUE(link.write(following, sizeof following, tag + 1, false));
        // Requests finish in order, so once the following one is reported the failing one is over
        // and the counts below no longer move.
        ASSERT_TRUE(
            eventually([&] { return reports.count("written:" + std::to_string(tag + 1) + ":0") == 1; }));
        EXPECT_EQ(reports.count("written:" + std::to_string(tag) + ":-1"), 1);
        // The counts add up over the cases, each giving its own calls plus one for the following
        // request: 2, 4, then 7. A retry would show as an extra call.
        writeCalls += c.expectedWriteCalls + 1;
        EXPECT_EQ(accessory.count("write:6") + accessory.count("write:3") + accessory.count("write:2"),
                  writeCalls);
        tag += 2;
    }
    EXPECT_EQ(reports.count("disconnected:0"), 0);  // a failed write keeps the device
}

// Each read arrives as its own callback: 3 bytes and then 1, not joined into 4.
TEST_F(TransportTest, ReceivedBytesReachTheDataCallback) {
    bus.plug(accessory);
    connect();
    accessory.queueRead({0xAA, 0x20, 0x01});
    accessory.queueRead({0x02});
    ASSERT_TRUE(eventually([&] { return reports.data().size() == 4; }));
    EXPECT_EQ(reports.data(), (std::vector<uint8_t>{0xAA, 0x20, 0x01, 0x02}));
    EXPECT_EQ(reports.startingWith("data:"), (std::vector<std::string>{"data:3", "data:1"}));
}

TEST_F(TransportTest, PauseGivesOneDisconnectAndNoEnumerationUntilResumed) {
    bus.plug(accessory);
    connect();
    link.setPaused(true);
    // Waits for the device object to be destroyed, not only for the report, so the enumeration
    // count is taken once the thread has let go.
    ASSERT_TRUE(eventually([&] { return accessory.liveObjects() == 0; }));
    int enumerationsWhilePaused = bus.enumerations();
    // Four idle intervals are long enough for a thread that was still polling to enumerate again.
    std::this_thread::sleep_for(4 * std::chrono::milliseconds(AccessoryCommunication::kIdlePassIntervalMs));
    EXPECT_EQ(bus.enumerations(), enumerationsWhilePaused);
    EXPECT_EQ(reports.count("disconnected:0"), 1);
    EXPECT_EQ(reports.all().size(), 2u);  // connected, disconnected

    link.setPaused(false);
    ASSERT_TRUE(eventually([&] { return reports.count("connected") == 2; }));
    EXPECT_EQ(reports.count("disconnected:0"), 1);
}

// The device stays plugged in throughout, so the next enumeration finds it. One live object at the
// end shows that the first one was destroyed.
TEST_F(TransportTest, ReconnectRequestLetsTheDeviceGoOnceAndFindsItAgain) {
    bus.plug(accessory);
    connect();
    link.requestReconnect();
    ASSERT_TRUE(eventually([&] { return reports.count("connected") == 2; }));
    EXPECT_EQ(reports.all(), (std::vector<std::string>{"connected", "disconnected:0", "connected"}));
    EXPECT_EQ(accessory.liveObjects(), 1);
}

TEST_F(TransportTest, ReadErrorGivesOneDisconnectAndEnumerationResumes) {
    bus.plug(accessory);
    connect();
    // Taken off the bus before the read fails; otherwise the next enumeration would connect it
    // again and liveObjects() might not stay at 0.
    bus.unplugAll();
    accessory.queueReadError(-4);
    ASSERT_TRUE(eventually([&] { return reports.count("disconnected:0") == 1; }));
    EXPECT_TRUE(eventually([&] { return accessory.liveObjects() == 0; }));
    int before = bus.enumerations();
    // Two more enumerations than counted, since one may have been under way when `before` was
    // read.
    ASSERT_TRUE(eventually([&] { return bus.enumerations() > before + 1; }));
    EXPECT_EQ(reports.count("disconnected:0"), 1);

    bus.plug(accessory);
    ASSERT_TRUE(eventually([&] { return reports.count("connected") == 2; }));
}

// Letting a device go after a read error must not depend on someone listening for data.
TEST_F(TransportTest, ReadErrorLetsTheDeviceGoEvenWithoutDataCallback) {
    link.setDataCallbacks(nullptr, nullptr);
    bus.plug(accessory);
    connect();
    bus.unplugAll();
    accessory.queueReadError(-1);
    ASSERT_TRUE(eventually([&] { return reports.count("disconnected:0") == 1; }));
}

TEST_F(TransportTest, RefusedDevicesAreNeverOpenedAndAllDestroyed) {
    setAccept([](AccessoryDevice&) { return false; });
    bus.plug(accessory);
    link.start();
    // The device is listed again at each enumeration, so three of them show that it is refused
    // every time and not just once. The link is stopped before the counts, so that no listing is
    // holding objects.
    ASSERT_TRUE(eventually([&] { return bus.enumerations() >= 3; }));
    link.stop();
    EXPECT_EQ(accessory.count("open"), 0);
    EXPECT_EQ(accessory.liveObjects(), 0);
    EXPECT_TRUE(reports.all().empty());
}

// A missing filter accepts nothing, the reverse of this fixture's default filter, which accepts
// everything.
TEST_F(TransportTest, NoFilterOpensNothing) {
    link.setConnectionCallbacks(nullptr, nullptr, nullptr, nullptr);
    bus.plug(accessory);
    link.start();
    ASSERT_TRUE(eventually([&] { return bus.enumerations() >= 2; }));
    link.stop();
    EXPECT_EQ(accessory.count("open"), 0);
    EXPECT_EQ(accessory.liveObjects(), 0);
}

// Product 8 is refused by the filter and leaves no report, product 10 is accepted but fails with
// -3, and product 7 connects. The failure must not end the search through the devices listed.
TEST_F(TransportTest, DeviceThatFailsToOpenIsReportedAndTheNextAcceptedIsTried) {
    FakeAccessory refused{0x1234, 8};
    FakeAccessory broken{0x1234, 10};
    broken.setOpenResult(-3);
    setAccept([](AccessoryDevice& d) { return d.productId() != 8; });
    bus.plug(refused);
    bus.plug(broken);
    bus.plug(accessory);
    connect();
    EXPECT_EQ(reports.all(), (std::vector<std::string>{"failed:-3", "connected"}));
    EXPECT_EQ(refused.count("open"), 0);
    EXPECT_EQ(broken.liveObjects(), 1);  // its last object, to know it again when it is listed
    EXPECT_EQ(refused.liveObjects(), 0);
    EXPECT_EQ(accessory.liveObjects(), 1);
    link.stop();  // before the local accessories go
    EXPECT_EQ(broken.liveObjects(), 0);
}

TEST_F(TransportTest, DeviceThatFailsToOpenIsTriedAgainAfterTheRetryIntervalUntilItOpensOrLeaves) {
    constexpr auto kRetry = 400ms;
    link.setOpenRetryInterval(kRetry);
    link.setFailedDeviceLeftCallback(
        [this](AccessoryCommunication*, AccessoryDevice*) { reports.add("left"); });
    accessory.setOpenResult(-6);
    bus.plug(accessory);
    link.start();
    ASSERT_TRUE(eventually([&] { return accessory.count("open") == 1; }));
    // Taken after the first open was noticed, so a little late; the measured wait can come out
    // shorter than the interval, hence the 10 ms allowed below.
    const auto firstTry = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventually([&] { return accessory.count("open") == 2; }));
    // The enumerations in between (one every idle pass) left it alone.
    EXPECT_GE(std::chrono::steady_clock::now() - firstTry, kRetry - 10ms);
    EXPECT_GE(bus.enumerations(), 4);

    // Gone from the bus: said once, and when it comes back it is a new device, tried at once
    // (not an hour after its last failure).
    link.setOpenRetryInterval(std::chrono::hours(1));
    bus.unplugAll();
    ASSERT_TRUE(eventually([&] { return reports.count("left") == 1; }));
    EXPECT_EQ(accessory.liveObjects(), 0);
    accessory.setOpenResult(0);
    bus.plug(accessory);
    ASSERT_TRUE(eventually([&] { return reports.count("connected") == 1; }));
    link.stop();
    // Each failed try was reported once.
    EXPECT_EQ(reports.count("failed:-6"), accessory.count("open") - 1);
    EXPECT_EQ(reports.count("left"), 1);
}

TEST_F(TransportTest, UnlistableBusMeansNoDevicesAndPollingAtTheIdleInterval) {
    // The accessory is plugged in although listing fails, so the empty log shows that a failed
    // listing counts as no devices. Once listing works, the same thread connects without a
    // restart.
    bus.setFailing(true);
    bus.plug(accessory);
    // Taken before the start: the first listing and part of the first sleep may be over by
    // the time start() returns.
    auto started = std::chrono::steady_clock::now();
    link.start();
    ASSERT_TRUE(eventually([&] { return bus.enumerations() >= 3; }));
    auto elapsed = std::chrono::steady_clock::now() - started;
    // Three listings need at least two idle sleeps: the thread waits between tries, it does not spin.
    EXPECT_GE(elapsed, 2 * std::chrono::milliseconds(AccessoryCommunication::kIdlePassIntervalMs) - 5ms);
    EXPECT_TRUE(reports.all().empty());
    EXPECT_TRUE(link.isRunning());

    bus.setFailing(false);
    ASSERT_TRUE(eventually([&] { return reports.count("connected") == 1; }));
}

TEST_F(TransportTest, StopWhileAReadIsPendingJoinsAndLetsTheDeviceGo) {
    bus.plug(accessory);
    connect();
    // Makes stop() arrive while the thread is inside a read, the case where joining could hang.
    ASSERT_TRUE(eventually([&] { return accessory.readPending(); }));
    link.stop();
    EXPECT_FALSE(link.isRunning());
    EXPECT_EQ(reports.count("disconnected:0"), 1);
    EXPECT_EQ(accessory.liveObjects(), 0);

    // The thread can be started again and finds the device.
    connect(2);
}

// With no device held there is no disconnect to report, so the log stays empty.
TEST_F(TransportTest, StopWithoutDeviceEndsTheIdleSleepAtOnce) {
    link.start();
    ASSERT_TRUE(eventually([&] { return bus.enumerations() >= 1; }));
    link.stop();
    EXPECT_FALSE(link.isRunning());
    EXPECT_TRUE(reports.all().empty());
}

// The thread was never started: clearWriteQueue reports on the calling thread before it returns,
// so the log is compared without waiting. No device is held, hence the three null devices.
TEST_F(TransportTest, ClearingTheQueueReportsEachRequestAsFailed) {
    static const uint8_t packet[] = {0xAA};
    ASSERT_TRUE(link.write(packet, 1, 1, false));
    ASSERT_TRUE(link.write(ownedPacket({0xAA, 0x02}), 2, 2, true));
    ASSERT_TRUE(link.write(ownedPacket({0xAA, 0x03}), 2, 3, true));
    EXPECT_TRUE(link.clearWriteQueue(true));
    EXPECT_EQ(reports.all(), (std::vector<std::string>{"written:1:-1", "written:2:-1", "written:3:-1"}));
    EXPECT_EQ(reports.writeDevices(), (std::vector<bool>{false, false, false}));

    // The queue is empty now: a connected device gets nothing written.
    bus.plug(accessory);
    connect();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(accessory.count("write:1") + accessory.count("write:2"), 0);
}

TEST_F(TransportTest, ClearingWithADeviceHeldReportsThatDevice) {
    // Every write fails, so each request is either dropped by the I/O thread after its one try or
    // cleared here while the I/O thread may be writing the head request; both reports name the
    // held device.
    accessory.setChunkLimit(0);
    // With a limit of 0 every write takes nothing, which ends its request as failed.
    bus.plug(accessory);
    connect();
    static const uint8_t packet[] = {0xAA};
    for (int tag = 1; tag <= 20; ++tag) {
        ASSERT_TRUE(link.write(packet, 1, tag, false));
    }
    link.clearWriteQueue(true);
    // Which side reports a given request depends on timing, but the total is 20 either way. The
    // wait is needed because the I/O thread may still be finishing the head request after the
    // clear returns.
    ASSERT_TRUE(eventually([&] { return reports.startingWith("written:").size() == 20; }));
    for (bool present : reports.writeDevices()) {
        EXPECT_TRUE(present);
    }
}

// The requests are dropped all the same, and the call still returns true.
TEST_F(TransportTest, ClearingWithoutNotifyReportsNothing) {
    ASSERT_TRUE(link.write(ownedPacket({0xAA}), 1, 1, true));
    EXPECT_TRUE(link.clearWriteQueue(false));
    EXPECT_TRUE(reports.all().empty());
}

TEST(TransportLifetime, DestroyingTheTransportDropsAndReportsQueuedRequests) {
    FakeBus bus;
    // Declared outside the block because the callback writes to it while the transport is being
    // destroyed. It has no lock: it is read only after the destructor has ended.
    std::vector<std::string> reports;
    {
        AccessoryCommunication link(bus);
        link.setDataCallbacks(nullptr,
                              [&](AccessoryCommunication*, AccessoryDevice*, int32_t tag, int32_t status) {
                                  reports.push_back(std::to_string(tag) + ":" + std::to_string(status));
                              });
        uint8_t* data = static_cast<uint8_t*>(std::malloc(3));
        std::memset(data, 0xAA, 3);
        ASSERT_TRUE(link.write(data, 3, 5, true));
        // No device was plugged in, so the request is still queued when the running transport is
        // destroyed here, and it ends with -1.
        link.start();
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"5:-1"}));
}

// Refused data must not enter the queue either: clearing it with notification afterwards reports
// nothing.
TEST(TransportWrite, RefusesAbsentOrEmptyData) {
    FakeBus bus;
    AccessoryCommunication link(bus);
    int reported = 0;
    link.setDataCallbacks(nullptr,
                          [&](AccessoryCommunication*, AccessoryDevice*, int32_t, int32_t) { ++reported; });
    static const uint8_t packet[] = {0xAA};
    EXPECT_FALSE(link.write(nullptr, 4, 1, false));
    EXPECT_FALSE(link.write(packet, 0, 1, false));
    EXPECT_FALSE(link.write(packet, -1, 1, false));
    link.clearWriteQueue(true);
    EXPECT_EQ(reported, 0);
}

TEST(TransportWrite, ReportConnectedCallsTheCallbackWithoutDevice) {
    FakeBus bus;
    AccessoryCommunication link(bus);
    EXPECT_TRUE(link.reportConnected());  // no callback: nothing to call
    std::vector<AccessoryDevice*> devices;
    link.setConnectionCallbacks(
        nullptr, [&](AccessoryCommunication*, AccessoryDevice* d) { devices.push_back(d); }, nullptr,
        nullptr);
    EXPECT_TRUE(link.reportConnected());
    // One null entry, not an empty list: the callback was called, and without a device.
    EXPECT_EQ(devices, (std::vector<AccessoryDevice*>{nullptr}));
}

}  // namespace
