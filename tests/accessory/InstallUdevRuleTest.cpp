/*
 * Runs the real udev rule installer as a child process and checks its exit status and the files it
 * leaves. Each test gets its own temporary directory, handed to the script through an environment
 * variable, so the system's rules stay untouched.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs scripts/install-udev-rule with one argument, installing into `rulesDir`; returns the exit
// status. No shell is involved, so the argument reaches the script exactly as given.
int runInstaller(const std::string& argument, const fs::path& rulesDir) {
    std::string script = std::string(TAVIK_SOURCE_DIR) + "/scripts/install-udev-rule";
    std::vector<std::string> env{"TAVIK_UDEV_RULES_DIR=" + rulesDir.string()};
    // An inherited setting is left out, so the script sees only the directory given here.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("TAVIK_UDEV_RULES_DIR=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    // Filled only once env is complete, because these pointers reach into its strings and a
    // growing vector could move them.
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv{script.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, script.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A script ended by a signal gives -1, like a failed spawn, which no real exit status can
    // equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstallUdevRule : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tavik-udev-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(InstallUdevRule, WritesOneUaccessRuleForEachProductOfTheVendor) {
    ASSERT_EQ(runInstaller("1A2b", dir), 0);
    std::ifstream in(dir / "70-tavik-accessory.rules");
    std::vector<std::string> rules;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            rules.push_back(line);
        }
    }
    // The vendor id is given as 1A2b but expected in lower case. The products are the ones the
    // session's filter accepts, 7, 10 and 11, as four hex digits.
    std::vector<std::string> expected;
    for (const char* product : {"0007", "000a", "000b"}) {
        expected.push_back(
            std::string("SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"1a2b\", "
                        "ATTR{idProduct}==\"") +
            product + "\", TAG+=\"uaccess\"");
    }
    EXPECT_EQ(rules, expected);
}

TEST_F(InstallUdevRule, RefusesAnythingButFourHexDigits) {
    for (const char* argument : {"", "1a2", "12345", "1a2g", "0x1a2b", "1a2b\n", "1a2b\"", "1a2\"", " 1a2b",
                                 "../1a", "1a2b, MODE=\"0666\""}) {
        EXPECT_EQ(runInstaller(argument, dir), 2) << '"' << argument << '"';
        // Status 2 alone is not enough: a refused argument must leave no file behind, not even a
        // partial one.
        EXPECT_TRUE(fs::is_empty(dir)) << '"' << argument << '"';
    }
}

}  // namespace
