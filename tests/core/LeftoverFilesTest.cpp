// What a killed process leaves behind is removed at the next start, and only that: private copies
// of captures in the temporary folder and half-saved captures in the data folder, each by the
// process id in its name. A save's temporary file is put in place under the user's name only by a
// rename that never overwrites a file it was not asked to replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "core/CaptureCopy.h"
#include "core/PartialFile.h"
#include "support/SqliteFile.h"
#include "support/TempFolder.h"

using tavik_test::fileBytes;
using tavik_test::ScopedEnv;
using tavik_test::TempFolder;

namespace {

// The id of a process that has ended and been reaped.
long endedProcessId() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

TEST(LeftoverFiles, OnlyTheLeftoversOfEndedProcessesAreRemoved) {
    TempFolder temporary;
    ScopedEnv tmpdir("TMPDIR", temporary.path());
    const std::string ended = std::to_string(endedProcessId());
    const std::string running = std::to_string(getpid());

    const std::string deadCopy = temporary / ("tavik-capture-" + ended + "-a1B2c3");
    const std::string liveCopy = temporary / ("tavik-capture-" + running + "-d4E5f6");
    const std::string notOurs = temporary / "tavik-capture-menu-g7H8i9";  // another program's folder
    for (const std::string& folder : {deadCopy, liveCopy, notOurs}) {
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        TempFolder::writeAt(folder + "/capture.db", "x");
    }
    CaptureCopy::removeLeftovers();
    EXPECT_FALSE(exists(deadCopy));
    EXPECT_TRUE(exists(liveCopy + "/capture.db"));
    EXPECT_TRUE(exists(notOurs + "/capture.db"));

    TempFolder data;
    const std::string deadPart = ".tavik-save-" + ended + "-3.part";
    const std::string livePart = ".tavik-save-" + running + "-0.part";
    for (const std::string& name :
         {deadPart, deadPart + "-journal", livePart, std::string(".tavik-save-x-1.part"),
          std::string("capture.db"), std::string("report.pdf.part")}) {
        data.write(name, "x");
    }
    removeStalePartialFiles(data.path());
    EXPECT_FALSE(exists(data / deadPart));
    EXPECT_FALSE(exists(data / (deadPart + "-journal")));
    for (const std::string& kept : {livePart, std::string(".tavik-save-x-1.part"), std::string("capture.db"),
                                    std::string("report.pdf.part")}) {
        EXPECT_TRUE(exists(data / kept)) << kept;
    }
}

TEST(LeftoverFiles, APartialFileTakesTheNameOnlyWhereItMay) {
    TempFolder data;
    const std::string target = data / "site.db";
    const std::string first = partialSiblingPath(target);
    EXPECT_EQ(first.rfind(data.path() + "/.tavik-save-" + std::to_string(getpid()) + "-", 0), 0u) << first;
    EXPECT_NE(partialSiblingPath(target), first);

    TempFolder::writeAt(first, "new");
    ASSERT_TRUE(placePartialFile(first, target, false));
    EXPECT_EQ(fileBytes(target), "new");
    EXPECT_FALSE(exists(first));

    // A file that appeared under the name meanwhile is kept unless replacing was agreed.
    const std::string second = partialSiblingPath(target);
    TempFolder::writeAt(second, "newer");
    EXPECT_FALSE(placePartialFile(second, target, false));
    EXPECT_EQ(fileBytes(target), "new");
    EXPECT_FALSE(exists(second));
    const std::string third = partialSiblingPath(target);
    TempFolder::writeAt(third, "newest");
    ASSERT_TRUE(placePartialFile(third, target, true));
    EXPECT_EQ(fileBytes(target), "newest");
}

}  // namespace
