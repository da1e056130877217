// The asset folders' catalogues: a name the game gives is found as the file
// a folder's catalogue stores it as, a missing stored file is reported once
// by the game's name (and the file's), and a catalogue that cannot be read
// as one costs only its own lines, said once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "tests/support/Headless.h"

using engine::Assets;

namespace {

namespace fs = std::filesystem;

const fs::path kPicture = fs::path(QUIZZARO_TEST_DIR) / "engine" / "data" / "jpeg" / "baseline-444.jpg";

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class AssetCatalogue : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = tempFolder();
        first_ = dir_ / "first";
        second_ = dir_ / "second";
        fs::create_directories(first_);
        fs::create_directories(second_);
    }
    void TearDown() override
    {
        Assets::instance().setSearchPaths({});
        fs::remove_all(dir_);
    }
    // What setting the folders and `work` print on standard error.
    template <typename Work>
    std::string printed(Work work)
    {
        testing::internal::CaptureStderr();
        work();
        return testing::internal::GetCapturedStderr();
    }
    fs::path dir_, first_, second_;
};

}  // namespace

TEST_F(AssetCatalogue, ANameIsFoundAsTheFileItIsStoredAs)
{
    writeText(first_ / engine::kAssetCatalogue, "# pictures kept as JPEGs\n\nstage.png stage.jpg\n");
    fs::copy_file(kPicture, first_ / "stage.jpg");
    Assets& assets = Assets::instance();
    const std::string out = printed([&] {
        assets.setSearchPaths({first_, second_});
        EXPECT_EQ(assets.resolve("stage.png"), first_ / "stage.jpg");
        // Its size from the JPEG's headers, as for any picture.
        EXPECT_EQ(assets.imageSize("stage.png"), engine::Size(37, 23));
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(assets.storedAs("stage.png"), "stage.jpg");
    EXPECT_EQ(assets.nameOf("stage.jpg"), "stage.png");
    EXPECT_EQ(assets.nameOf("other.png"), "other.png");
    EXPECT_TRUE(assets.reportedMissing().empty());
}

TEST_F(AssetCatalogue, AMissingStoredFileIsReportedOnceByItsName)
{
    writeText(first_ / engine::kAssetCatalogue, "stage.png stage.jpg\n");
    Assets& assets = Assets::instance();
    const std::string out = printed([&] {
        assets.setSearchPaths({first_});
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(assets.resolve("stage.png"));
            EXPECT_EQ(assets.imageSize("stage.png"), Assets::kPlaceholderSize);
        }
    });
    EXPECT_EQ(out, "quizzaro: asset \"stage.png\" (stored as \"stage.jpg\") is missing (searched: " + first_.string() + ")\n");
    EXPECT_EQ(assets.reportedMissing().count("stage.png"), 1u);
}

TEST_F(AssetCatalogue, EachFolderHasItsOwnAndTheSearchGoesOnInOrder)
{
    // The first folder stores the name as a file it lacks; the second has
    // the picture under the name itself.
    writeText(first_ / engine::kAssetCatalogue, "stage.png stage.jpg\n");
    fs::copy_file(kPicture, second_ / "stage.png");
    fs::copy_file(kPicture, second_ / "stage.jpg");
    Assets& assets = Assets::instance();
    assets.setSearchPaths({first_, second_});
    EXPECT_EQ(assets.find("stage.png"), second_ / "stage.png");
    // Found first where the first folder's catalogue points.
    fs::copy_file(kPicture, first_ / "stage.jpg");
    assets.setSearchPaths({first_, second_});
    EXPECT_EQ(assets.find("stage.png"), first_ / "stage.jpg");
}

TEST_F(AssetCatalogue, LinesThatSayNothingClearAreReportedOnceAndLeftOut)
{
    const fs::path file = first_ / engine::kAssetCatalogue;
    writeText(file,
              "a.png a.jpg\n"
              "b.png\n"
              "c.png ../c.jpg\n"
              "a.png other.jpg\n"
              "d.png d.jpg extra\n"
              "e.png e.jpg\r\n");
    for (const char* stored : {"a.jpg", "e.jpg", "other.jpg"}) fs::copy_file(kPicture, first_ / stored);
    Assets& assets = Assets::instance();
    const std::string at = "quizzaro: asset catalogue \"" + file.string() + "\" line ";
    const std::string expected = at + "2: names no file to store it as, or more than one; the line is left out\n" + at +
                                 "3: the file '../c.jpg' contains a '..' part; the line is left out\n" + at +
                                 "4: 'a.png' is listed again; the line is left out\n" + at +
                                 "5: names no file to store it as, or more than one; the line is left out\n";
    EXPECT_EQ(printed([&] { assets.setSearchPaths({first_}); }), expected);
    // The game launches again: nothing new to say.
    EXPECT_EQ(printed([&] { assets.setSearchPaths({first_}); }), "");
    EXPECT_EQ(assets.find("a.png"), first_ / "a.jpg");
    EXPECT_EQ(assets.find("e.png"), first_ / "e.jpg");
    EXPECT_FALSE(assets.storedAs("b.png"));
    EXPECT_FALSE(assets.storedAs("c.png"));
    EXPECT_FALSE(assets.storedAs("d.png"));
}

TEST_F(AssetCatalogue, ACatalogueThatIsNoPlainFileIsNeverOpened)
{
    // A FIFO would wait for a writer forever if it were opened.
    ASSERT_EQ(mkfifo((first_ / engine::kAssetCatalogue).c_str(), 0600), 0);
    fs::create_directories(second_ / engine::kAssetCatalogue);
    const std::string out = printed([&] { Assets::instance().setSearchPaths({first_, second_}); });
    for (const fs::path& folder : {first_, second_}) {
        EXPECT_NE(out.find("asset catalogue \"" + (folder / engine::kAssetCatalogue).string() +
                           "\" is not a plain file; it is left out"),
                  std::string::npos)
            << out;
    }
}
