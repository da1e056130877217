// A damaged install: each asset file removed or cut short in turn, and a
// scripted game played through to its end popup and back to the menu. One
// clear message names the file, the game draws a placeholder or stays
// silent, and nothing crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <set>
#include <sstream>
#include <tuple>

#include "tests/support/Headless.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(QUIZZARO_TEST_DIR).parent_path() / "assets";

// Play, quit on question 1, confirm, photograph the end popup (so that
// images and text are drawn too), go home.
std::string script(const fs::path& shot)
{
    return "1.5 tap 940 355\n11.5 tap 93 588\n13 tap 383 196\n14.5 screenshot " + shot.string() + "\n15 tap 568 196\n";
}

// Files that the scripted game never loads: other screens' images, the
// answer sounds, textures of effects it does not show, the desktop icon.
const std::set<std::string> kNotUsedByThisGame = {
    "FailQuest.mp3", "RightQues.mp3", "ClockSound.mp3", "LIFELINE.mp3", "PA_AnsBox_Green.png",
    "PA_AnsBox_Red.png", "PA_AnsBox_Yellow.png", "AudiencePoll_panel.png", "ProgressBar.png", "PA_call.png",
    "PA_call1.png", "PA_call2.png", "quizzaro.png", "FullScreenParti.plist", "particle_confetti.png",
    "MS_SoundOff.png", "AudiencePoll_panel_hi.png", "PA_call1_hi.png",
    // Drawn only while the prize list or the burst is on screen, not in the photographed frame.
    "PaytoneOne-Regular.ttf", "particle_glow.png", "particle_spark.png",
    // Hindi text only.
    "hindifont.ttf",
};

std::vector<std::string> loadedAssets()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kAssets)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".png" || ext == ".jpg" || ext == ".mp3" || ext == ".MP3" || ext == ".ttf" ||
                                    ext == ".plist")) {
            names.push_back(e.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

}  // namespace

class DamagedAsset : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

TEST_P(DamagedAsset, IsReportedOnceByNameAndTheGameGoesOn)
{
    const auto& [victim, truncate] = GetParam();
    const fs::path dir = tempFolder();
    const fs::path copy = dir / "assets";
    fs::copy(kAssets, copy, fs::copy_options::recursive);
    if (truncate) fs::resize_file(copy / victim, fs::file_size(copy / victim) / 3);
    else fs::remove(copy / victim);

    // A Hindi twin of an image is used only by a game in Hindi.
    const std::string language = victim.find("_hi.") != std::string::npos ? "hi" : "en";
    const HeadlessRun run = runHeadless(script(dir / "end.png"),
                                        {"--until", "22", "--assets", copy.string(), "--loud", "--language", language});
    fs::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // The game went through its end popup and home to a new main menu.
    EXPECT_EQ(run.timesOf("added", "class", "WrongAns").size(), 1u);
    EXPECT_EQ(run.timesOf("scene", "name", "MainScreen").size(), 2u);
    // Whatever uses the file reports it, by name, and only once.
    const std::size_t reports = count(run.stderrText, "\"" + victim + "\"");
    EXPECT_LE(reports, 1u) << run.stderrText;
    if (!truncate && !kNotUsedByThisGame.contains(victim)) {
        EXPECT_EQ(reports, 1u) << victim << " is used by this game\n" << run.stderrText;
    }
}

INSTANTIATE_TEST_SUITE_P(Install, DamagedAsset, ::testing::Combine(::testing::ValuesIn(loadedAssets()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, bool>>& p) {
                             std::string name = std::get<0>(p.param);
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name + (std::get<1>(p.param) ? "_truncated" : "_removed");
                         });

// A damaged picture gives one line on standard error, the engine's own,
// naming the file, even in a quiet run: the decoder's messages do not get
// there beside it.
struct DamagedPictureCase {
    const char* name;
    std::string file;
    void (*damage)(const fs::path&);
    // What the line names: the asset as the game names it, and the file it
    // is stored as when that is another.
    std::string reported;
};

void PrintTo(const DamagedPictureCase& c, std::ostream* os) { *os << c.name; }

class DamagedPicture : public ::testing::TestWithParam<DamagedPictureCase> {};

void changeMiddle(const fs::path& f)
{
    std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(static_cast<std::streamoff>(fs::file_size(f) / 2));
    io.put('\x5a').put('\xa5').put('\x5a');
}

TEST_P(DamagedPicture, GivesExactlyOneLineNamingIt)
{
    const DamagedPictureCase& c = GetParam();
    const fs::path dir = tempFolder();
    const fs::path copy = dir / "assets";
    fs::copy(kAssets, copy, fs::copy_options::recursive);
    c.damage(copy / c.file);
    for (const bool quiet : {true, false}) {
        std::vector<std::string> args = {"--until", "2", "--assets", copy.string()};
        if (!quiet) args.emplace_back("--loud");
        const HeadlessRun run = runHeadless("1 screenshot " + (dir / "menu.png").string() + "\n", args);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        std::vector<std::string> about;
        std::istringstream lines(run.stderrText);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(c.file) != std::string::npos || line.find("png") != std::string::npos ||
                line.find("JPEG") != std::string::npos)
                about.push_back(line);
        }
        ASSERT_EQ(about.size(), 1u) << (quiet ? "quiet" : "loud") << " run:\n" << run.stderrText;
        EXPECT_NE(about[0].find("asset " + c.reported + " cannot be decoded"), std::string::npos) << about[0];
        if (quiet) {
            EXPECT_EQ(run.stderrText, about[0] + "\n");
        }
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Install, DamagedPicture,
    ::testing::Values(
        DamagedPictureCase{"TitleCutShort", "MS_Title.png",
                           [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 3); },
                           "\"MS_Title.png\""},
        DamagedPictureCase{"PlayButtonDataChanged", "MS_play.png", changeMiddle, "\"MS_play.png\""},
        // The background is stored as a JPEG (the folder's catalogue says so).
        DamagedPictureCase{"BackgroundDataChanged", "PA_Bg.jpg", changeMiddle,
                           "\"PA_Bg.png\" (stored as \"PA_Bg.jpg\")"},
        DamagedPictureCase{"BackgroundCutShort", "PA_Bg.jpg",
                           [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 3); },
                           "\"PA_Bg.png\" (stored as \"PA_Bg.jpg\")"}),
    [](const ::testing::TestParamInfo<DamagedPictureCase>& p) { return std::string(p.param.name); });
