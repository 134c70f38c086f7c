/*
 * Exercises FileUtils against real temporary folders: name lookup through the search paths,
 * whole-file reads, the writable path, and the operations that create, rename, remove and list.
 * All tests share the one FileUtils instance, so the fixture saves its root and search paths,
 * points them at a temporary tree and puts them back afterwards. The later tests need no fixture
 * because they pass absolute paths or change only the environment, through scoped helpers.
 */
#include "platform/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"

using cocos2d::FileUtils;
using tavik_test::ScopedEnv;
using tavik_test::TempFolder;
using tavik_test::TempHome;

namespace {

// A resource root laid out as the application's: images under res/desktop/sd
// and res, other resources at the top.
class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fu = FileUtils::getInstance();
        savedRoot = fu->getDefaultResourceRootPath();
        savedPaths = fu->getSearchPaths();
        // mkdir makes one level at a time, so parents come before children.
        mkdir((root / "res").c_str(), 0755);
        mkdir((root / "res/desktop").c_str(), 0755);
        mkdir((root / "res/desktop/sd").c_str(), 0755);
        mkdir((root / "localization").c_str(), 0755);
        // Icon.png exists in both image folders with different content, so a lookup shows which
        // folder won.
        root.write("res/desktop/sd/Icon.png", "sd");
        root.write("res/Icon.png", "res");
        root.write("res/Only.png", "only-res");
        root.write("localization/en.json", "{}");
        root.write("top.txt", "top");
        fu->setDefaultResourceRootPath(root.path());
        fu->setSearchPaths({"res/desktop/sd", "res", ""});
    }
    void TearDown() override {
        // The root goes back before the paths, the same order as in SetUp, since relative entries
        // are resolved against it.
        fu->setDefaultResourceRootPath(savedRoot);
        fu->setSearchPaths(savedPaths);
    }

    TempFolder root;
    FileUtils* fu = nullptr;
    std::string savedRoot;
    std::vector<std::string> savedPaths;
};

// The first folder holding the name wins: Icon.png stops at res/desktop/sd, while Only.png falls
// through to res. A relative name found nowhere gives an empty string, but an absolute path comes
// back unchanged even when nothing exists there.
TEST_F(FileUtilsTest, FullPath_FollowsSearchPathOrder) {
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"Icon.png", root / "res/desktop/sd/Icon.png"},
        {"Only.png", root / "res/Only.png"},
        {"top.txt", root / "top.txt"},
        {"localization/en.json", root / "localization/en.json"},
        {"missing.png", ""},
        {"", ""},
        {"res", ""},  // a folder is not a file
        {"/no/such/file", "/no/such/file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fu->fullPathForFilename(c.name), c.expected) << c.name;
    }
}

TEST_F(FileUtilsTest, SearchPaths_ResolvedAgainstRootWhichIsAlwaysLast) {
    // The empty entry from SetUp resolves to the root itself, and the root is still listed only
    // once.
    EXPECT_EQ(fu->getSearchPaths(),
              (std::vector<std::string>{root / "res/desktop/sd/", root / "res/", root.path() + "/"}));

    fu->setSearchPaths({"res"});
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{root / "res/", root.path() + "/"}));
    EXPECT_EQ(fu->fullPathForFilename("top.txt"), root / "top.txt");

    // With true the folder goes to the front. Without it the folder goes behind the others but
    // ahead of the root, and an absolute folder is kept as given, plus a slash, whether or not it
    // exists.
    fu->addSearchPath("res/desktop/sd", true);
    fu->addSearchPath("/abs/folder");
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{root / "res/desktop/sd/", root / "res/",
                                                              "/abs/folder/", root.path() + "/"}));
}

TEST_F(FileUtilsTest, ReadsWholeFiles_EmptyWhenMissing) {
    // The explicit length keeps the bytes after the embedded NUL; without it the string would end
    // after "a" and the test would not notice a read that stops at a zero byte.
    std::string binary("a\0b\xff", 4);
    root.write("blob.bin", binary);

    EXPECT_EQ(fu->getStringFromFile("blob.bin"), binary);
    cocos2d::Data data = fu->getDataFromFile("blob.bin");
    ASSERT_EQ(data.getSize(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), binary);
    EXPECT_EQ(fu->getStringFromFile(root / "top.txt"), "top");

    EXPECT_EQ(fu->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(fu->getDataFromFile("missing.bin").isNull());
    EXPECT_EQ(fu->getStringFromFile(root / "res"), "");
    root.write("empty.bin", "");
    // An empty file and a missing one both give null Data, so a caller that must tell them apart
    // has to check existence first.
    EXPECT_TRUE(fu->getDataFromFile("empty.bin").isNull());
}

TEST_F(FileUtilsTest, ExistenceChecks) {
    EXPECT_TRUE(fu->isFileExist("Only.png"));
    EXPECT_TRUE(fu->isFileExist(root / "top.txt"));
    EXPECT_FALSE(fu->isFileExist("missing.png"));
    EXPECT_FALSE(fu->isFileExist(root / "res"));
    EXPECT_TRUE(fu->isDirectoryExist(root / "res"));
    // A relative folder name is looked up too, here under the root.
    EXPECT_TRUE(fu->isDirectoryExist("res/desktop"));
    EXPECT_FALSE(fu->isDirectoryExist(root / "top.txt"));
    EXPECT_FALSE(fu->isDirectoryExist(""));
}

// Only an absolute XDG_DOCUMENTS_DIR is used; unset, empty and relative values fall back to
// Documents in the home folder. The variable changes between calls on the same instance, so the
// path has to be worked out on each call rather than remembered. Exactly one slash ends the
// result, whether or not the value had one.
TEST(FileUtilsWritablePath, DocumentsFolderWithTrailingSlash) {
    TempHome home;
    struct Case {
        std::optional<std::string> xdgDocuments;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, home.path() + "/Documents/"},
        {"", home.path() + "/Documents/"},
        {"relative/docs", home.path() + "/Documents/"},
        {"/data/Docs", "/data/Docs/"},
        {"/data/Docs/", "/data/Docs/"},
    };
    for (const Case& c : cases) {
        ScopedEnv documents("XDG_DOCUMENTS_DIR", c.xdgDocuments);
        EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), c.expected)
            << c.xdgDocuments.value_or("(unset)");
    }
}

TEST(FileUtilsFolders, CreateDirectoryMakesParents) {
    TempFolder tmp;
    FileUtils* fu = FileUtils::getInstance();
    EXPECT_TRUE(fu->createDirectory(tmp / "a/b/c/"));
    EXPECT_TRUE(fu->isDirectoryExist(tmp / "a/b/c"));
    EXPECT_TRUE(fu->createDirectory(tmp / "a/b"));  // already there

    tmp.write("file", "x");
    // A plain file in the way is a failure, both as the last component and as a parent, whereas an
    // existing folder counts as success.
    EXPECT_FALSE(fu->createDirectory(tmp / "file"));
    EXPECT_FALSE(fu->createDirectory(tmp / "file/sub"));
    EXPECT_FALSE(fu->createDirectory(""));
}

TEST(FileUtilsFolders, RenameNeverReplaces) {
    TempFolder tmp;
    FileUtils* fu = FileUtils::getInstance();
    tmp.write("log.csv", "log");
    tmp.write("other.csv", "other");

    // POSIX rename would silently replace the target, so an existing one has to be refused; both
    // contents are read back to show that neither file was touched.
    EXPECT_FALSE(fu->renameFile(tmp / "log.csv", tmp / "other.csv"));
    EXPECT_EQ(fu->getStringFromFile(tmp / "log.csv"), "log");
    EXPECT_EQ(fu->getStringFromFile(tmp / "other.csv"), "other");

    EXPECT_TRUE(fu->renameFile(tmp / "log.csv", tmp / "renamed.csv"));
    EXPECT_FALSE(fu->isFileExist(tmp / "log.csv"));
    EXPECT_EQ(fu->getStringFromFile(tmp / "renamed.csv"), "log");

    EXPECT_FALSE(fu->renameFile(tmp / "missing.csv", tmp / "new.csv"));
    EXPECT_FALSE(fu->renameFile(tmp / "other.csv", ""));
}

TEST(FileUtilsFolders, RemoveFileOnlyRemovesFiles) {
    TempFolder tmp;
    FileUtils* fu = FileUtils::getInstance();
    tmp.write("__TMP.png", "png");
    mkdir((tmp / "sub").c_str(), 0755);

    EXPECT_TRUE(fu->removeFile(tmp / "__TMP.png"));
    EXPECT_FALSE(fu->isFileExist(tmp / "__TMP.png"));
    EXPECT_FALSE(fu->removeFile(tmp / "__TMP.png"));
    // The folder is empty on purpose: C's remove() would delete it, so this fails if folders are
    // not told apart from files.
    EXPECT_FALSE(fu->removeFile(tmp / "sub"));
    EXPECT_TRUE(fu->isDirectoryExist(tmp / "sub"));
}

TEST(FileUtilsFolders, ListFilesSortedWithFoldersMarked) {
    TempFolder tmp;
    FileUtils* fu = FileUtils::getInstance();
    tmp.write("b.csv", "");
    tmp.write("a.png", "");
    mkdir((tmp / "TEMP").c_str(), 0755);

    // Entries are full paths in byte order, so the capital T of TEMP sorts before the lowercase
    // names; the trailing slash is what marks a folder.
    EXPECT_EQ(fu->listFiles(tmp.path()),
              (std::vector<std::string>{tmp / "TEMP/", tmp / "a.png", tmp / "b.csv"}));
    EXPECT_TRUE(fu->listFiles(tmp / "missing").empty());
}

}  // namespace
