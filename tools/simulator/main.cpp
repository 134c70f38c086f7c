// tavik_accessory_simulator: plugs one simulated accessory into a simulated USB bus and starts a
// program on that bus, with the family's vendor id and the simulated Q7x's key in its settings
// store; ends when the program ends, with its exit status.
//
//   tavik_accessory_simulator --model Pro [--vendor-id 1a2b] [--fresh-settings] [--reply-fd N]
//                             [--silent] [--busy] [--refuse-open] -- build/tavik [arguments]
//
// --silent, --busy and --refuse-open start the accessory with that fault (as "silent on", "busy on"
// and "refuse-open on" below). A program started as root with --refuse-open runs without root's
// file-access override, so that a device node without permission refuses it as it refuses a user.
//
// While the program runs, each line on standard input is one command, and each command gets one
// line of answer ("ok ..." or "error ...") on the reply descriptor (standard output unless
// --reply-fd names another):
//   unplug | unplug-mid-packet | plug          the accessory pulled out (half a packet sent) or back
//   fail-write | stall | busy-claim            the next write fails, the next read finds the
//                                              endpoint halted, the next claim finds it taken
//   busy on|off                                every claim finds it taken / none does
//   refuse-open on|off                         the device node without permission / with it
//   silent on|off                              the accessory answers nothing / again
//   battery VOLTS                              what the Q7x reports as its battery voltage
//   other-key | own-key                        the Q7x's key differs from the stored one / is it
//   model NAME                                 while unplugged: the next plug brings a new
//                                              accessory of that model
//   count ID | last ID | commands              commands received whose byte 2 is ID (decimal):
//                                              how many, the last one in hex; every one in hex
//   halts | plugged | streaming                halts cleared; yes or no; none, spectrum or power
//   busy-claims                                claims refused as busy
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <linux/capability.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "accessory/AccessoryDeviceFilter.h"
#include "accessory/AuthenticationSettings.h"
#include "simulator/SimulatedAccessory.h"
#include "simulator/SimulatedUsbBus.h"

namespace {

struct Options {
    SimulatedModel model = SimulatedModel::TavikPro;
    int32_t vendorId = 0x1a2b;
    bool freshSettings = false;
    bool silent = false;
    bool busy = false;
    bool refuseOpen = false;
    int replyFd = STDOUT_FILENO;
    std::vector<std::string> program;
};

bool parseModel(const std::string& name, SimulatedModel* model) {
    const struct {
        const char* name;
        SimulatedModel model;
    } names[] = {{"tavik", SimulatedModel::Tavik},  {"pro", SimulatedModel::TavikPro},
                 {"j4x", SimulatedModel::TavikJ4x}, {"q7x", SimulatedModel::TavikQ7x},
                 {"m6x", SimulatedModel::TavikM6x}, {"m3x", SimulatedModel::TavikM3x}};
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(g_ascii_tolower(c));
    }
    if (lower.rfind("tavik", 0) == 0 && lower.size() > 5) {
        lower = lower.substr(lower[5] == ' ' || lower[5] == '-' ? 6 : 5);
    }
    for (const auto& entry : names) {
        if (lower == entry.name) {
            *model = entry.model;
            return true;
        }
    }
    return false;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: tavik_accessory_simulator --model Tavik|Pro|J4x|Q7x|M6x|M3x [--vendor-id HEX] "
        "[--fresh-settings] [--reply-fd N] [--silent] [--busy] [--refuse-open] -- PROGRAM [ARGUMENTS]\n");
    return 2;
}

bool parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--") {
            options->program.assign(argv + i + 1, argv + argc);
            return !options->program.empty();
        } else if (arg == "--model" && hasValue) {
            if (!parseModel(argv[++i], &options->model)) {
                return false;
            }
        } else if (arg == "--vendor-id" && hasValue) {
            options->vendorId = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 16));
        } else if (arg == "--reply-fd" && hasValue) {
            options->replyFd = std::atoi(argv[++i]);
        } else if (arg == "--silent") {
            options->silent = true;
        } else if (arg == "--fresh-settings") {
            options->freshSettings = true;
        } else if (arg == "--busy") {
            options->busy = true;
        } else if (arg == "--refuse-open") {
            options->refuseOpen = true;
        } else {
            return false;
        }
    }
    return false;
}

std::string configHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0') {
        return config;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.config";
}

// The program opens only accessories of the vendor id in its store, and authenticates the Q7x
// with the key there.
bool storeSettings(int32_t vendorId) {
    const std::string folder = configHome() + "/Tavik";
    g_mkdir_with_parents(folder.c_str(), 0700);
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "/UserDefault.db").c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "simulator: cannot open the settings store: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    bool ok =
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS user_default(key TEXT PRIMARY KEY NOT NULL, value)",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    char vendor[8];
    std::snprintf(vendor, sizeof vendor, "%04x", static_cast<unsigned>(vendorId));
    const AuthenticationSecrets key = simulatedAccessoryKey();
    const struct {
        const char* key;
        std::string text;
        int64_t number;
    } rows[] = {{AccessoryDeviceFilter::kVendorIdKey, vendor, 0},
                {kAuthKeySetting, keyDigits(key), 0},
                {kAuthRoundConstantSetting, "", key.roundConstant},
                {kAuthAddendSetting, "", key.addend}};
    for (const auto& row : rows) {
        sqlite3_stmt* statement = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO user_default(key, value) VALUES(?, ?)", -1,
                                      &statement, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(statement, 1, row.key, -1, SQLITE_STATIC);
            if (row.text.empty()) {
                sqlite3_bind_int64(statement, 2, row.number);
            } else {
                sqlite3_bind_text(statement, 2, row.text.c_str(), -1, SQLITE_TRANSIENT);
            }
            ok = sqlite3_step(statement) == SQLITE_DONE;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    if (!ok) {
        std::fprintf(stderr, "simulator: cannot write the settings store\n");
    }
    return ok;
}

void prependToVariable(const char* name, const std::string& value, char separator) {
    const char* old = std::getenv(name);
    std::string text = value;
    if (old != nullptr && *old != '\0') {
        text = text + separator + old;
    }
    setenv(name, text.c_str(), 1);
}

constexpr const char* kPreload = "libumockdev-preload.so.0";

// This process runs under the preload library as the program does: the add and remove events it
// sends name the devices by their paths in the simulated sysfs, which only the preload shows.
// The program inherits the preload and reaches this process's testbed through it.
void runUnderThePreload(char** argv) {
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload != nullptr && std::strstr(preload, kPreload) != nullptr) {
        return;
    }
    prependToVariable("LD_PRELOAD", kPreload, ' ');
    // The sanitizers' runtime wants to come first among the libraries; the preload comes before it.
    prependToVariable("ASAN_OPTIONS", "verify_asan_link_order=0", ':');
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "simulator: cannot start under %s: %s\n", kPreload, std::strerror(errno));
    std::exit(1);
}

// Root opens any file whatever its permission; without these two capabilities (gone from the
// bounding set, so that exec does not give them back) it is refused as any user is.
void dropFileAccessOverride() {
    if (geteuid() != 0) {
        return;
    }
    bool dropped = prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                   prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (dropped && syscall(SYS_capget, &header, data) == 0) {
        const uint32_t mask = ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        data[0].effective &= mask;
        data[0].permitted &= mask;
        data[0].inheritable &= mask;
        dropped = syscall(SYS_capset, &header, data) == 0;
    }
    if (!dropped) {
        std::fprintf(stderr,
                     "simulator: cannot take root's file-access override away: %s; opens are not refused\n",
                     std::strerror(errno));
    }
}

pid_t startProgram(const std::vector<std::string>& program, int replyFd, bool refuseOpen) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the bus it runs on
    if (refuseOpen) {
        dropFileAccessOverride();
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        close(null);
    }
    if (replyFd > STDERR_FILENO) {
        close(replyFd);
    }
    std::vector<char*> argv;
    for (const std::string& arg : program) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "simulator: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

struct Simulator {
    std::vector<std::unique_ptr<SimulatedAccessory>> accessories;  // every one plugged in so far
    SimulatedAccessory* accessory = nullptr;
    int32_t vendorId = 0;
    SimulatedUsbBus* bus = nullptr;
    GMainLoop* loop = nullptr;
    int replyFd = STDOUT_FILENO;
    pid_t child = -1;
    int status = 1;
    std::string input;

    std::string command(const std::string& line) {
        std::istringstream words(line);
        std::string verb, value;
        words >> verb >> value;
        const auto id = [&] { return static_cast<uint8_t>(std::atoi(value.c_str())); };
        if (verb == "unplug") {
            bus->unplug();
        } else if (verb == "unplug-mid-packet") {
            accessory->unplugMidPacket();
        } else if (verb == "plug") {
            bus->plugIn();
        } else if (verb == "fail-write") {
            accessory->failNextWrite();
        } else if (verb == "stall") {
            bus->faults().stallNextRead = true;
        } else if (verb == "busy-claim") {
            bus->faults().busyClaim = true;
        } else if (verb == "busy") {
            bus->faults().claimsBusy = value != "off";
        } else if (verb == "refuse-open") {
            bus->setOpenRefused(value != "off");
        } else if (verb == "busy-claims") {
            return "ok " + std::to_string(bus->busyClaims());
        } else if (verb == "silent") {
            accessory->setSilent(value != "off");
        } else if (verb == "battery") {
            accessory->setBatteryVolts(std::strtof(value.c_str(), nullptr));
        } else if (verb == "other-key" || verb == "own-key") {
            AuthenticationSecrets key = simulatedAccessoryKey();
            if (verb == "other-key") {
                key.key[0] ^= 0x0101;
            }
            accessory->setSecrets(key);
        } else if (verb == "model") {
            SimulatedModel model;
            if (!parseModel(value, &model)) {
                return "error unknown model " + value;
            }
            if (bus->plugged()) {
                return "error unplug the accessory first";
            }
            accessories.push_back(std::make_unique<SimulatedAccessory>(
                model, vendorId, SimulatedAccessory::productIdOf(model)));
            accessory = accessories.back().get();
            configure(*accessory);
            bus->replaceAccessory(*accessory);
        } else if (verb == "count") {
            return "ok " + std::to_string(accessory->count(id()));
        } else if (verb == "last") {
            std::string found = "none";
            for (const auto& c : accessory->commands()) {
                if (c.size() > 2 && c[2] == id()) {
                    found = hex(c);
                }
            }
            return "ok " + found;
        } else if (verb == "commands") {
            std::string all = "ok";
            for (const auto& c : accessory->commands()) {
                all += " " + hex(c);
            }
            return all;
        } else if (verb == "halts") {
            return "ok " + std::to_string(bus->haltsCleared());
        } else if (verb == "plugged") {
            return std::string("ok ") + (bus->plugged() ? "yes" : "no");
        } else if (verb == "streaming") {
            return std::string("ok ") + (accessory->streamingSpectrum() ? "spectrum"
                                         : accessory->streaming()       ? "power"
                                                                        : "none");
        } else if (verb.empty()) {
            return "error empty command";
        } else {
            return "error unknown command " + verb;
        }
        return "ok";
    }

    void reply(const std::string& text) {
        const std::string line = text + "\n";
        size_t sent = 0;
        while (sent < line.size()) {
            const ssize_t n = write(replyFd, line.data() + sent, line.size() - sent);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                return;
            }
            sent += static_cast<size_t>(n);
        }
    }

    // Ten sweeps or traces a second: every screen moves, and the window draws about ten frames a
    // second rather than as many as a shared test machine can take.
    static void configure(SimulatedAccessory& accessory) {
        accessory.setStreamInterval(std::chrono::milliseconds(100));
    }

    // Returns false once standard input has ended.
    bool readInput() {
        char chunk[4096];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            return n < 0 && (errno == EINTR || errno == EAGAIN);
        }
        input.append(chunk, static_cast<size_t>(n));
        size_t end;
        while ((end = input.find('\n')) != std::string::npos) {
            const std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            reply(command(line));
        }
        return true;
    }
};

int exitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) {
        return usage();
    }
    runUnderThePreload(argv);
    signal(SIGPIPE, SIG_IGN);
    gchar* freshConfig = nullptr;
    if (options.freshSettings) {
        freshConfig = g_dir_make_tmp("tavik-simulated-XXXXXX", nullptr);
        if (freshConfig == nullptr) {
            std::fprintf(stderr, "simulator: cannot make a settings folder\n");
            return 1;
        }
        setenv("XDG_CONFIG_HOME", freshConfig, 1);
    }
    if (!storeSettings(options.vendorId)) {
        return 1;
    }
    if (options.replyFd > STDERR_FILENO) {
        fcntl(options.replyFd, F_SETFD, FD_CLOEXEC);
    }

    Simulator simulator;
    simulator.vendorId = options.vendorId;
    simulator.accessories.push_back(std::make_unique<SimulatedAccessory>(
        options.model, options.vendorId, SimulatedAccessory::productIdOf(options.model)));
    SimulatedAccessory& accessory = *simulator.accessories.back();
    Simulator::configure(accessory);
    accessory.setSilent(options.silent);
    int status = 1;
    {
        SimulatedUsbBus bus(accessory);
        bus.faults().claimsBusy = options.busy;
        bus.setOpenRefused(options.refuseOpen);
        setenv("UMOCKDEV_DIR", bus.rootDir().c_str(), 1);
        simulator.accessory = &accessory;
        simulator.bus = &bus;
        simulator.replyFd = options.replyFd;
        simulator.loop = g_main_loop_new(nullptr, FALSE);
        simulator.child = startProgram(options.program, options.replyFd, options.refuseOpen);
        if (simulator.child < 0) {
            std::fprintf(stderr, "simulator: cannot start the program: %s\n", std::strerror(errno));
            return 1;
        }
        g_child_watch_add(
            simulator.child,
            [](GPid, gint waitStatus, gpointer data) {
                auto* s = static_cast<Simulator*>(data);
                s->status = exitStatus(waitStatus);
                g_main_loop_quit(s->loop);
            },
            &simulator);
        g_unix_fd_add(
            STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
            [](gint, GIOCondition, gpointer data) -> gboolean {
                return static_cast<Simulator*>(data)->readInput() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
            },
            &simulator);
        for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            g_unix_signal_add(
                signalNumber,
                [](gpointer data) -> gboolean {
                    kill(static_cast<Simulator*>(data)->child, SIGTERM);
                    return G_SOURCE_CONTINUE;
                },
                &simulator);
        }
        g_main_loop_run(simulator.loop);
        g_main_loop_unref(simulator.loop);
        status = simulator.status;
    }
    if (freshConfig != nullptr) {
        const std::string remove = freshConfig;
        g_free(freshConfig);
        // The settings folder holds only what the program wrote into it.
        gchar* argvRemove[] = {const_cast<gchar*>("rm"), const_cast<gchar*>("-rf"),
                               const_cast<gchar*>(remove.c_str()), nullptr};
        g_spawn_sync(nullptr, argvRemove, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    }
    return status;
}
