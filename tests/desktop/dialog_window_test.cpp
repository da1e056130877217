// The window's dialog for real: the program under an X server that has only
// its built-in fonts (none of the core fonts a system message box needs),
// keys pressed through xdotool as a keyboard would, the window read back
// through Xlib.
#include <gtest/gtest.h>

#if QUIZZARO_TEST_X11

#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Assets.h"
#include "hosts/desktop/WindowDialog.h"
#include "tests/screens/ScreenCompare.h"
#include "tests/support/Headless.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The file as it stands now. One that cannot be opened gives an empty string, so a log can be
// polled before it exists.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Waits for `done` to hold, looking again every 50 ms, for at most `seconds`.
bool waitFor(const std::function<bool()>& done, double seconds = 20)
{
    // The condition is looked at before the time, so `done` runs at least once. The limit is
    // checked only between tries: a slow `done` can overrun it.
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Starts a program; `output`: a file for its standard output and error.
// Descriptors without close-on-exec stay open in it.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path* output)
{
    // Both arrays hold pointers into the callers' strings, which have to live until posix_spawnp
    // returns, and both must end in a null pointer.
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        // The order matters: descriptor 1 is opened on the file first, then 2 becomes a copy of
        // it. The two share one file position, so neither stream writes over the other.
        posix_spawn_file_actions_addopen(&actions, 1, output->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    // posix_spawnp returns an error number and may leave pid unspecified on failure, so -1 is set
    // here for the callers to test.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// This process's environment with `set` put over it ("NAME=value"; "NAME=" alone removes NAME).
std::vector<std::string> environment(const std::vector<std::string>& set)
{
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        // The '=' is part of the comparison: "DISPLAY=:1" compares 8 characters, so DISPLAY is
        // replaced but a longer name beginning with DISPLAY is not. Each item of `set` needs its
        // '=': without one the length comes to 0 and every entry would match.
        for (const auto& s : set) replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced) out.push_back(entry);
    }
    for (const auto& s : set) {
        if (s.back() != '=') out.push_back(s);
    }
    return out;
}

// An X server of our own: Xvfb with only its built-in fonts, on a free display.
class XServer {
public:
    bool start(std::string& problem)
    {
        int fds[2];
        // Xvfb picks the display itself and writes its number and a line break to the descriptor
        // named by -displayfd. A descriptor from pipe() has no close-on-exec, so the child
        // inherits it.
        if (pipe(fds) != 0) return problem = "no pipe", false;
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                      "-fp", "built-ins"},
                     environment({}), nullptr);
        // Our copy of the writing end has to go: while it is open, a server that dies early gives
        // no end of file, and the loop below would sit out its 20 seconds.
        close(fds[1]);
        std::string number;
        // Read one byte at a time, waiting up to 20 seconds for each, until the line break, the
        // end of file or a timeout. "99" and a line break give the name ":99".
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // Covers a failed spawn, an early exit and a timeout alike. pid_ stays set, so the
        // destructor stops a server that did start.
        if (number.empty()) return problem = "Xvfb did not start", false;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        if (display_ == nullptr) return problem = "cannot connect to Xvfb at " + name_, false;
        return true;
    }
    ~XServer()
    {
        // The connection closes before its server is stopped, because Xlib by default ends the
        // whole process when it loses a server. waitpid then collects the child.
        if (display_) XCloseDisplay(display_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] Display* display() const { return display_; }

    // The viewable top-level window called `title`, or 0.
    Window find(const std::string& title) const
    {
        // Only direct children of the root are searched. That is enough here, as no window manager
        // runs on this server to put the game's window inside a frame.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n) == 0) return 0;
        for (unsigned i = 0; i < n && found == 0; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(display_, children[i], &name) && name && title == name &&
                XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable) {
                found = children[i];
            }
            // XFetchName allocates a name for each window that has one, so it is freed for the
            // windows that do not match as well.
            if (name) XFree(name);
        }
        if (children) XFree(children);
        return found;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// What a window shows, read back from the server.
struct Shot {
    // Rows run from the top, w pixels each. The size stays 0 by 0 when grab() got nothing, and
    // at() does not check its range, so test the width before reading pixels.
    int w = 0, h = 0;
    std::vector<Rgb> px;
    [[nodiscard]] Rgb at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
    // A design point (origin bottom left) of a window that shows the design 1:1.
    [[nodiscard]] Rgb design(float x, float y) const { return at(static_cast<int>(x), h - 1 - static_cast<int>(y)); }
    void save(const fs::path& file) const
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (s == nullptr) return;
        for (int y = 0; y < h; ++y) {
            // Rows are stepped by pitch, in bytes, since SDL may pad them. A pixel is packed as
            // 0x00RRGGBB: 255, 204, 51 becomes 0xffcc33.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) {
                const Rgb c = at(x, y);
                row[x] = static_cast<Uint32>((c.r << 16) | (c.g << 8) | c.b);
            }
        }
        IMG_SavePNG(s, file.c_str());
        SDL_FreeSurface(s);
    }
};

// Gives an empty Shot when the window cannot be read, which the polling tests take as "not yet"
// through its width.
Shot grab(Display* d, Window w)
{
    Shot shot;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return shot;
    XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                              ZPixmap);
    if (image == nullptr) return shot;
    shot.w = a.width;
    shot.h = a.height;
    shot.px.resize(static_cast<std::size_t>(shot.w * shot.h));
    for (int y = 0; y < shot.h; ++y) {
        for (int x = 0; x < shot.w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The shifts count on 8 bits a channel with red on top, as on the 24-bit screen
            // start() asks for: 0xffcc33 gives 255, 204, 51.
            shot.px[static_cast<std::size_t>(y * shot.w + x)] =
                Rgb{static_cast<int>((p & image->red_mask) >> 16), static_cast<int>((p & image->green_mask) >> 8),
                    static_cast<int>(p & image->blue_mask)};
        }
    }
    XDestroyImage(image);
    return shot;
}

// Each channel is judged alone, with the bound included: against kGold's green of 204, the default
// accepts 180 to 228.
bool near(Rgb a, Rgb b, int tolerance = 24)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string show(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// The game's palette, as the dialog uses it.
constexpr Rgb kGold{0xff, 0xcc, 0x33}, kNavy{0x07, 0x0a, 0x2c}, kBlue{0x1f, 0x5f, 0xff}, kIndigoLight{0x1c, 0x1a, 0x6a};

// How many pixels of a design box match `test`.
int count(const Shot& s, const engine::Rect& box, const std::function<bool(Rgb)>& test)
{
    // One step is one design unit, so this counts pixels only while the window shows the design
    // 1:1. The upper edges are left out.
    int n = 0;
    for (float y = box.minY(); y < box.maxY(); y += 1) {
        for (float x = box.minX(); x < box.maxX(); x += 1) n += test(s.design(x, y)) ? 1 : 0;
    }
    return n;
}

// The mean of r + g + b over every second pixel each way, so it runs from 0 to 765, not to 255. An
// empty box gives 0.
double brightness(const Shot& s, const engine::Rect& box)
{
    double sum = 0;
    int n = 0;
    for (float y = box.minY(); y < box.maxY(); y += 2) {
        for (float x = box.minX(); x < box.maxX(); x += 2, ++n) {
            const Rgb c = s.design(x, y);
            sum += c.r + c.g + c.b;
        }
    }
    return n ? sum / n : 0;
}

// Runs the real game on a private X server and works out, with the same WindowDialog class, where
// its dialog must appear. The tests then send keys and compare pictures and log lines.
class DialogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp, but TearDown still runs; the members' starting values (no
        // process, no folder) make it do nothing then.
        if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
        std::string problem;
        ASSERT_TRUE(x_.start(problem)) << problem;
        dir_ = tempFolder();
        log_ = dir_ / "out.txt";
        // The server must be up by now, since its name goes into DISPLAY. Dropping the Wayland and
        // video driver variables keeps SDL from being steered to another display, and the language
        // variables are fixed so that the tester's own do not count. Leak reports are off because
        // they would change the exit status, which the test compares with 0.
        game_ = spawn({QUIZZARO_BINARY, "--settings", (dir_ / "s.json").string()},
                      environment({"DISPLAY=" + x_.name(), "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER=",
                                   "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0", "LANG=C.UTF-8",
                                   "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="}),
                      &log_);
        ASSERT_GT(game_, 0);
        // Where the game's exit dialog goes, as the window lays it out.
        engine::Assets::instance().setSearchPaths({QUIZZARO_SOURCE_ASSETS});
        desktop::WindowDialog model;
        OpenDialog exit;
        // The texts must be those of the game's own exit dialog: the layout is worked out from
        // this copy, and every pixel check below relies on it.
        exit.id = "1";
        exit.title = "Alert";
        exit.message = "Are you sure you want exit?";
        exit.labels = {"NO", "YES", ""};
        model.open(exit);
        layout_ = model.layout();
    }
    void TearDown() override
    {
        // Once ended() has collected the process, its number may belong to another one, so it must
        // not be killed again.
        if (game_ > 0 && !ended_) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        // The game is gone before its folder is. After a failure the folder stays, with the log
        // and settings in it.
        if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
    }

    void key(const std::string& keys)
    {
        const std::string cmd = "DISPLAY=" + x_.name() + " xdotool key " + keys;
        // A failed ASSERT leaves only this helper; the test's body goes on, marked as failed.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    [[nodiscard]] std::string output() const { return slurp(log_); }
    // Searches everything written since the start, so a line once found stays found. That is why
    // the test looks for a new dialog number each time.
    [[nodiscard]] bool said(const std::string& line) const { return output().find(line) != std::string::npos; }
    Shot shot() { return grab(x_.display(), window_); }
    // Saves a picture in the test output folder, for a look.
    void keep(const Shot& s, const std::string& name)
    {
        fs::create_directories(screens::outputFolder());
        s.save(screens::outputFolder() / name);
    }
    [[nodiscard]] bool dialogShown(const Shot& s) const
    {
        // The gold frame on all four sides, navy inside it.
        const engine::Rect& p = layout_.panel;
        // The samples lie on the second pixel in from each edge. For a panel from 300 to 800 the
        // last column is 799, so minX + 1 and maxX - 2 read 301 and 798.
        const float midX = p.minX() + p.size.width / 2, midY = p.minY() + p.size.height / 2;
        // The width comes first, so that an empty Shot is never read. The corner is held to 8 a
        // channel: its blue must lie between 36 and 52.
        return s.w == 1136 && near(s.design(p.minX() + 1, midY), kGold) && near(s.design(p.maxX() - 2, midY), kGold) &&
               near(s.design(midX, p.minY() + 1), kGold) && near(s.design(midX, p.maxY() - 2), kGold) &&
               near(s.design(p.minX() + 8, p.minY() + 8), kNavy, 8);
    }
    // Which button is lit as the focused one: 0, 1, or -1 when neither is.
    [[nodiscard]] int litButton(const Shot& s) const
    {
        // Two more results tell a wrong picture apart: -2 when both buttons are lit, and -3 when
        // one shows neither of the two fills.
        int lit = -1;
        for (int i = 0; i < 2; ++i) {
            const engine::Rect& b = layout_.buttons[static_cast<std::size_t>(i)];
            const Rgb fill = s.design(b.minX() + 6, b.minY() + 6);
            if (near(fill, kBlue)) lit = lit == -1 ? i : -2;
            else if (!near(fill, kIndigoLight)) return -3;
        }
        return lit;
    }
    bool ended(int& status)
    {
        int st = 0;
        // WNOHANG makes this a look, not a wait. It answers true just once, as the child can be
        // collected only once. A death by signal gives -1, which cannot pass for a clean exit.
        if (waitpid(game_, &st, WNOHANG) != game_) return false;
        ended_ = true;
        status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return true;
    }

    // Destroyed after TearDown, so the server outlives the game that draws on it.
    XServer x_;
    fs::path dir_, log_;
    pid_t game_ = -1;
    bool ended_ = false;
    Window window_ = 0;
    desktop::WindowDialog::Layout layout_;
};

// One run of the game, with four dialogs numbered 1 to 4 in the log. The answers are 0 for Escape,
// -2 for NO and -1 for YES; YES has to come last because it ends the game.
TEST_F(DialogWindow, EscapeOnTheMenuOpensItDrawnInTheWindowAndKeysOrAClickAnswerIt)
{
    // The lambda also stores the window found, which every later shot() needs.
    ASSERT_TRUE(waitFor([&] { return (window_ = x_.find("Quizzaro")) != 0; })) << output();
    // The menu is on: its frames are drawn.
    Shot menu;
    // A window can be viewable before anything is drawn in it, so this waits for light as well as
    // for the full width.
    ASSERT_TRUE(waitFor([&] {
        menu = shot();
        return menu.w == 1136 && brightness(menu, {0, 0, 1136, 640}) > 30;
    })) << output();
    keep(menu, "window_dialog_menu.png");
    // Shows that the check does not already hold on the bare menu, or the wait below would prove
    // nothing.
    ASSERT_FALSE(dialogShown(menu));

    // Escape: the exit dialog, in the window, over the dimmed menu, its focus on NO.
    key("Escape");
    Shot open;
    // Each try stores its picture in `open`, so the last one is saved even when the wait runs out.
    const bool shown = waitFor([&] { return dialogShown(open = shot()); });
    keep(open, "window_dialog_open.png");
    const engine::Rect& p = layout_.panel;
    ASSERT_TRUE(shown) << "the panel's left edge shows " << show(open.design(p.minX() + 1, p.minY() + p.size.height / 2))
                       << "\n" << output();
    EXPECT_TRUE(said("dialog 1 shown")) << output();
    EXPECT_EQ(litButton(open), 0) << "the focus starts on NO; NO shows "
                                  << show(open.design(layout_.buttons[0].minX() + 6, layout_.buttons[0].minY() + 6));
    // Wider than near(), to take in the blended edges of letters. The limit on blue keeps white
    // out of the gold count.
    const auto gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 140; };
    const auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_GT(count(open, layout_.title, gold), 40) << "the title is written in gold";
    EXPECT_GT(count(open, layout_.message, white), 200) << "the message is written";
    for (const engine::Rect& b : layout_.buttons) EXPECT_GT(count(open, b, white), 40) << "its label is written";
    // The strip left of the panel, stopping 20 units short of it. If the menu measured 300 there,
    // the dimmed one must stay below 210.
    const engine::Rect side{0, 0, layout_.panel.minX() - 20, 640};
    EXPECT_LT(brightness(open, side), 0.7 * brightness(menu, side)) << "the game is dimmed";
    // The game's frames go on behind it (the menu's lights chase).
    EXPECT_TRUE(waitFor([&] {
        // Only that strip is compared, so a change in the dialog itself cannot count. One sampled
        // pixel with a channel off by more than 3 is enough.
        const Shot later = shot();
        for (float y = 0; y < 640; y += 2) {
            for (float x = 0; x < side.maxX(); x += 2) {
                if (!near(later.design(x, y), open.design(x, y), 3)) return true;
            }
        }
        return false;
    })) << "the menu stood still behind the dialog";

    // Escape closes it without a button; its release does not reach the
    // game (which would open the next dialog at once).
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return said("dialog 1 answered 0"); })) << output();
    ASSERT_TRUE(waitFor([&] { return !dialogShown(shot()); }));
    // Absence can only be checked at one moment, so it comes after the closed dialog has left the
    // window; xdotool has sent the key's release by then.
    EXPECT_FALSE(said("dialog 2 shown")) << output();

    // Again, and NO (Enter on the focus): the game goes on.
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return dialogShown(shot()); })) << output();
    EXPECT_TRUE(said("dialog 2 shown")) << output();
    key("Return");
    ASSERT_TRUE(waitFor([&] { return said("dialog 2 answered -2"); })) << output();
    ASSERT_TRUE(waitFor([&] { return !dialogShown(shot()); }));
    int status = -1;
    EXPECT_FALSE(ended(status)) << "NO keeps the game running";

    // Again, and a click on NO.
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return dialogShown(shot()); })) << output();
    const engine::Rect& no = layout_.buttons[0];
    // xdotool counts down from the window's top, the layout up from its bottom: a button centred
    // at 200 is clicked at 640 - 200 = 440.
    const std::string click = "DISPLAY=" + x_.name() + " xdotool mousemove --window " + std::to_string(window_) + " " +
                              std::to_string(static_cast<int>(no.minX() + no.size.width / 2)) + " " +
                              std::to_string(static_cast<int>(640 - (no.minY() + no.size.height / 2))) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0) << click;
    ASSERT_TRUE(waitFor([&] { return said("dialog 3 answered -2"); })) << output();
    ASSERT_TRUE(waitFor([&] { return !dialogShown(shot()); }));

    // Again, Tab to YES and Enter: the game ends, with status 0.
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return dialogShown(shot()); })) << output();
    key("Tab");
    Shot onYes;
    // Enter acts on whichever button has the focus, so the picture must show YES lit before the
    // key is sent.
    EXPECT_TRUE(waitFor([&] { return litButton(onYes = shot()) == 1; })) << "Tab moves the focus to YES";
    keep(onYes, "window_dialog_yes.png");
    key("Return");
    // Leaving may take longer than a frame's change, hence 60 seconds here. The wait also collects
    // the exit status.
    ASSERT_TRUE(waitFor([&] { return ended(status); }, 60)) << output();
    EXPECT_EQ(status, 0) << output();
    // Read after the process has ended, when it can add nothing more to the log.
    EXPECT_TRUE(said("dialog 4 answered -1")) << output();
    EXPECT_FALSE(said("could not be shown")) << output();
}

}  // namespace

#endif
