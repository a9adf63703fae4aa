/*
 * Shows the main window at startup: sets its icon, puts art in a borderless splash window centred
 * over it, and hands over from splash to main window once the page has a picture.
 * showMainWindowWithPicture asks the page host for a picture and notes the time;
 * showMainWindowIfPictured, called until it returns false, maps the main window, presents a frame,
 * then destroys the splash. It also registers bundled font files with the engine's font table, and
 * installWindowSeams hooks these actions into the shell's seams.
 */
#include "shell/desktop/ShellWindows.h"

#include "shell/app/MainLoop.h"
#include "shell/app/ShellState.h"
#include "shell/desktop/ArtSize.h"
#include "shell/desktop/Tray.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/render/CCFontTable.h"
#include "platform/render/CCImage.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>

namespace {

// The splash window, null when there is none.
SDL_Window* gSplashWindow = nullptr;

constexpr const char* cAppIconArt = "interface/AppIcon.png";
constexpr const char* cSplashArt = "interface/Splash.png";

// An image of the data folder ("-hd" twin first) as an RGBA surface over
// image's pixels; null when it cannot be read.
SDL_Surface* loadSurface(const std::string& art, cocos2d::CCImage& image) {
    std::string hd = art;
    // Example: "interface/Splash.png" tries "interface/Splash-hd.png" first.
    hd.insert(hd.rfind('.'), "-hd");
    if (!image.initWithImageFile(cocos2d::CCFileUtils::fullPathFromRelativePath(hd)) &&
        !image.initWithImageFile(cocos2d::CCFileUtils::fullPathFromRelativePath(art)))
        return nullptr;
    // SDL's surface uses image's pixels without copying them, so image must outlive it; callers
    // free the surface while image is still in scope. The ABGR8888 format matches the RGBA byte
    // order in memory on little-endian machines.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.getData().data()),
                                              image.getWidth(), image.getHeight(), 32,
                                              image.getWidth() * 4, SDL_PIXELFORMAT_ABGR8888);
}

void showMainWindowNow() {
    if (gMainWindow != nullptr)
        SDL_ShowWindow(gMainWindow);
}

bool gMainWindowAsked = false;
uint32_t gMainWindowAskedAt = 0;

} // namespace

MainWindowPlacement mainWindowPlacement(const DesktopMode& desktop, int width, int height) {
    // Example: desktop 1920 x 1080, window 1280 x 720 gives (320, 180); a window larger than the
    // desktop gets 0.
    if (desktop.width == width && desktop.height == height)
        return MainWindowPlacement{0, 0, true};
    return MainWindowPlacement{std::max(0, (desktop.width - width) / 2),
                               std::max(0, (desktop.height - height) / 2), false};
}

void setWindowIcon(SDL_Window* window) {
    if (window == nullptr)
        return;
    cocos2d::CCImage image;
    if (SDL_Surface* icon = loadSurface(cAppIconArt, image)) {
        SDL_SetWindowIcon(window, icon);
        // SDL keeps its own copy of the icon, so the surface is freed at once.
        SDL_FreeSurface(icon);
    }
}

void showSplashScreen() {
    recordShellCall("showSplashScreen");
    // With the option set or no main window, the main window shows at once and no splash is made.
    if (BConfig::instance().isSet("noSplashScreen") || gMainWindow == nullptr) {
        showMainWindowNow();
        return;
    }
    cocos2d::CCImage image;
    SDL_Surface* picture = loadSurface(cSplashArt, image);
    if (picture == nullptr) {
        // No splash art: the main window shows at once.
        std::printf("no splash image: %s\n", cSplashArt);
        showMainWindowNow();
        return;
    }
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(gMainWindow, &x, &y);
    SDL_GetWindowSize(gMainWindow, &width, &height);
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    if (!BConfig::instance().isSet("DevSplash"))
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // Centred over the main window. Example: main at (100, 100), 1280 x 720, picture 640 x 360
    // gives (420, 280).
    gSplashWindow = SDL_CreateWindow("Tarnwick", x + (width - picture->w) / 2,
                                     y + (height - picture->h) / 2, picture->w, picture->h, flags);
    if (gSplashWindow == nullptr) {
        SDL_FreeSurface(picture);
        showMainWindowNow();
        return;
    }
    // A plain software surface: the splash is one blit, and a renderer
    // behind the surface would load a second GL driver for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Surface* surface = SDL_GetWindowSurface(gSplashWindow)) {
        SDL_BlitSurface(picture, nullptr, surface, nullptr);
        // One blit and one update draw the splash once.
        SDL_UpdateWindowSurface(gSplashWindow);
    }
    SDL_FreeSurface(picture);
}

void destroySplashWindow() {
    if (gSplashWindow == nullptr)
        return;
    recordShellCall("destroySplashWindow");
    SDL_DestroyWindow(gSplashWindow);
    gSplashWindow = nullptr;
}

void closeSplashScreen() {
    // Closing the splash goes through the hand-over, so it stays up until the main window has its
    // picture.
    showMainWindowWithPicture();
}

void showMainWindowWithPicture() {
    recordShellCall("showMainWindowWithPicture");
    gMainWindowAsked = true;
    // The time starts the wait limit below.
    gMainWindowAskedAt = shellMilliseconds();
    if (PageHost* host = pageHost())
        host->askForPicture();
    showMainWindowIfPictured();
}

bool showMainWindowIfPictured() {
    if (!gMainWindowAsked)
        return false;
    // The page's ready handler runs before a paint of what it laid out
    // reaches the texture: mapped then, the window would show an empty
    // frame.
    const PageHost* host = pageHost();
    if (host != nullptr && !host->hasPicture() &&
        uint32_t(shellMilliseconds() - gMainWindowAskedAt) <= cMainWindowPictureWaitMs)
        return true;
    // Cleared first, so later calls return false at once.
    gMainWindowAsked = false;
    // The main window comes up with its first picture drawn, and the splash
    // goes only then: never a black window between the two.
    showMainWindowNow();
    presentFrameNow();
    destroySplashWindow();
    return false;
}

SDL_Window* splashWindow() {
    return gSplashWindow;
}

const std::vector<std::string>& privateFontFiles() {
    static const std::vector<std::string> files = {"BlambotFXProHeavyLowerCapsBB.ttf",
                                                   "BlambotFXProLightBB.ttf", "NanumGothic.ttf",
                                                   "NanumGothicBold.ttf"};
    return files;
}

int loadPrivateFonts(const std::filesystem::path& folder) {
    recordShellCall("loadPrivateFonts");
    int registered = 0;
    for (const std::string& name : privateFontFiles()) {
        const std::filesystem::path file = folder / name;
        // Opening the file tests that it is there and readable; a missing file is skipped with a
        // message.
        if (!std::ifstream(file, std::ios::binary).good()) {
            std::printf("font %s not found: the stand-in font draws it\n", name.c_str());
            continue;
        }
        // Registered under the file's stem: "Name.ttf" becomes "Name".
        cocos2d::CCFontTable::setFileForName(file.stem().string(), file.string());
        ++registered;
    }
    std::fflush(stdout);
    // The count of files registered, 0 up to the list's length.
    return registered;
}

void installWindowSeams(const std::filesystem::path& root) {
    ShellSeams& seams = shellSeams();
    // root is captured by value, so the path lives as long as the seam.
    seams.loadPrivateFonts = [root] { loadPrivateFonts(root); };
    seams.showSplashScreen = [] { showSplashScreen(); };
    seams.closeSplashScreen = [] { closeSplashScreen(); };
    seams.removeTrayIcon = [] {
        recordShellCall("removeTrayIcon");
        trayBackend().remove();
    };
}
