// The resource root is chosen when the file utilities are first used, so this
// check lives in its own process.
#include <gtest/gtest.h>

#include "platform/FileUtils.h"
#include "support/TempFolder.h"

TEST(FileUtilsResourceRoot, EnvironmentOverridesBuildFolder) {
    tavik_test::TempFolder root;
    root.write("marker.txt", "here");
    tavik_test::ScopedEnv env("TAVIK_RESOURCES", root.path());

    cocos2d::FileUtils* fu = cocos2d::FileUtils::getInstance();
    EXPECT_EQ(fu->getDefaultResourceRootPath(), root.path() + "/");
    EXPECT_EQ(fu->fullPathForFilename("marker.txt"), root / "marker.txt");
}
