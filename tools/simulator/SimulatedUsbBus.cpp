/*
 * Puts a simulated accessory on a umockdev testbed and answers usbfs requests in the kernel's
 * place, so that a libusb program sees a USB device. Plugging in adds the device, attaches
 * handle() to its node and announces it. Submitted transfers queue in the Node of their address:
 * control requests and bulk writes finish at submission, bulk reads once a reap finds the
 * accessory has bytes due. A reap that finds nothing finished is retried from a timer, so the
 * default GLib main context has to run. Old nodes stay until the destructor, which lets a host
 * collect its transfers after an unplug.
 */
#include "simulator/SimulatedUsbBus.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Also the 1 in usb1 and in 1-1 of the path below; the numbers have to agree.
constexpr int kBusNumber = 1;
constexpr const char* kSysfsPath = "/devices/pci0000:00/0000:00:14.0/usb1/1-1";
// A reap that finds no finished transfer waits this long for one before it says so: the
// simulated device file is always ready for poll(), so libusb asks again at once, and without
// the wait its USB thread and this process would spin on the requests.
constexpr guint kReapPollMs = 2;
// Counted for a non-blocking reap only: five polls 2 ms apart make about 10 ms before EAGAIN.
constexpr int kReapPolls = 5;

// Events and removal take the path with /sys in front, the P: line of the description without it.
std::string sysfsPath() {
    return std::string("/sys") + kSysfsPath;
}

// String descriptor n is entry n - 1. The product is null because completeControl() puts the
// model's name there.
const char* const kStrings[] = {"Tavik", nullptr, "SIM0000001"};  // manufacturer, product, serial

const char* modelName(SimulatedModel model) {
    switch (model) {
        case SimulatedModel::Tavik:
            return "Tavik";
        case SimulatedModel::TavikPro:
            return "Tavik Pro";
        case SimulatedModel::TavikJ4x:
            return "Tavik J4x";
        case SimulatedModel::TavikQ7x:
            return "Tavik Q7x";
        case SimulatedModel::TavikM6x:
            return "Tavik M6x";
        case SimulatedModel::TavikM3x:
            return "Tavik M3x";
    }
    return "Tavik";
}

// Configuration 1: interface 0, and interface 1 whose alternate setting 1 has the bulk
// endpoints OUT 0x03 and IN 0x84.
std::vector<uint8_t> descriptors(int32_t vendorId, int32_t productId) {
    // The 18-byte device descriptor. Two-byte fields go low byte first, so product id 0x1234
    // becomes 0x34, 0x12. The 1, 2, 3 before the last byte are the string indexes that
    // completeControl() answers.
    std::vector<uint8_t> d = {18,
                              1,
                              0x00,
                              0x02,
                              0,
                              0,
                              0,
                              64,
                              static_cast<uint8_t>(vendorId),
                              static_cast<uint8_t>(vendorId >> 8),
                              static_cast<uint8_t>(productId),
                              static_cast<uint8_t>(productId >> 8),
                              0x00,
                              0x01,
                              1,
                              2,
                              3,
                              1};
    // The third byte is the length of the whole block: 9 for the configuration, 3 x 9 for the
    // interfaces and 2 x 7 for the endpoints make 50. Adding or removing a descriptor means
    // changing it. The current is in units of 2 mA, hence 50 for 100 mA.
    const std::vector<uint8_t> configuration = {
        9, 2, 50,   0, 2,    1,    0, 0x80, 50,  // 2 interfaces, value 1, bus powered, 100 mA
        9, 4, 0,    0, 0,    0xFF, 0, 0,    0,   // interface 0
        9, 4, 1,    0, 0,    0xFF, 0, 0,    0,   // interface 1, alternate setting 0: no endpoints
        9, 4, 1,    1, 2,    0xFF, 0, 0,    0,   // interface 1, alternate setting 1
        7, 5, 0x03, 2, 0x00, 0x02, 0,            // bulk OUT 0x03, 512 bytes
        7, 5, 0x84, 2, 0x00, 0x02, 0,            // bulk IN 0x84, 512 bytes
    };
    d.insert(d.end(), configuration.begin(), configuration.end());
    return d;
}

// Writes through to the client's memory. It suits the int fields of usbdevfs_urb only, as it
// always writes four bytes.
void setField(UMockdevIoctlData* urb, size_t offset, int32_t value) {
    umockdev_ioctl_data_update(urb, offset, reinterpret_cast<guint8*>(&value), sizeof value);
}

}  // namespace

// A transfer submitted but not yet reaped. It holds one reference to `urb` and one to `buffer`,
// released by finishReap() or the bus's destructor. `status` is 0 or a negative errno, as the
// kernel reports it.
struct SimulatedUsbBus::Urb {
    UMockdevIoctlData* urb = nullptr;     // the client's struct usbdevfs_urb
    // Null for a transfer of length zero.
    UMockdevIoctlData* buffer = nullptr;  // its buffer
    uint8_t type = 0;
    uint8_t endpoint = 0;
    int32_t length = 0;
    // Final once set: fillReads(), discard() and noticeUnplugged() leave a finished transfer's
    // result alone.
    bool done = false;
    int32_t status = 0;
    int32_t actual = 0;
};

// One device address the accessory had on the bus: a replug is a new address, as on hardware.
struct SimulatedUsbBus::Node {
    SimulatedUsbBus* bus = nullptr;
    SimulatedAccessory* accessory = nullptr;  // the one plugged in at this address
    UMockdevIoctlBase* handler = nullptr;
    std::string devnode;
    // Set on unplugging and not cleared again; from then on only reaps and discards are served
    // here.
    bool gone = false;
    // In order of submission, which is the order in which reads receive packets.
    std::deque<Urb> urbs;
};

// A reap waiting for a transfer to finish.
struct SimulatedUsbBus::Wait {
    // Stays at the same address when nodes_ grows, because nodes_ holds pointers to the nodes.
    Node* node = nullptr;
    UMockdevIoctlClient* client = nullptr;
    UMockdevIoctlData* arg = nullptr;
    bool forever = false;
    int polls = 0;
};

// The accessory is borrowed, not owned. The testbed has to exist before plugIn() adds the device
// to it.
SimulatedUsbBus::SimulatedUsbBus(SimulatedAccessory& accessory) : accessory_(&accessory) {
    testbed_ = umockdev_testbed_new();
    plugIn();
}

SimulatedUsbBus::~SimulatedUsbBus() {
    for (auto& node : nodes_) {
        // Transfers the client never reaped still hold their references.
        for (Urb& urb : node->urbs) {
            g_object_unref(urb.urb);
            if (urb.buffer != nullptr) {
                g_object_unref(urb.buffer);
            }
        }
        g_object_unref(node->handler);
    }
    g_object_unref(testbed_);
}

std::string SimulatedUsbBus::rootDir() const {
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    std::string text = root;
    g_free(root);
    return text;
}

// Describes the device in umockdev's text format: P: is the sysfs path, N: the node, E: udev
// properties, A: sysfs attributes, H: a binary attribute in hexadecimal. At address 2 the node is
// bus/usb/001/002 and devnum is 2.
std::string SimulatedUsbBus::deviceDescription() const {
    char head[512];
    const int vendor = accessory_->vendorId();
    const int product = accessory_->productId();
    std::snprintf(
        head, sizeof head,
        "P: %s\nN: bus/usb/%03d/%03d\nE: DEVNAME=/dev/bus/usb/%03d/%03d\nE: DEVTYPE=usb_device\n"
        "E: DRIVER=usb\nE: PRODUCT=%x/%x/100\nE: SUBSYSTEM=usb\nE: BUSNUM=%03d\nE: DEVNUM=%03d\n"
        "A: busnum=%d\nA: devnum=%d\nA: idVendor=%04x\nA: idProduct=%04x\nA: bConfigurationValue=1\n"
        "A: bNumConfigurations=1\nA: speed=480\nH: descriptors=",
        kSysfsPath, kBusNumber, deviceAddress_, kBusNumber, deviceAddress_, vendor, product, kBusNumber,
        deviceAddress_, kBusNumber, deviceAddress_, vendor, product);
    // The text so far ends in "descriptors=" without a newline, so the 68 bytes follow on that
    // line as 136 digits.
    std::string text = head;
    for (uint8_t byte : descriptors(vendor, product)) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        text += hex;
    }
    return text + "\n";
}

// The order matters: a program may open the node as soon as it gets the "add" event, so the
// handler and the permission have to be in place by then.
void SimulatedUsbBus::addDevice() {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, deviceDescription().c_str(), &error)) {
        std::fprintf(stderr, "simulator: cannot add the device: %s\n", error->message);
        g_error_free(error);
        return;
    }
    auto node = std::make_unique<Node>();
    node->bus = this;
    node->accessory = accessory_;
    node->handler = umockdev_ioctl_base_new();
    char devnode[64];
    std::snprintf(devnode, sizeof devnode, "/dev/bus/usb/%03d/%03d", kBusNumber, deviceAddress_);
    node->devnode = devnode;
    // The handler gets the node's address, which stays valid when the unique_ptr moves into nodes_
    // below.
    g_signal_connect(
        node->handler, "handle-ioctl",
        G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) -> gboolean {
            Node* n = static_cast<Node*>(data);
            return n->bus->handle(*n, client);
        }),
        node.get());
    if (!umockdev_testbed_attach_ioctl(testbed_, devnode, node->handler, &error)) {
        std::fprintf(stderr, "simulator: cannot answer the device's requests: %s\n", error->message);
        g_error_free(error);
    }
    nodes_.push_back(std::move(node));
    applyNodePermission();  // before the program hears of the device
    umockdev_testbed_uevent(testbed_, sysfsPath().c_str(), "add");
}

// Holds for the present node and for later ones, since addDevice() applies it again. A file that
// is already open is not affected.
void SimulatedUsbBus::setOpenRefused(bool refused) {
    openRefused_ = refused;
    applyNodePermission();
}

void SimulatedUsbBus::applyNodePermission() {
    if (!plugged_ || nodes_.empty()) {
        return;
    }
    const std::string path = rootDir() + nodes_.back()->devnode;
    if (chmod(path.c_str(), openRefused_ ? 0 : 0666) != 0) {
        std::fprintf(stderr, "simulator: cannot change the permission of %s: %s\n", path.c_str(),
                     std::strerror(errno));
    }
}

// The event goes first, while the device it describes is still in the testbed.
void SimulatedUsbBus::removeDevice() {
    umockdev_testbed_uevent(testbed_, sysfsPath().c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, sysfsPath().c_str());
}

void SimulatedUsbBus::unplug() {
    if (!plugged_) {
        return;
    }
    accessory_->unplug();
    noticeUnplugged();
}

// The bus's half of an unplug. It is separate from unplug() because an accessory can also vanish
// by itself in the middle of a packet, which fillReads() notices.
void SimulatedUsbBus::noticeUnplugged() {
    if (!plugged_) {
        return;
    }
    plugged_ = false;
    Node& node = *nodes_.back();
    node.gone = true;
    // Open reads end with ENODEV, so that a waiting reap returns them. Transfers already finished
    // keep their result, including half a packet.
    for (Urb& urb : node.urbs) {
        if (!urb.done) {
            urb.done = true;
            urb.status = -ENODEV;
        }
    }
    removeDevice();
}

// Ignored while a device is plugged in. Old nodes keep the accessory they had; the new one appears
// with the next plugIn().
void SimulatedUsbBus::replaceAccessory(SimulatedAccessory& accessory) {
    if (!plugged_) {
        accessory_ = &accessory;
    }
}

void SimulatedUsbBus::plugIn() {
    if (plugged_) {
        return;
    }
    accessory_->plugIn();
    ++deviceAddress_;
    // Set before addDevice(), because applyNodePermission() does nothing while this is false.
    plugged_ = true;
    addDevice();
}

// Returns TRUE throughout, meaning the request is taken. The client then blocks until
// umockdev_ioctl_client_complete() is called, here or later from a reap's timer.
bool SimulatedUsbBus::handle(Node& node, UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    // Linux packs the argument's size into the request number from bit 16 up: 0x8004551A gives 4
    // bytes.
    const size_t size = (request >> 16) & 0x3FFF;
    // Reaps and discards come before the check for a vanished device, since a host still has to
    // collect its open transfers after an unplug.
    if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
        reap(node, client, arg, request == USBDEVFS_REAPURB);
        return TRUE;
    }
    if (request == USBDEVFS_DISCARDURB) {
        discard(node, client, arg);
        return TRUE;
    }
    if (node.gone) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            // The first flag lets libusb submit a long transfer as one URB instead of splitting
            // it; the second announces that reaping works after an unplug.
            uint32_t capabilities = USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            UMockdevIoctlData* out = umockdev_ioctl_data_resolve(arg, 0, size, nullptr);
            if (out != nullptr) {
                umockdev_ioctl_data_update(out, 0, reinterpret_cast<guint8*>(&capabilities),
                                           sizeof capabilities);
                g_object_unref(out);
            }
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        case USBDEVFS_CLAIMINTERFACE:
            // busyClaim refuses a single claim, claimsBusy refuses them for as long as it is set.
            if (faults_.busyClaim || faults_.claimsBusy) {
                faults_.busyClaim = false;
                ++busyClaims_;
                umockdev_ioctl_client_complete(client, -1, EBUSY);
            } else {
                umockdev_ioctl_client_complete(client, 0, 0);
            }
            return TRUE;
        // Only counted: a simulated stall ends with the one read it hits, so there is no halt to
        // clear.
        case USBDEVFS_CLEAR_HALT:
            ++haltsCleared_;
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        case USBDEVFS_RELEASEINTERFACE:
        case USBDEVFS_SETINTERFACE:
        case USBDEVFS_SETCONFIGURATION:
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        case USBDEVFS_SUBMITURB:
            submit(node, client, arg);
            return TRUE;
        default:
            umockdev_ioctl_client_complete(client, -1, ENOTTY);
            return TRUE;
    }
}

// Answers a control transfer at once. Its buffer starts with the 8-byte setup packet and the reply
// goes behind it; `actual` counts the reply alone.
void SimulatedUsbBus::completeControl(Urb& urb) {
    urb.done = true;
    urb.status = 0;
    urb.actual = 0;
    if (urb.buffer == nullptr || urb.length < 8) {
        urb.status = -EPIPE;
        return;
    }
    const uint8_t* setup = urb.buffer->data;
    // The high byte is the descriptor type and the low byte its index: 0x0302 asks for string 2,
    // the product name.
    const uint16_t value = static_cast<uint16_t>(setup[2] | (setup[3] << 8));
    const uint16_t wanted = static_cast<uint16_t>(setup[6] | (setup[7] << 8));
    std::vector<uint8_t> reply;
    if (setup[0] == 0x80 && setup[1] == 6 && (value >> 8) == 3) {  // GET_DESCRIPTOR of a string
        const int index = value & 0xFF;
        if (index == 0) {
            reply = {4, 3, 0x09, 0x04};  // English (United States)
        } else if (index <= 3) {
            const char* text = index == 2 ? modelName(accessory_->model()) : kStrings[index - 1];
            // Strings go out as UTF-16, low byte first, so each ASCII character gets a zero byte.
            // The length is filled in afterwards: "Tavik" gives 2 + 5 x 2 = 12.
            reply = {0, 3};
            for (const char* c = text; *c != '\0'; ++c) {
                reply.push_back(static_cast<uint8_t>(*c));
                reply.push_back(0);
            }
            reply[0] = static_cast<uint8_t>(reply.size());
        }
    } else if (setup[0] == 0x80 && setup[1] == 6 && (value >> 8) == 1) {  // the device descriptor
        const std::vector<uint8_t> all = descriptors(accessory_->vendorId(), accessory_->productId());
        reply.assign(all.begin(), all.begin() + 18);
    }
    if (reply.empty()) {
        urb.status = -EPIPE;  // a request the device does not know stalls the control pipe
        return;
    }
    // Limited by the reply, by what the host asked for and by the room behind the setup packet. A
    // host asking for 4 bytes of a 12-byte string gets 4, the first of which still says 12.
    const int32_t n = std::min<int32_t>({static_cast<int32_t>(reply.size()), wanted, urb.length - 8});
    umockdev_ioctl_data_update(urb.buffer, 8, reply.data(), n);
    urb.actual = n;
}

// Once the URB can be read the request itself succeeds; a failed transfer shows only in the status
// that a later reap returns.
void SimulatedUsbBus::submit(Node& node, UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    if (data == nullptr) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    usbdevfs_urb fields;
    std::memcpy(&fields, data->data, sizeof fields);
    Urb urb;
    urb.urb = data;
    urb.type = fields.type;
    urb.endpoint = fields.endpoint;
    urb.length = fields.buffer_length;
    if (urb.length > 0) {
        urb.buffer = umockdev_ioctl_data_resolve(data, offsetof(usbdevfs_urb, buffer), urb.length, nullptr);
    }
    if (urb.type == USBDEVFS_URB_TYPE_CONTROL) {
        completeControl(urb);
    } else if (urb.type != USBDEVFS_URB_TYPE_BULK) {
        urb.done = true;
        urb.status = -EINVAL;
    } else if ((urb.endpoint & 0x80) == 0) {
        // Bit 7 of the endpoint is clear for OUT. The accessory takes the command here, before the
        // host's submission returns.
        const int32_t result =
            urb.buffer != nullptr ? node.accessory->write(urb.buffer->data, urb.length) : 0;
        urb.done = true;
        // A vanished device (-4) becomes ENODEV and another failure, such as -1, EPROTO; both
        // report 0 bytes sent.
        urb.status = result >= 0 ? 0 : result == SimulatedAccessory::kNoDevice ? -ENODEV : -EPROTO;
        urb.actual = std::max(result, 0);
    } else if (faults_.stallNextRead) {
        faults_.stallNextRead = false;
        urb.done = true;
        urb.status = -EPIPE;
    }
    // Queued before the client is released, as its next request may be the reap.
    node.urbs.push_back(urb);
    umockdev_ioctl_client_complete(client, 0, 0);
}

// Hands what the accessory has due to the open bulk reads, oldest first, with one take() for each
// read.
void SimulatedUsbBus::fillReads(Node& node) {
    std::vector<uint8_t> bytes;
    for (Urb& urb : node.urbs) {
        if (urb.done || (urb.endpoint & 0x80) == 0 || urb.type != USBDEVFS_URB_TYPE_BULK) {
            continue;
        }
        bytes.resize(static_cast<size_t>(std::max(urb.length, 0)));
        const int32_t n = node.accessory->take(bytes.data(), urb.length);
        // Nothing is due, so the later reads wait too.
        if (n == 0) {
            break;
        }
        urb.done = true;
        if (n < 0) {
            urb.status = -ENODEV;
        } else {
            umockdev_ioctl_data_update(urb.buffer, 0, bytes.data(), n);
            urb.actual = n;
        }
        if (!node.accessory->plugged() && plugged_ && &node == nodes_.back().get()) {
            // Pulled out in the middle of a packet: the bus sees the device go once this
            // transfer has handed over its half.
            g_idle_add(
                [](gpointer self) -> gboolean {
                    static_cast<SimulatedUsbBus*>(self)->noticeUnplugged();
                    return G_SOURCE_REMOVE;
                },
                this);
            break;
        }
    }
}

// Tries to answer a reap. True means the request is over and must not be answered again; false
// means nothing has finished and the caller should retry. With `lastTry` it gives EAGAIN instead
// of false.
bool SimulatedUsbBus::finishReap(Node& node, UMockdevIoctlClient* client, UMockdevIoctlData* arg,
                                 bool lastTry) {
    // The client went away while its reap waited, so there is nobody to answer.
    if (!umockdev_ioctl_client_get_connected(client)) {
        return true;
    }
    fillReads(node);
    // The first finished transfer, not the first submitted: a write overtakes an older read that
    // still waits for data.
    auto done = std::find_if(node.urbs.begin(), node.urbs.end(), [](const Urb& u) { return u.done; });
    if (done == node.urbs.end()) {
        // ENODEV comes only after the last transfer has been collected; until then each reap
        // returns one of them.
        if (node.gone && node.urbs.empty()) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return true;
        }
        if (lastTry) {
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return true;
        }
        return false;
    }
    // The results have to be in the client's URB before the client is told which one finished.
    setField(done->urb, offsetof(usbdevfs_urb, status), done->status);
    setField(done->urb, offsetof(usbdevfs_urb, actual_length), done->actual);
    UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
    if (pointer != nullptr) {
        // The client gets back the address of its own URB, by which it recognises the transfer.
        umockdev_ioctl_data_set_ptr(pointer, 0, done->urb);
        g_object_unref(pointer);
    }
    // Gives back the references taken in submit(); erasing the entry does not release them.
    g_object_unref(done->urb);
    if (done->buffer != nullptr) {
        g_object_unref(done->buffer);
    }
    node.urbs.erase(done);
    umockdev_ioctl_client_complete(client, 0, 0);
    return true;
}

// Even a non-blocking reap gets a short wait. It runs on a timer, so the main loop stays free to
// serve other requests meanwhile.
void SimulatedUsbBus::reap(Node& node, UMockdevIoctlClient* client, UMockdevIoctlData* arg, bool wait) {
    if (finishReap(node, client, arg, false)) {
        return;
    }
    auto* waiting = new Wait;
    waiting->node = &node;
    // The answer comes after the handler has returned, so the client and the argument need
    // references of their own until then.
    waiting->client = static_cast<UMockdevIoctlClient*>(g_object_ref(client));
    waiting->arg = static_cast<UMockdevIoctlData*>(g_object_ref(arg));
    waiting->forever = wait;
    g_timeout_add(
        kReapPollMs,
        [](gpointer data) -> gboolean {
            Wait* w = static_cast<Wait*>(data);
            // A blocking reap is never on its last try: it ends with a finished transfer, an
            // unplug or the client's departure.
            const bool last = !w->forever && ++w->polls >= kReapPolls;
            if (!w->node->bus->finishReap(*w->node, w->client, w->arg, last)) {
                return G_SOURCE_CONTINUE;
            }
            g_object_unref(w->client);
            g_object_unref(w->arg);
            delete w;
            return G_SOURCE_REMOVE;
        },
        waiting);
}

// Cancels a transfer. The argument is itself the address of the client's URB, which is compared
// with the address each queued one came from.
void SimulatedUsbBus::discard(Node& node, UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    gulong address = 0;
    if (arg->data != nullptr && arg->data_len >= static_cast<gint>(sizeof address)) {
        std::memcpy(&address, arg->data, sizeof address);
    }
    for (Urb& urb : node.urbs) {
        if (urb.urb->client_addr == address) {
            // A cancelled transfer stays queued, as the host still expects to reap it, with
            // ENOENT. One that had already finished keeps its data and status.
            if (!urb.done) {
                urb.done = true;
                urb.status = -ENOENT;
            }
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        }
    }
    // No such transfer is queued, for instance because it has already been reaped.
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}
