// Asset packages (the page's second language): a tar made by Python's
// tarfile unpacks into its folder file for file; anything else, or a damaged
// one, is refused with its reason and leaves the folder as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/Package.h"
#include "tests/support/Headless.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const fs::path kData = fs::path(QUIZZARO_TEST_DIR) / "engine" / "data" / "package";

// Reads in binary, so no byte is changed on the way. A file that cannot be opened gives an empty
// result and no error, so a lost fixture shows up as a package that is cut short.
Bytes readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string text(const fs::path& p)
{
    const Bytes b = readFile(p);
    return std::string(b.begin(), b.end());
}

// The maker is a plain function pointer, so the lambdas below can capture nothing; it runs inside
// the test, not when the cases are registered. The reason is only a part of the expected message.
struct RefusedCase {
    const char* name;
    Bytes (*make)();
    const char* reason;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// RefusedCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
class RefusedPackage : public testing::TestWithParam<RefusedCase> {};

// Reads the file anew on each call, so a case can damage its copy without touching another's.
Bytes good() { return readFile(kData / "good.tar"); }

}  // namespace

TEST(AssetPackage, UnpacksEveryFileAsItWasPacked)
{
    const fs::path dir = tempFolder();
    const fs::path folder = dir / "assets-hi";
    // What a package unpacked before left there goes.
    fs::create_directories(folder);
    std::ofstream(folder / "stale.png") << "stale";
    std::vector<std::string> names;
    std::string problem;
    ASSERT_TRUE(engine::unpackAssetPackage(good(), folder, &names, &problem)) << problem;
    EXPECT_EQ(names, (std::vector<std::string>{"alpha.txt", "beta.bin", "empty.png"}));
    EXPECT_EQ(text(folder / "alpha.txt"), "alpha\n");
    // Three runs of all 256 byte values make 768 bytes, one full tar block of 512 and half of a
    // second. The padding after them must not end up in the file.
    Bytes beta;
    for (int i = 0; i < 3; ++i) {
        for (int b = 0; b < 256; ++b) beta.push_back(static_cast<unsigned char>(b));
    }
    EXPECT_EQ(readFile(folder / "beta.bin"), beta);
    EXPECT_TRUE(fs::is_regular_file(folder / "empty.png"));
    EXPECT_EQ(fs::file_size(folder / "empty.png"), 0u);
    // Exactly three entries also proves that stale.png is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
    EXPECT_FALSE(fs::exists(dir / "assets-hi.part"));
    fs::remove_all(dir);
}

TEST_P(RefusedPackage, ChangesNothingAndSaysWhy)
{
    const RefusedCase& c = GetParam();
    const fs::path dir = tempFolder();
    const fs::path folder = dir / "assets-hi";
    fs::create_directories(folder);
    std::ofstream(folder / "kept.txt") << "kept";
    std::string problem;
    EXPECT_FALSE(engine::unpackAssetPackage(c.make(), folder, nullptr, &problem));
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    EXPECT_EQ(text(folder / "kept.txt"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // The place beside the folder where a member with a '..' part would land; it is checked for
    // each case.
    EXPECT_FALSE(fs::exists(dir / "escape.txt"));
    EXPECT_FALSE(fs::exists(dir / "assets-hi.part"));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedPackage,
    testing::Values(
        RefusedCase{"Empty", [] { return Bytes{}; }, "the package is cut short"},
        RefusedCase{"CutInAFile",
                    [] {
                        Bytes b = good();
                        // Each file has a header block of 512 bytes and then its data in whole
                        // blocks. alpha.txt takes blocks 0 and 1 and beta.bin's header block 2, so
                        // the cut at 1636 leaves 100 of its 768 bytes.
                        b.resize(512 * 3 + 100);  // into beta.bin's data
                        return b;
                    },
                    "the package is cut short (in 'beta.bin')"},
        RefusedCase{"CutBeforeItsEnd",
                    [] {
                        Bytes b = good();
                        b.resize(512 * 6);  // the three files, not the end blocks
                        return b;
                    },
                    "the package is cut short"},
        RefusedCase{"AHeaderChanged",
                    [] {
                        Bytes b = good();
                        // Turns the 'h' into 'H', which lowers the sum of the header's bytes by
                        // 32, so it no longer matches the stored checksum.
                        b[3] ^= 0x20;  // alpha.txt's name
                        return b;
                    },
                    "member 1 of the package has a damaged header (its checksum is wrong)"},
        RefusedCase{"NotATar",
                    [] {
                        // Four whole blocks, so the length is no reason to refuse it and the
                        // header itself has to be found wrong.
                        Bytes b(2048, 'x');
                        return b;
                    },
                    "member 1 of the package has a damaged header"},
        RefusedCase{"AFolderInIt", [] { return readFile(kData / "folder.tar"); }, "member 1 of the package is not a plain file"},
        RefusedCase{"ALinkInIt", [] { return readFile(kData / "link.tar"); }, "member 2 of the package is not a plain file"},
        RefusedCase{"AFileOutsideIt", [] { return readFile(kData / "dotdot.tar"); }, "contains a '..' part"},
        RefusedCase{"ExtendedHeaders", [] { return readFile(kData / "pax.tar"); }, "member 1 of the package is not a plain file"},
        RefusedCase{"TheSameFileTwice",
                    [] {
                        Bytes b = good();
                        // alpha.txt's header and data once more in beta.bin's place.
                        std::copy(b.begin(), b.begin() + 1024, b.begin() + 1024);
                        // The copied header keeps a valid checksum, so the repeated name is the
                        // first thing wrong with member 2.
                        return b;
                    },
                    "member 2 of the package is 'alpha.txt' again"}),
    [](const auto& p) { return std::string(p.param.name); });
