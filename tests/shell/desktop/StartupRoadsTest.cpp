// The roads of start-up and of the tray on an X display (under xvfb-run with
// no window manager, no tray host and no fonts promised): the program itself
// run as a player starts it, or the shell's own start-up in this process,
// read back through X (window names, map states, properties, pictures of
// the screen), which are kept beside the test program.

#include "../ShellTestSupport.h"

#include "shell/app/MainLoop.h"
#include "shell/app/Startup.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/desktop/ShellWindows.h"
#include "shell/desktop/Tray.h"
#include "shell/page/BrowserPageHost.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/OffscreenPage.h"
#include "platform/engine/CCFileUtils.h"
#include "rules/seams/GamesList.h"
#include "service/BSecureStorage.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

const std::filesystem::path cShots = TARNWICK_DESKTOP_SHOTS;

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture of the whole screen, kept under that name.
void keepScreen(const std::string& name) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                    gdk_window_get_height(root));
    ASSERT_NE(picture, nullptr);
    std::filesystem::create_directories(cShots);
    gdk_pixbuf_save(picture, (cShots / name).c_str(), "png", nullptr, nullptr);
    g_object_unref(picture);
}

// The screen's pixels in a rectangle, RGB rows top first.
std::vector<uint8_t> screenPixels(int x, int y, int width, int height) {
    GdkPixbuf* picture =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, width, height);
    std::vector<uint8_t> rgb;
    if (picture == nullptr)
        return rgb;
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            for (int c = 0; c < 3; ++c)
                rgb.push_back(pixels[row * stride + column * channels + c]);
    g_object_unref(picture);
    return rgb;
}

// The fields of /proc/<pid>/stat after the command's name (state, parent,
// group, ...), empty once the process has gone.
std::vector<std::string> processFields(pid_t pid) {
    const std::string stat = readWhole("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(stat.substr(close + 1));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// A process that ended and waits to be reaped counts as gone.
bool processAlive(pid_t pid) {
    const std::vector<std::string> fields = processFields(pid);
    return !fields.empty() && fields[0] != "Z";
}

// A window event of the main window, as SDL reports it.
SDL_Event mainWindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(gMainWindow);
    return event;
}

// The display's top-level windows, by name, through a connection of the
// test's own.
class XDisplay {
public:
    XDisplay() : mDisplay(XOpenDisplay(nullptr)) {}
    ~XDisplay() {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    Display* get() const { return mDisplay; }

    // The names of the root's children (mapped or not) with their map state.
    std::vector<std::pair<std::string, int>> topLevels() const {
        std::vector<std::pair<std::string, int>> out;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children,
                       &count) == 0)
            return out;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            const std::string name = windowName(children[i]);
            if (!name.empty() && XGetWindowAttributes(mDisplay, children[i], &attributes) != 0)
                out.emplace_back(name, attributes.map_state);
        }
        if (children != nullptr)
            XFree(children);
        return out;
    }
    // The window's name: _NET_WM_NAME, else WM_NAME.
    std::string windowName(Window window) const {
        std::string name;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, window, XInternAtom(mDisplay, "_NET_WM_NAME", False), 0,
                               256, False, XInternAtom(mDisplay, "UTF8_STRING", False), &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            name.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        XTextProperty text{};
        if (name.empty() && XGetWMName(mDisplay, window, &text) != 0 && text.value != nullptr) {
            name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
            XFree(text.value);
        }
        return name;
    }
    bool viewable(const std::string& name) const {
        for (const auto& [title, state] : topLevels())
            if (title == name && state == IsViewable)
                return true;
        return false;
    }
    // The atoms' names of a window's _NET_WM_STATE.
    std::vector<std::string> netState(Window window) const {
        std::vector<std::string> names;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, window, XInternAtom(mDisplay, "_NET_WM_STATE", False), 0,
                               64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) != Success ||
            data == nullptr)
            return names;
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(mDisplay, reinterpret_cast<Atom*>(data)[i]);
            names.emplace_back(name);
            XFree(name);
        }
        XFree(data);
        return names;
    }

private:
    Display* mDisplay;
};

// A program started as a player starts it, with the test's environment
// changed as given (an empty value unsets), everything it writes going to
// a file; stopped (SIGKILL, with whatever it forked) at the end unless it
// ended.
class Program {
public:
    Program(const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment,
            std::filesystem::path output)
        : mOutput(std::move(output)) {
        mPid = fork();
        if (mPid != 0)
            return;
        // A group of its own, so that stopping it stops what it forked too
        // (SDL shows its message box from a forked child, which holds a copy
        // of the single-instance lock).
        setpgid(0, 0);
        for (const auto& [name, value] : environment) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        const int fd = ::open(mOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ~Program() { stop(); }

    // Waits (at most the bound) until done says so or the program ended.
    void waitFor(const std::function<bool()>& done, std::chrono::seconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < end && !done() && running())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bool running() {
        if (mPid <= 0 || mStatus >= 0)
            return false;
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status)
                                        : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return false;
        }
        return true;
    }
    // The exit code once ended, else -1.
    int exitCode() {
        running();
        return mStatus;
    }
    std::string output() const { return readWhole(mOutput); }
    // The live processes of its group but itself: what it forked and what
    // those ran.
    std::vector<pid_t> others() const {
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            pid_t pid = 0;
            const std::string name = entry.path().filename().string();
            if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc() ||
                pid == mPid)
                continue;
            const std::vector<std::string> fields = processFields(pid);
            if (fields.size() > 2 && fields[0] != "Z" && fields[2] == std::to_string(mPid))
                found.push_back(pid);
        }
        return found;
    }
    // SIGTERM to the program alone (not to its group), as a desktop's
    // session or a person's kill ends it; waits for its end.
    void terminate() {
        if (!running())
            return;
        kill(mPid, SIGTERM);
        waitFor([] { return false; }, std::chrono::seconds(20));
    }
    void stop() {
        if (running()) {
            kill(-mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
            mStatus = 128;
        }
        // A box's process may outlive the program that forked it.
        if (mPid > 0)
            kill(-mPid, SIGKILL);
    }

private:
    std::filesystem::path mOutput;
    pid_t mPid = -1;
    int mStatus = -1;
};

class StartupRoadsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        setBaseFolder(TARNWICK_SOURCE_DIR);
        cocos2d::CCFileUtils::setResourcePath(std::string(TARNWICK_SOURCE_DIR) + "/data/");
        setupLanguageAndPaths("english");
        loadLocalizableStrings();
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        ASSERT_NE(mX.get(), nullptr);
        unsetenv("SDL_VIDEODRIVER");
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        gAppRunning = true;
    }
    void TearDown() override {
        setBaseFolder({});
        ShellTest::TearDown();
    }

    // The program on the display, from the sample content's folder (or
    // root), with the test's user folders and no server.
    std::unique_ptr<Program> start(const std::string& name,
                                   std::vector<std::pair<std::string, std::string>> environment,
                                   const std::filesystem::path& root = TARNWICK_SOURCE_DIR) {
        environment.insert(environment.begin(),
                           {{"TARNWICK_SERVER_URL", "http://127.0.0.1:9/"},
                            {"XDG_DATA_HOME", mFolder.string()},
                            {"XDG_RUNTIME_DIR", mFolder.string()}});
        return std::make_unique<Program>(
            std::vector<std::string>{TARNWICK_PROGRAM, "--root", root.string()}, environment,
            mFolder / (name + ".out"));
    }

    // The shell's start-up and main loop on the sample content with that
    // page host; its exit code, the bridge and the seams reset after it.
    static int runShellOn(PageHost& page) {
        ShellOptions options;
        options.root = TARNWICK_SOURCE_DIR;
        options.page = &page;
        const int code = runShell(options);
        setBridgeDispatcher({});
        resetShellSeams();
        return code;
    }

    // A copy of the sample content whose interface page is changed by edit.
    std::filesystem::path contentWithPage(const std::function<void(const std::filesystem::path&)>& edit) {
        const std::filesystem::path root = mFolder / "root";
        std::filesystem::create_directories(root);
        for (const char* folder : {"data", "html", "vellix"})
            std::filesystem::copy(std::filesystem::path(TARNWICK_SOURCE_DIR) / folder,
                                  root / folder, std::filesystem::copy_options::recursive);
        edit(root / "html");
        return root;
    }

    // A stopped program's box leaves the display a moment after the
    // program: the next case starts once it has gone.
    void waitForNoBox() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end && mX.viewable("ERROR"))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    XDisplay mX;
};

} // namespace

// One start with a runtime folder and one without, over the same user's
// files: whichever comes second ends in the "already running" box, and
// shows no window of its own; ended by SIGTERM, it takes its box along.
TEST_F(StartupRoadsTest, ASecondStartIsRefusedWhateverItsRuntimeFolder) {
    struct Case {
        const char* name;
        bool firstHasRuntime;
    };
    for (const Case& c : {Case{"runtime-first", true}, Case{"runtime-second", false}}) {
        const std::string runtime = (mFolder / c.name).string();
        std::filesystem::create_directories(runtime);
        // The first runs with no display at all (it only has to hold on).
        auto first = start(std::string(c.name) + "-first",
                           {{"DISPLAY", ""}, {"XDG_RUNTIME_DIR", c.firstHasRuntime ? runtime : ""}});
        first->waitFor([&] { return first->output().find("CONFIGURATION_Final") != std::string::npos; },
                       std::chrono::seconds(60));
        ASSERT_TRUE(first->running()) << first->output();
        ASSERT_TRUE(std::filesystem::exists(mFolder / BSecureStorage::cFolder / "tarnwick.lock"));

        auto second = start(std::string(c.name) + "-second",
                            {{"XDG_RUNTIME_DIR", c.firstHasRuntime ? "" : runtime}});
        // The program writes its message before it shows the box; a box of
        // an earlier program may still be on the display for a moment.
        second->waitFor(
            [&] {
                return second->output().find("ERROR: ") != std::string::npos &&
                       mX.viewable("ERROR");
            },
            std::chrono::seconds(60));
        keepScreen(std::string("instance-") + c.name + ".png");
        EXPECT_NE(second->output().find("ERROR: " + localizedString("OnlyOneInstanceError")),
                  std::string::npos)
            << second->output();
        EXPECT_TRUE(mX.viewable("ERROR") || second->exitCode() == 1) << "a box, or the end";
        EXPECT_FALSE(mX.viewable("Tarnwick")) << "neither a splash nor a main window";
        // Ended while its box is up, the program takes the box along.
        second->terminate();
        EXPECT_EQ(second->exitCode(), 128 + SIGTERM);
        waitForNoBox();
        EXPECT_FALSE(mX.viewable("ERROR")) << "the box outlived its program";
        second->stop();
        EXPECT_TRUE(first->running()) << "the first runs on";
        first->stop();
        waitForNoBox();
    }
}

// SDL shows the "already running" box through a process of its own: its
// helper program (zenity, here a stand-in that only waits, as a box waits
// for its OK) where it asks one, which it does when it cannot draw the box
// itself (an X server without the fonts it wants), else a child it forks to
// draw the box. Whichever it is ends with the program when SIGTERM ends it,
// never left behind; where the toolkit draws the box in the program itself
// there is no such process to end.
TEST_F(StartupRoadsTest, TheAlreadyRunningBoxsHelperEndsWithItsProgram) {
    const std::filesystem::path helpers = mFolder / "helpers";
    std::filesystem::create_directories(helpers);
    const std::filesystem::path helperPid = mFolder / "helper.pid";
    {
        std::ofstream zenity(helpers / "zenity");
        zenity << "#!/bin/sh\necho $$ > '" << helperPid.string() << "'\nexec sleep 300\n";
    }
    std::filesystem::permissions(helpers / "zenity", std::filesystem::perms::owner_all);
    auto first = start("helper-first", {{"DISPLAY", ""}});
    first->waitFor([&] { return first->output().find("CONFIGURATION_Final") != std::string::npos; },
                   std::chrono::seconds(60));
    ASSERT_TRUE(first->running()) << first->output();

    const std::string path = helpers.string() + ":" + std::getenv("PATH");
    auto second = start("helper-second", {{"PATH", path}});
    // The helper writes its pid once it runs; a box SDL draws shows its
    // window. The helper's line is whole once it is there.
    const auto helperText = [&] { return readWhole(helperPid); };
    second->waitFor([&] { return !helperText().empty() || mX.viewable("ERROR"); },
                    std::chrono::seconds(60));
    ASSERT_TRUE(second->running()) << second->output();
    ASSERT_TRUE(!helperText().empty() || mX.viewable("ERROR"))
        << "neither the helper ran nor a box showed; the program printed:\n"
        << second->output();
    const std::vector<pid_t> box = second->others();
    if (!helperText().empty()) {
        pid_t helper = 0;
        const std::string text = helperText();
        const bool read =
            std::from_chars(text.data(), text.data() + text.size(), helper).ec == std::errc();
        ASSERT_TRUE(read && helper > 0)
            << "the helper's pid file holds \"" << text << "\"; the program printed:\n"
            << second->output();
        EXPECT_NE(std::find(box.begin(), box.end(), helper), box.end())
            << "the helper runs outside the program's group";
    }
    if (box.empty())
        GTEST_SKIP() << "the box is drawn in the program itself here";

    second->terminate();
    EXPECT_EQ(second->exitCode(), 128 + SIGTERM);
    const auto left = [&box] {
        std::vector<pid_t> alive;
        std::copy_if(box.begin(), box.end(), std::back_inserter(alive), processAlive);
        return alive;
    };
    for (int i = 0; i < 200 && !left().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(left().empty()) << "the box's process outlived its program: " << left().front();
    second->stop();
    first->stop();
    waitForNoBox();
}

// A display that SDL opens but the page's toolkit does not: the run ends in
// the fatal message that says so (a box where one can show), never in a
// splash window left up alone.
TEST_F(StartupRoadsTest, AToolkitWithoutADisplayEndsInTheFatalMessage) {
    auto program = start("toolkit", {{"GDK_BACKEND", "wayland"}, {"WAYLAND_DISPLAY", ""}});
    bool splashSeen = false;
    program->waitFor(
        [&] {
            splashSeen = splashSeen || mX.viewable("Tarnwick");
            return program->output().find("ERROR: ") != std::string::npos &&
                   mX.viewable("ERROR");
        },
        std::chrono::seconds(60));
    keepScreen("toolkit-fatal.png");
    EXPECT_NE(program->output().find("ERROR: THE MENU PAGE COULD NOT BE SHOWN"), std::string::npos)
        << program->output();
    EXPECT_TRUE(mX.viewable("ERROR") || program->exitCode() == 1) << "a box, or the end";
    EXPECT_FALSE(splashSeen || mX.viewable("Tarnwick")) << "no splash, no main window";
    program->stop();
    waitForNoBox();
}

// A page that fails before it says it is ready is reported at once, by
// name, with what failed: its scripts' error, or its file not found; the
// 60 s bound is only for a page that says nothing.
TEST_F(StartupRoadsTest, APageThatFailsIsReportedAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> edit;
        std::string expected;
    };
    const std::string page = "GameLayoutLarge.html: ";
    const Case cases[] = {
        {"script",
         [](const std::filesystem::path& html) {
             std::ofstream(html / "GameLayout.js", std::ios::app) << "\nfunction broken( {\n";
         },
         page + "a script failed: SyntaxError"},
        {"missing",
         [](const std::filesystem::path& html) {
             std::filesystem::remove(html / "GameLayoutLarge.html");
         },
         page + "not found (404)"},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder / "root", ignored);
        const std::filesystem::path root = contentWithPage(c.edit);
        auto program = start(std::string("page-") + c.name, {}, root);
        // Past the bound the message would only say that the page said
        // nothing.
        program->waitFor(
            [&] { return program->output().find("THE MENU PAGE DID NOT LOAD") != std::string::npos; },
            std::chrono::seconds(cPageReadyMs / 1000 + 30));
        const std::string output = program->output();
        EXPECT_EQ(output.find("did not say it had loaded"), std::string::npos) << output;
        EXPECT_NE(output.find("ERROR: THE MENU PAGE DID NOT LOAD: tarnwick://"), std::string::npos)
            << output;
        EXPECT_NE(output.find(c.expected), std::string::npos) << output;
        program->waitFor([&] { return mX.viewable("ERROR"); }, std::chrono::seconds(30));
        keepScreen(std::string("page-") + c.name + ".png");
        program->stop();
        waitForNoBox();
    }
}

// The page's closeSplashScreen shows the main window with its picture
// drawn already: read back through X at once, before any further pass, the
// window holds what it holds once it has settled, not black.
TEST_F(StartupRoadsTest, TheMainWindowShowsWithItsFirstPicture) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    installBridgeSeams();
    RecordingPageHost page;
    int passes = 0;
    std::vector<uint8_t> atOnce;
    std::vector<uint8_t> settled;
    int x = 0, y = 0, width = 0, height = 0;
    page.setWorkHandler([&] {
        if (!mainLoopRunning())
            return;
        ++passes;
        if (passes == 1) {
            answerBridgeCall("closeSplashScreen", "[]");
            SDL_GetWindowPosition(gMainWindow, &x, &y);
            SDL_GetWindowSize(gMainWindow, &width, &height);
            atOnce = screenPixels(x, y, width, height);
            keepScreen("first-picture-at-once.png");
        } else if (passes == 20) {
            settled = screenPixels(x, y, width, height);
            keepScreen("first-picture-settled.png");
            quitApplication();
        }
    });
    EXPECT_EQ(runShellOn(page), 0);
    ASSERT_FALSE(atOnce.empty());
    ASSERT_EQ(atOnce.size(), settled.size());
    size_t differing = 0;
    for (size_t i = 0; i < atOnce.size(); ++i)
        differing += std::abs(int(atOnce[i]) - int(settled[i])) > 8 ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "of " << atOnce.size() << " bytes";
    EXPECT_GT(std::count_if(atOnce.begin(), atOnce.end(), [](uint8_t v) { return v > 24; }),
              std::ptrdiff_t(atOnce.size() / 4))
        << "not black";
}

// On the real menu page: from the pass the main window is first viewable
// on the display, screenshots of it in quick succession are never all
// black (the page's ready call comes before its first picture reaches the
// texture; the window waits for that picture).
TEST_F(StartupRoadsTest, OnTheRealPageTheMainWindowIsNeverSeenEmpty) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    setenv("TARNWICK_SERVER_URL", "http://127.0.0.1:9/", 1);
    installBridgeSeams();
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    const auto start = std::chrono::steady_clock::now();
    std::vector<size_t> litBytes; // per screenshot, bytes brighter than 24
    size_t bytesPerShot = 0;
    page.setWorkHandler([&] {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(90)) {
            quitApplication();
            return;
        }
        if (gMainWindow == nullptr)
            return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        XWindowAttributes attributes{};
        if (SDL_GetWindowWMInfo(gMainWindow, &info) != SDL_TRUE ||
            XGetWindowAttributes(mX.get(), info.info.x11.window, &attributes) == 0 ||
            attributes.map_state != IsViewable)
            return;
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(gMainWindow, &x, &y);
        SDL_GetWindowSize(gMainWindow, &width, &height);
        const std::vector<uint8_t> shot = screenPixels(x, y, width, height);
        bytesPerShot = shot.size();
        litBytes.push_back(size_t(std::count_if(shot.begin(), shot.end(),
                                                [](uint8_t v) { return v > 24; })));
        if (litBytes.size() == 1)
            keepScreen("real-page-first-mapped.png");
        if (litBytes.size() == 6)
            quitApplication();
    });
    EXPECT_EQ(runShellOn(page), 0);
    unsetenv("TARNWICK_SERVER_URL");
    ASSERT_EQ(litBytes.size(), 6u) << "the main window was not seen";
    for (size_t i = 0; i < litBytes.size(); ++i)
        EXPECT_GT(litBytes[i], bytesPerShot / 4) << "screenshot " << i << " is black";
}

// Minimised to the tray while logged in: the help balloon says what the
// tray offers (its menu's Open), and the window, which a window manager had
// iconified (unmapped), is withdrawn (the window manager is told, through
// the root window) and skips the taskbar until Open brings it back.
TEST_F(StartupRoadsTest, AWindowInTheTrayLeavesTheTaskbar) {
    struct LoggedIn : GamesList {
        GameRecord* findGame(int64_t) override { return nullptr; }
        std::string getNickname() const override { return "Ada"; }
        bool isLoggedIn() const override { return true; }
    } games;
    setGamesList(&games);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string title = "Tarnwick tray test";
    gMainWindow = SDL_CreateWindow(title.c_str(), 10, 10, 320, 200, SDL_WINDOW_SHOWN);
    ASSERT_NE(gMainWindow, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(gMainWindow, &info), SDL_TRUE);
    const Window window = info.info.x11.window;
    for (int i = 0; i < 40 && !mX.viewable(title); ++i) {
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(mX.viewable(title));
    BConfig::instance().define("MinimizeToTray");
    LoggingTrayBackend tray;
    tray.iconShown = true;
    setTrayBackend(&tray);

    // The window manager's part: the window iconified, unmapped by it; what
    // the root window hears of the window from then on is recorded.
    Display* x = mX.get();
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XUnmapWindow(x, window);
    XSync(x, False);
    XEvent event;
    while (XCheckTypedEvent(x, UnmapNotify, &event) != 0) {
    }
    handleWindowEvent(mainWindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(gAppMinimized);

    XSync(x, False);
    bool withdrawn = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!withdrawn && std::chrono::steady_clock::now() < end) {
        while (XCheckTypedEvent(x, UnmapNotify, &event) != 0)
            withdrawn = withdrawn || (event.xunmap.window == window && event.xany.send_event);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(withdrawn) << "the window manager is told the window is withdrawn";
    const std::vector<std::string> hidden = mX.netState(window);
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), "_NET_WM_STATE_SKIP_TASKBAR"), hidden.end());
    std::string balloon;
    for (const std::string& line : tray.mLines)
        if (line.find("balloon") != std::string::npos)
            balloon = line;
    EXPECT_NE(balloon.find(localizedString("TrayBalloonHelp")), std::string::npos) << balloon;
    EXPECT_NE(localizedString("TrayBalloonHelp").find(localizedString("Open")), std::string::npos);
    EXPECT_EQ(localizedString("TrayBalloonHelp").find("ouble"), std::string::npos);

    trayMenuCommand(cTrayOpen);
    for (int i = 0; i < 40 && !mX.viewable(title); ++i) {
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(mX.viewable(title)) << "back through the tray's Open";
    const std::vector<std::string> shown = mX.netState(window);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "_NET_WM_STATE_SKIP_TASKBAR"), shown.end());
    EXPECT_FALSE(gAppMinimized);

    setTrayBackend(nullptr);
    setGamesList(nullptr);
    BConfig::instance().unset("MinimizeToTray");
    SDL_DestroyWindow(gMainWindow);
    gMainWindow = nullptr;
}
