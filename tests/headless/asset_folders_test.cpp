// Where the program looks for its assets when none are named: found without
// /proc too, and a word on standard error when there are none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hosts/Session.h"
#include "tests/support/Headless.h"

namespace {

namespace fs = std::filesystem;

fs::path thisProgram()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

}  // namespace

TEST(AssetFolders, TheProgramsFolderIsFoundWithoutProc)
{
    const fs::path self = thisProgram();
    if (self.empty()) GTEST_SKIP() << "no /proc/self/exe to compare with";
    EXPECT_EQ(programFolder(), self.parent_path());
    // A system without /proc: SDL finds the same folder its own way.
    EXPECT_EQ(programFolder("/nonexistent/proc/self/exe"), self.parent_path());
}

TEST(AssetFolders, ABuildTreeProgramPlaysFromTheSourceAssets)
{
    const fs::path self = thisProgram();
    if (self.empty()) GTEST_SKIP() << "no /proc/self/exe";
    std::string missing;
    EXPECT_EQ(assetFoldersFor(self.parent_path(), &missing), std::vector<std::string>{QUIZZARO_SOURCE_ASSETS});
    EXPECT_EQ(missing, "");
}

TEST(AssetFolders, NoFolderFoundIsSaidWithTheWayOut)
{
    const std::string outside = tempFolder();
    struct Case {
        fs::path programDir;
        const char* names;
    };
    for (const Case& c : {Case{"", "its folder is unknown"}, Case{fs::path(outside) / "bin", outside.c_str()}}) {
        std::string missing;
        EXPECT_TRUE(assetFoldersFor(c.programDir, &missing).empty()) << c.programDir;
        EXPECT_EQ(missing.rfind("quizzaro: no asset folder ", 0), 0u) << missing;
        EXPECT_NE(missing.find(c.names), std::string::npos) << missing;
        EXPECT_NE(missing.find("(--assets DIR names another)"), std::string::npos) << missing;
    }
}
