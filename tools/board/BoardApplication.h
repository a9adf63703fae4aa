#pragma once

// The board program's application, built as the shell's will be: runStart
// makes the view of the layout (the large one's 1024 x 768 unless another
// was chosen), applicationDidFinishLaunching attaches it and puts the
// scene's settings in place before any sprite. It then shows a
// local hot-seat game of two civs on the game scene: F1 starts the tooltip
// mode, GO (after the scene's confirmation) or N passes the turn to the
// other player, Settings offers Resign, and Esc closes the Settings menu as
// its Close does and a question (Resign, GO) as its Cancel does. Each civ
// is dealt its own tiles.
// When the game ends (by the rules or a resignation) the seat that lost
// sees the end first; GO or N hands the screen to the winner, who then
// sees it; Rematch starts a new game of the same civs.

#include "scene/GameSceneServices.h"
#include "scene/ShellServices.h"

#include "platform/engine/CCApplication.h"
#include "platform/engine/CCTouchDelegate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cocos2d {
class CCEGLView;
}

class Game;

class BoardApplication : public cocos2d::CCApplication {
public:
    static constexpr int cWidth = 1024;
    static constexpr int cHeight = 768;
    // The title of the program's window.
    static constexpr const char* cTitle = "Tarnwick Board";

    // A layout of the game scene: its mode, the board's view in pixels and
    // the art's scale ("-hd" art at 2).
    struct Layout {
        int32_t mode;
        int width;
        int height;
        float scale;
    };
    // Small, medium and large, by mode.
    static constexpr std::array<Layout, 3> cLayouts = {
        {{0, 480, 320, 1.0f}, {1, 960, 640, 2.0f}, {2, cWidth, cHeight, 2.0f}}};

    // turns: self-played turns (random legal drops, as tarnwick-cli
    // selfplay plays them) before the game is shown, so that the board
    // shows a game under way.
    BoardApplication(int32_t seed, std::array<int32_t, 2> civs, int32_t turns = 0);
    // Ends the engine: the director with its scenes, then the window.
    ~BoardApplication() override;

    // Chooses the layout of a mode (0 to 2) before runStart; false, and the
    // layout kept, for any other mode.
    bool setLayoutMode(int32_t mode);
    const Layout& layout() const { return mLayout; }

    bool createViewAsChild(void* parentWindow, int width, int height) override;
    bool applicationDidFinishLaunching() override;

    // One pass of the main loop: events, then a frame when one is due.
    // False once the window was asked to close.
    bool runFrame();
    // One frame as the loop draws it, without events or waiting: the scene
    // ticks, and its picture is drawn where it changed since the last
    // frame. False when nothing changed, so nothing was drawn.
    bool drawFrame();
    // The keys the view does not handle itself.
    void onKey(int key);
    // Ends the player's turn and shows the game with the other player's
    // turn, as a hot-seat opener would; the seat that lost first when the
    // turn ends the game. In a finished game, shows it to the seat that has
    // not seen its end. False when there is nothing to pass or the game
    // refuses.
    bool passTurn();
    // The current seat gives up: the game ends and that seat sees its end.
    bool resign();
    // A new game of the same civs (the next seed), player 0 to move.
    bool rematch();
    // The seat that won: by the rules, or the one that did not resign; -1
    // while the game runs.
    int32_t winner() const;
    // Whether the seat has been shown the end of this game.
    bool endShownTo(int32_t seat) const { return seat >= 0 && seat < 2 && mEndShown[size_t(seat)]; }
    // The games started so far: 1, and one more for each rematch.
    int32_t gamesStarted() const { return mGamesStarted; }

    cocos2d::CCEGLView* view() const { return mView.get(); }
    Game* game() const { return mGame; }

private:
    // What the scene hands back to the program in a hot-seat game.
    class HotSeat : public ShellServices {
    public:
        explicit HotSeat(BoardApplication& app) : mApp(app) {}
        bool runsHotSeat() const override { return true; }
        bool hotSeatEndToShow() const override;
        void passHotSeatTurn() override;
        void resignHotSeat() override;
        void rematchHotSeat() override;

    private:
        BoardApplication& mApp;
    };

    // Esc, the back key, beside the scene's own (which puts a lifted tile
    // back): closes the Settings menu or cancels the question on top.
    class BackKey : public cocos2d::CCKeypadDelegate {
    public:
        void keyBackClicked() override;
    };

    // What the scene asked of the program, done at the next frame: the
    // scene's button that asked is still handling its click, and the raw
    // move of its release would reach the new seat's scene.
    enum class HandOver { None, Pass, Rematch };
    // Carries out the hand-over asked for, if any.
    void runHandOver();
    // The engine's tick, its picture drawn where it changed; false when
    // nothing was drawn.
    bool tickAndDraw();
    // The most parts a frame is drawn in; more are drawn as their bounding
    // box.
    static constexpr size_t cMostFrameParts = 12;

    // A new game of seed after turns self-played turns, and the player to
    // move; an empty blob when it cannot be set up.
    std::vector<uint8_t> newGame(int32_t seed, int32_t turns, int32_t& mover) const;
    // A local game of the blob with that player current, or null.
    static Game* openLocalGame(const std::vector<uint8_t>& blob, int32_t current);
    // Makes game the current one and shows it on a new scene.
    void showGame(Game* game);
    // Shows the end to the current seat once its scene is in place.
    void showEnd();

    int32_t mSeed;
    std::array<int32_t, 2> mCivs;
    int32_t mTurns;
    Layout mLayout = cLayouts[2];
    std::unique_ptr<cocos2d::CCEGLView> mView;
    GameSceneServices mServices;
    HotSeat mHotSeat{*this};
    BackKey mBackKey;
    Game* mGame = nullptr; // one reference
    int32_t mGamesStarted = 0;
    // The seat that resigned this game, -1 when none did.
    int32_t mResigned = -1;
    std::array<bool, 2> mEndShown{};
    HandOver mHandOver = HandOver::None;
    // Frames to draw before the scene shown last gets viewDidAppear (scene
    // changes apply a frame later); 0 when none is waiting.
    int mAppearIn = 0;
    // Set until the view's first frame is drawn, and when the window
    // system asks for the picture again: the next frame is drawn whole.
    bool mRedrawWanted = true;
};
