// The desktop program: its command line, its stand-in for the app's Java
// part, what it says without a display, and the real window under Xvfb
// showing the same main menu as the headless screenshots.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/JavaBridge.h"
#include "hosts/desktop/Desktop.h"
#include "hosts/desktop/DesktopJava.h"
#include "tests/screens/ScreenCompare.h"
#include "tests/support/Headless.h"

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, not an exception, so a missing output file
// shows up as a failed text check in the caller. Binary mode keeps the bytes as written, which the
// exact comparison of the version line relies on.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512.
// Anything that did not exit normally becomes -1, which matches none of the codes expected here.
int exitStatus(int systemResult) { return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : -1; }

TEST(DesktopCommandLine, TakesItsOptionsAndNamesABadOne)
{
    std::string error;
    auto o = desktop::parseOptions({"--window", "800x450", "--fullscreen", "--assets", "/a", "--settings", "/s.json",
                                    "--script", "/demo.txt", "--quiet"},
                                   &error);
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->width, 800);
    EXPECT_EQ(o->height, 450);
    EXPECT_TRUE(o->fullscreen);
    EXPECT_EQ(o->assets, "/a");
    EXPECT_EQ(o->settings, "/s.json");
    EXPECT_EQ(o->script, "/demo.txt");
    EXPECT_TRUE(o->quiet);

    // The first word of each row is the option at fault, since the loop looks for it in the
    // message. "10x10" is well formed and still has to be refused, so the size has a lower bound
    // as well as a syntax.
    const std::vector<std::vector<std::string>> bad = {
        {"--window", "800"}, {"--window", "800x"}, {"--window", "10x10"}, {"--window", "-5x400"},
        {"--window"},        {"--script"},         {"--frobnicate"},      {"--until", "3"},
    };
    for (const auto& args : bad) {
        // Five rows blame --window, so a message left over from the row before could satisfy the
        // search.
        error.clear();
        EXPECT_FALSE(desktop::parseOptions(args, &error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

TEST(DesktopCommandLine, HelpVersionAndBadOptionsNeedNoDisplay)
{
    const std::string bin = QUIZZARO_BINARY;
    const std::string dir = tempFolder();
    EXPECT_EQ(exitStatus(std::system((bin + " --help > " + dir + "/help.txt").c_str())), 0);
    EXPECT_NE(slurp(dir + "/help.txt").find("--window WxH"), std::string::npos);
    EXPECT_EQ(exitStatus(std::system((bin + " --version > " + dir + "/version.txt").c_str())), 0);
    EXPECT_EQ(slurp(dir + "/version.txt"), std::string("quizzaro ") + QUIZZARO_VERSION + "\n");
    // Only stderr is captured here, while the two calls above capture only stdout, so the checks
    // also pin which stream each text goes to.
    EXPECT_EQ(exitStatus(std::system((bin + " --window huge 2> " + dir + "/bad.txt").c_str())), 2);
    EXPECT_NE(slurp(dir + "/bad.txt").find("--window"), std::string::npos);
    fs::remove_all(dir);
}

TEST(DesktopWithoutDisplay, SaysSoInOneMessagePointingToHeadlessAndExitsWithOne)
{
    const std::string dir = tempFolder();
    // env -u drops the variables for the child alone; the test process keeps its own display
    // settings for the tests that follow.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER " +
                            std::string(QUIZZARO_BINARY) + " --settings " + dir + "/s.json 2> " + dir + "/err.txt";
    EXPECT_EQ(exitStatus(std::system(cmd.c_str())), 1);
    const std::string err = slurp(dir + "/err.txt");
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir + "/s.json")) << "nothing ran";
    fs::remove_all(dir);
}

TEST(DesktopJava, MethodsNamedMissingAreNotFound)
{
    // The listed names act as absent methods: the call returns false and leaves no request behind,
    // while an unlisted one still succeeds.
    DesktopJava java(false, {"ShowRewardedVideo", "showAd"});
    EXPECT_FALSE(java.callStaticVoid("com/quizzaro/game/AppActivity", "ShowRewardedVideo", "()V", {}));
    EXPECT_FALSE(java.videoRequested) << "no video was asked for";
    EXPECT_FALSE(java.callStaticVoid("com/quizzaro/game/AppActivity", "showAd", "()V", {}));
    EXPECT_TRUE(java.callStaticVoid("com/quizzaro/game/AppActivity", "displayInterstitial", "()V", {}));
    std::string error;
    const auto o = desktop::parseOptions({"--java-missing", "showAd,hideAd"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->javaMissing, "showAd,hideAd");
}

TEST(DesktopJava, ARewardedVideoReportsClosedOneSecondLaterOnce)
{
    int closed = 0;
    // The hook is global and captures a local by reference, so it must be cleared before this test
    // returns.
    engine::nativeMethods().setRewardedVideoClosed = [&](bool c) { closed += c ? 1 : 0; };
    for (const bool scripted : {false, true}) {
        closed = 0;
        DesktopJava java(scripted);
        // Sets the clock before the request. Times are absolute, so a video asked for at 10.0 is
        // still open at 10.5 and due at 11.0; the update at 12.0 would reveal a second report.
        java.update(10.0);
        EXPECT_TRUE(java.callStaticVoid("com/quizzaro/game/AppActivity", "ShowRewardedVideo", "()V", {}));
        EXPECT_TRUE(java.videoRequested);
        java.update(10.5);
        EXPECT_EQ(closed, 0);
        java.update(11.0);
        java.update(12.0);
        // With a script, its video-closed line reports it instead.
        EXPECT_EQ(closed, scripted ? 0 : 1) << (scripted ? "scripted" : "interactive");
        // Reporting the close also clears the request; under a script it stays pending.
        EXPECT_EQ(java.videoRequested, scripted);
    }
    engine::nativeMethods().setRewardedVideoClosed = nullptr;
}

bool haveXvfb() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

TEST(DesktopWindow, UnderXvfbShowsTheSameMainMenuAsTheHeadlessScreenshot)
{
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = tempFolder();
    const fs::path shot = screens::outputFolder() / "window_main_menu.png";
    fs::create_directories(screens::outputFolder());
    // The output folder outlives a run, so an old picture would otherwise pass for a new one.
    fs::remove(shot);
    // The same moment as the headless main_menu picture, in real time.
    std::ofstream(dir / "s.txt") << "1.45 screenshot " << shot.string() << "\n1.5 end\n";
    // timeout turns a hang into a non-zero exit, -a picks a free display number, and the dummy
    // driver needs no sound device.
    const std::string cmd = "timeout 60 xvfb-run -a -s '-screen 0 1280x800x24' env ASAN_OPTIONS=detect_leaks=0 "
                            "SDL_AUDIODRIVER=dummy " +
                            std::string(QUIZZARO_BINARY) + " --quiet --settings " + (dir / "s.json").string() +
                            " --script " + (dir / "s.txt").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(exitStatus(std::system(cmd.c_str())), 0) << slurp(dir / "out.txt");
    ASSERT_TRUE(fs::exists(shot)) << slurp(dir / "out.txt");
    EXPECT_TRUE(fs::exists(dir / "s.json")) << "the settings went to the file given";

    // A GPU (or Mesa's) renderer filters differently from the software one:
    // a looser tolerance than the headless pictures get.
    const fs::path reference = screens::referenceFolder() / "main_menu.png";
    if (!fs::exists(reference)) GTEST_SKIP() << "no reference main_menu.png yet";
    const screens::Comparison c =
        screens::comparePictures(shot, reference, screens::outputFolder() / "window_main_menu.diff.png", {40, 0.02});
    EXPECT_TRUE(c.same) << c.problem;
    fs::remove_all(dir);
}

}  // namespace
