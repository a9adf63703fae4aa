/*
 * Owns the program's EGL view and answers the application's launch and background calls. The view
 * is made in one of three ways: as its own 768 by 1024 window, as a child of a parent window, or
 * over an existing window. On the child and window paths a failed creation keeps the view already
 * held. On launch the shared director gets the shared view, shows frame rates when that option is
 * set and runs at 60 frames a second, and its GL renderer stops clearing each frame. Going to the
 * background and back pauses and resumes the music, and appDelegate gives the one process-wide
 * instance.
 */
#include "shell/app/AppDelegate.h"

#include "shell/app/ShellState.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "platform/audio/SimpleAudioEngine.h"
#include "platform/engine/CCDirector.h"
#include "platform/render/CCGLRenderer.h"

using namespace cocos2d;

TarnwickEGLView::~TarnwickEGLView() = default;

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

bool AppDelegate::adoptView(std::unique_ptr<TarnwickEGLView> view, bool created) {
    if (!created)
        return false;
    // The view covers the whole window at its origin: the director's window
    // is the main window's client area and the board scene places itself on
    // the board's rectangle, so a shifted view would move the board twice.
    mView = std::move(view);
    return true;
}

bool AppDelegate::initInstance() {
    mView = std::make_unique<TarnwickEGLView>();
    if (mView->Create("Tarnwick", 768, 1024))
        return true;
    // A failed window creation here leaves no view at all, unlike the adopt paths.
    mView.reset();
    return false;
}

bool AppDelegate::createViewAsChild(void* parentWindow, int width, int height) {
    recordShellCall("createViewAsChild");
    auto view = std::make_unique<TarnwickEGLView>();
    const bool created = view->CreateAsChild(parentWindow, width, height);
    return adoptView(std::move(view), created);
}

bool AppDelegate::createViewWithWindow(void* window, int width, int height) {
    auto view = std::make_unique<TarnwickEGLView>();
    const bool created = view->CreateWithWindow(window, width, height);
    return adoptView(std::move(view), created);
}

bool AppDelegate::applicationDidFinishLaunching() {
    recordShellCall("applicationDidFinishLaunching");
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(CCEGLView::sharedOpenGLView());
    if (BConfig::instance().isSetById(cOptShowFPS))
        director->setDisplayFPS(true);
    director->setAnimationInterval(1.0 / 60.0);
    if (auto* renderer = dynamic_cast<CCGLRenderer*>(director->getRenderer()))
        renderer->setClearsFrame(false);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    CocosDenshion::SimpleAudioEngine::sharedEngine()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    CocosDenshion::SimpleAudioEngine::sharedEngine()->resumeBackgroundMusic();
}

void AppDelegate::destroyView() {
    // The director lets go of its view before the owned view is destroyed.
    CCDirector::sharedDirector()->setOpenGLView(nullptr);
    mView.reset();
}

AppDelegate& appDelegate() {
    static AppDelegate delegate;
    return delegate;
}
