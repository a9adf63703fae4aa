// The dialog layer on the board: bubbles placed by their alignment, shown
// and hidden once, closed by a tap in the order they were shown with their
// close tags; the darkening; arrows at squares and controls; and the
// results that reset the puzzle and reveal or hide controls.

#include "PuzzleBoardTestSupport.h"

#include "puzzle/PuzzleArrow.h"
#include "puzzle/PuzzleDialog.h"
#include "puzzle/PuzzleScriptRuntime.h"

#include "scene/widgets/Button.h"

#include "rules/grid/GameBoard.h"

#include "platform/engine/CCTouchDispatcher.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

using namespace cocos2d;

namespace {

class PuzzleDialogTest : public PuzzleBoardTest {
protected:
    // Plays a tutorial of one puzzle with that script.
    PuzzleDialogManager& playScript(const std::string& script) {
        // Naming the category "Tutorials" makes it the tutorials category, and play binds the
        // scene so the script starts and its onStart results have already run.
        play(addCategory("Tutorials", {script}), 0);
        EXPECT_NE(dialogs(), nullptr);
        return *dialogs();
    }
    bool shown(const char* name) const {
        // Membership is by pointer identity within the manager's list of shown dialogs, in the
        // order they were shown.
        const std::vector<PuzzleDialog*>& list = dialogs()->shownDialogs();
        return std::ranges::find(list, dialogs()->dialog(name)) != list.end();
    }
    std::vector<std::string> shownNames() const {
        std::vector<std::string> names;
        for (const PuzzleDialog* dialog : dialogs()->shownDialogs())
            names.push_back(dialog->name());
        return names;
    }
    // The darkening sprite's opacity, from 0 (clear) to 255 (fully dark).
    uint8_t darkness() const { return dialogs()->darkeningSprite()->getOpacity(); }
};

} // namespace

TEST_F(PuzzleDialogTest, BubblesStandWhereTheirAlignmentSays) {
    struct Case {
        const char* attributes;
        float x; // in bubble widths from the left edge; < 0 from the right edge
        float y; // in bubble heights from the bottom; < 0 from the banners' bottom
    };
    const CCSize window = director()->getWinSize();
    // The bottom of the banner band, which is the reference for top alignment and lies below the
    // window's top.
    const float top = mBoardScene->topBandBottom();
    EXPECT_LT(top, window.height);
    // The lower-case "right" is expected at the centre, like the empty case, so alignment names
    // are matched exactly and an unknown value falls back to the middle.
    const Case cases[] = {
        {R"(hAlign="Right" vAlign="Top")", -0.5f, -0.5f},
        {R"(hAlign="Left" vAlign="Bottom")", 0.5f, 0.5f},
        {R"(hAlign="right" vAlign="Middle")", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        PuzzleDialogManager& layer = playScript(std::string("<onStart><showDialog name=\"D\" ") +
                                                c.attributes + ">Key</showDialog></onStart>");
        // Two tenths of a second lets the show animation finish, so the opacity and scale checked
        // below are final.
        run(0.2f);
        CCSprite* bubble = layer.dialog("D")->bubble();
        // The position is the bubble's centre, half a bubble in from the edge: for Right/Top, x =
        // width - 0.5 * 200 = width - 100 and y = top - 0.5 * 100 = top - 50; for Left/Bottom,
        // (100, 50).
        const float x = c.x == 0  ? window.width / 2
                        : c.x > 0 ? c.x * cBubbleWidth
                                  : window.width + c.x * cBubbleWidth;
        const float y = c.y == 0  ? window.height / 2
                        : c.y > 0 ? c.y * cBubbleHeight
                                  : top + c.y * cBubbleHeight;
        EXPECT_EQ(bubble->getPosition(), CCPoint(x, y));
        const CCRect box = bubble->boundingBox();
        // The bubble's top edge must stay at or below the bottom of both banners and the versus
        // badge.
        for (CCSprite* banner :
             {mBoardScene->mLocalBanner, mBoardScene->mOpponentBanner, mBoardScene->mVsBadge})
            EXPECT_LE(box.origin.y + box.size.height, banner->boundingBox().origin.y);
        EXPECT_EQ(bubble->getOpacity(), 255);
        EXPECT_FLOAT_EQ(bubble->getScale(), 1.0f);
        // Unbinding the game and clearing the catalogue lets the next playScript start from an
        // empty catalogue on a scene without a script.
        mBoardScene->setGame(nullptr);
        SettingsManager::instance().clearPuzzleCategories();
    }
}

TEST_F(PuzzleDialogTest, ABubbleShowsAndHidesOnce) {
    // A dialog under onSubmit is built hidden at the start; a background that fails to load leaves
    // no dialog at all, so dialog("A") is null.
    PuzzleDialogManager& layer = playScript(R"(<onSubmit>
        <showDialog name="A" pcContents="Key_A" background="Missing.png"/></onSubmit>)");
    // Built hidden; a bubble whose background does not load is not there.
    EXPECT_EQ(layer.dialog("A"), nullptr);
    mBoardScene->setGame(nullptr);
    SettingsManager::instance().clearPuzzleCategories();

    // pcContents wins over the element's own text, so the contents read "Key_A", not "Ignored".
    PuzzleDialogManager& built = playScript(R"(<onStart>
        <showDialog name="A" pcContents="Key_A" showTapIcon="true">Ignored</showDialog></onStart>)");
    ASSERT_NE(built.dialog("A"), nullptr);
    EXPECT_EQ(built.dialog("A")->contents(), "Key_A");
    EXPECT_EQ(built.dialog("A")->bubble()->getChildrenCount(), 2u); // icon and text
    // showDialog returns false both for a dialog already shown and for an unknown name; hideDialog
    // returns true only on the first hide.
    EXPECT_FALSE(built.showDialog("A"));
    EXPECT_FALSE(built.showDialog("Unknown"));
    EXPECT_TRUE(built.hideDialog("A"));
    EXPECT_FALSE(built.hideDialog("A"));
    run(0.2f);
    // Once the hide animation has run, the bubble rests transparent at scale 0.9; showing it again
    // is then allowed.
    EXPECT_EQ(built.dialog("A")->bubble()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(built.dialog("A")->bubble()->getScale(), 0.9f);
    EXPECT_TRUE(built.showDialog("A"));
}

TEST_F(PuzzleDialogTest, AHiddenBubbleShowsNeitherItsTextNorItsIcon) {
    PuzzleDialogManager& layer = playScript(R"(<onStart>
        <showDialog name="Shown" showTapIcon="true">Shown</showDialog>
        </onStart><onSubmit>
        <showDialog name="Later" showTapIcon="true">Later</showDialog></onSubmit>)");
    run(0.2f);
    // Gives the opacities of the bubble, its label and its tap icon, so a case can check that the
    // children fade together with the bubble.
    const auto opacities = [&layer](const char* name) {
        const PuzzleDialog* dialog = layer.dialog(name);
        EXPECT_NE(dialog->label(), nullptr);
        EXPECT_NE(dialog->tapIcon(), nullptr);
        return std::vector<int>{dialog->bubble()->getOpacity(), dialog->label()->getOpacity(),
                                dialog->tapIcon()->getOpacity()};
    };
    // A bubble not yet shown is wholly transparent; a shown one wholly opaque.
    EXPECT_EQ(opacities("Later"), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(opacities("Shown"), (std::vector<int>{255, 255, 255}));
    // A closed bubble leaves nothing behind, and comes back whole.
    EXPECT_TRUE(layer.hideDialog("Shown"));
    run(0.2f);
    EXPECT_EQ(opacities("Shown"), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(layer.showDialog("Shown"));
    run(0.2f);
    EXPECT_EQ(opacities("Shown"), (std::vector<int>{255, 255, 255}));
}

TEST_F(PuzzleDialogTest, OneTapClosesTheTapToCloseBubblesInShownOrder) {
    // B's tag hides C, A's tag shows it: shown order A, B leaves C hidden.
    // Each tag also shows a bubble of its own, which stays open.
    PuzzleDialogManager& layer = playScript(R"(<onStart>
        <showDialog name="Keep">K</showDialog>
        <showDialog name="A" tapToClose="true" closeTag="a">A</showDialog>
        <showDialog name="B" tapToClose="true" closeTag="b">B</showDialog></onStart>
        <onNamedTag tagName="a"><showDialog name="C">C</showDialog>
          <showDialog name="Next" tapToClose="true" closeTag="next">N</showDialog></onNamedTag>
        <onNamedTag tagName="b"><hideDialog name="C"/></onNamedTag>
        <onNamedTag tagName="next"><showArrow uiElement="SubmitButton"/></onNamedTag>)");
    // Two tap-to-close bubbles are showing, so the darkening is fully on.
    run(0.2f);
    EXPECT_EQ(darkness(), 255);
    // A single tap closes A and then B, firing tag a and then tag b: a shows C and Next, b hides C
    // again, and Keep, which is not tap-to-close, stays.
    tap(480, 320);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Keep", "Next"}));
    run(0.2f);
    // The bubble a tag showed waits for its own tap, darkened.
    EXPECT_EQ(darkness(), 255);
    // No arrow is current until Next's tag asks for one.
    EXPECT_EQ(layer.currentArrow(), -1);
    // The second tap closes Next; its tag shows the script's only arrow, index 0, and with no
    // tap-to-close bubble left the darkening fades to 0.
    tap(480, 320);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Keep"});
    EXPECT_EQ(layer.currentArrow(), 0);
    run(0.2f);
    EXPECT_EQ(darkness(), 0);
}

TEST_F(PuzzleDialogTest, TouchesReachTheBoardUnlessABubbleWaitsForATap) {
    PuzzleDialogManager& layer = playScript(R"(<onStart>
        <showDialog name="Note">N</showDialog></onStart>
        <onSubmit><showDialog name="Wait" tapToClose="true">W</showDialog></onSubmit>)");
    // The counting delegate stands in for the board, registered at priority 1 and swallowing
    // touches; it is refcounted, hence the release after it is removed.
    auto* board = new CountingDelegate();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(board, 1, true);
    // Note does not wait for a tap, so the first tap reaches the board.
    tap(480, 320);
    EXPECT_EQ(board->mBegan, 1);
    // Calling onSubmit directly fires the submit trigger, which shows the tap-to-close bubble
    // Wait.
    mBoardScene->getPuzzleScript()->onSubmit();
    // While Wait is open the dialog layer takes the tap and closes Wait, and the board's count
    // stays at 1; the next tap reaches the board again.
    tap(480, 320);
    EXPECT_EQ(board->mBegan, 1);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Note"});
    tap(480, 320);
    EXPECT_EQ(board->mBegan, 2);
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(board);
    board->release();
    EXPECT_TRUE(layer.hideDialog("Note"));
}

TEST_F(PuzzleDialogTest, TheDarkeningFadesOverAFractionOfASecond) {
    PuzzleDialogManager& layer = playScript(R"(<onSubmit>
        <showDialog name="A" tapToClose="true">A</showDialog>
        <showDialog name="B" tapToClose="true">B</showDialog></onSubmit>)");
    layer.showDialog("A");
    layer.showDialog("B");
    // The fade takes longer than 0.1 s and no more than 0.15 s: partly dark after 0.1 s, fully
    // dark after 0.15 s.
    run(0.1f);
    EXPECT_GT(darkness(), 0);
    EXPECT_LT(darkness(), 255);
    run(0.05f);
    EXPECT_EQ(darkness(), 255);
    // Hiding one of two fades the darkening out although the other waits.
    layer.hideDialog("A");
    run(0.15f);
    EXPECT_EQ(darkness(), 0);
    // hideAllDialogs empties the shown list at once, without waiting for animations.
    layer.hideAllDialogs();
    EXPECT_TRUE(layer.shownDialogs().empty());
}

TEST_F(PuzzleDialogTest, ArrowsPointAtSquaresAndControls) {
    // The board is linked at (480, 200) before the script builds its arrows, and unlinked at the
    // end of the case.
    mGame->mGameBoard->linkAt(CCPoint(480, 200));
    PuzzleDialogManager& layer = playScript(R"(<onSubmit>
        <showArrow grid="GameBoard" slotX="2" slotY="3"/>
        <showArrow uiElement="SubmitButton" orientation="Right"/>
        <showArrow uiElement="NoSuchControl" orientation="Up"/>
        <showArrow orientation="Left"/></onSubmit>)");
    // All four arrows are built, including the one at an unknown control and the one with no
    // target.
    ASSERT_EQ(layer.arrowCount(), 4);
    const CCPoint square = mGame->mGameBoard->pointForCoords(GridSlot(2, 3), true);
    const CCPoint submit = mBoardScene->mSubmitButton->getPosition();
    // Each arrow rests 20 units back from its target, opposite the way it points: Right sits 20 to
    // the left at rotation 0, Up 20 below at -90, Left 20 to the right at 180. The grid arrow,
    // which has no orientation, sits 20 above at 90. An unknown control or a missing target points
    // at the origin.
    const struct {
        CCPoint at;
        float rotation;
    } expected[] = {{CCPoint(square.x, square.y + 20), 90},
                    {CCPoint(submit.x - 20, submit.y), 0},
                    {CCPoint(0, -20), -90},
                    {CCPoint(20, 0), 180}};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layer.arrow(i)->restingPosition(), expected[i].at);
        EXPECT_EQ(layer.arrow(i)->sprite()->getRotation(), expected[i].rotation);
    }
    mGame->mGameBoard->unlink();
}

TEST_F(PuzzleDialogTest, OnlyOneArrowShows) {
    PuzzleDialogManager& layer = playScript(R"(<onSubmit>
        <showArrow uiElement="ResetButton"/><showArrow uiElement="SubmitButton"/></onSubmit>)");
    // Showing arrow 1 replaces arrow 0, which fades out; only one arrow is current at a time.
    EXPECT_TRUE(layer.showArrow(0));
    run(0.2f);
    EXPECT_TRUE(layer.showArrow(1));
    run(0.2f);
    EXPECT_EQ(layer.arrow(0)->sprite()->getOpacity(), 0);
    EXPECT_EQ(layer.arrow(1)->sprite()->getOpacity(), 255);
    EXPECT_EQ(layer.currentArrow(), 1);
    // An index with no arrow returns false, yet still hides the current arrow, leaving none
    // current.
    EXPECT_FALSE(layer.showArrow(2));
    EXPECT_EQ(layer.currentArrow(), -1);
    run(0.2f);
    EXPECT_EQ(layer.arrow(1)->sprite()->getOpacity(), 0);
}

TEST_F(PuzzleDialogTest, ResetHidesTheBubblesAndStartsAgain) {
    // The until-tag's start comes back only after the triggers' reset; the
    // dialog it shows stays only when the hiding came before the start.
    PuzzleDialogManager& layer = playScript(R"(
        <untilTag tagName="stop"><onStart>
          <showDialog name="Intro">I</showDialog></onStart></untilTag>
        <onNamedTag tagName="more"><showDialog name="More">M</showDialog></onNamedTag>)");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Intro"});
    PuzzleScript* script = mBoardScene->getPuzzleScript();
    // Ending the until-tag and showing More, then hiding Intro, leaves only More; the reset hides
    // More and starts again, and the until-tag's start shows Intro once more.
    script->sendTag("stop");
    script->sendTag("more");
    layer.hideDialog("Intro");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"More"});
    result("<reset/>")->execute();
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Intro"});
}

TEST_F(PuzzleDialogTest, AResetRestartsAfterItsEventAndAResetLoopStops) {
    // A reset fired by a tag restarts the puzzle once the tag's event is
    // over: the tag's later results run first, then the start shows the
    // intro again.
    PuzzleDialogManager& layer = playScript(R"(
        <onStart><showDialog name="Intro">I</showDialog></onStart>
        <onNamedTag tagName="again"><hideDialog name="Intro"/><reset/>
          <showDialog name="After">A</showDialog></onNamedTag>
        <onUndo><showDialog name="Undone">U</showDialog></onUndo>)");
    PuzzleScript* script = mBoardScene->getPuzzleScript();
    // Capturing stdout proves that an ordinary reset prints no loop message.
    testing::internal::CaptureStdout();
    // The tag hides Intro, asks for a reset and shows After; the restart then comes after the
    // tag's event, so only Intro remains and After is gone.
    script->sendTag("again");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Intro"});
    EXPECT_FALSE(static_cast<PuzzleScriptRuntime*>(script)->stopped());

    // Scripts whose restart would start another, each way round: each
    // stops with one line and the board goes on.
    const char* loops[] = {
        "<onStart><reset/></onStart>",
        R"(<onStart><sendTag tagName="t"/></onStart><onNamedTag tagName="t"><reset/></onNamedTag>)",
        R"(<onStart><setSection name="S"/><reset/></onStart><section name="S"><onStart><reset/></onStart></section>)",
        R"(<onStart><reset/><reset/><sendTag tagName="t"/></onStart>
           <onNamedTag tagName="t"><reset/><sendTag tagName="t"/></onNamedTag>)",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        // Each loop script gets a fresh scene binding and catalogue, like the alignment cases.
        mBoardScene->setGame(nullptr);
        SettingsManager::instance().clearPuzzleCategories();
        testing::internal::CaptureStdout();
        playScript(loop);
        const std::string printed = testing::internal::GetCapturedStdout();
        auto* runtime = dynamic_cast<PuzzleScriptRuntime*>(mBoardScene->getPuzzleScript());
        ASSERT_NE(runtime, nullptr);
        EXPECT_TRUE(runtime->stopped());
        const std::string line = "The puzzle's script restarts itself every time it starts; "
                                 "it stops.\n";
        // The stop message must appear exactly once: the second search starts just past the first
        // match.
        const size_t at = printed.find(line);
        EXPECT_NE(at, std::string::npos) << printed;
        EXPECT_EQ(printed.find(line, at + 1), std::string::npos) << "once";
        // A tag, a submit and some frames still reach the stopped runtime, and the board keeps
        // running under it.
        runtime->sendTag("t");
        runtime->onSubmit();
        run(0.2f);
    }
    (void)layer;
}

TEST_F(PuzzleDialogTest, AResetOnUndoRestartsOnce) {
    // The restart's own undo does not ask for a second restart.
    playScript(R"(<onStart><showDialog name="Intro">I</showDialog></onStart>
        <onUndo><hideDialog name="Intro"/><reset/></onUndo>
        <onSubmit><hideDialog name="Intro"/></onSubmit>)");
    PuzzleScript* script = mBoardScene->getPuzzleScript();
    // Submitting hides Intro, so nothing is shown before the undo.
    script->onSubmit();
    EXPECT_TRUE(shownNames().empty());
    testing::internal::CaptureStdout();
    // The undo hides Intro and resets; the restart's own undo does not fire onUndo's reset a
    // second time, so nothing is printed and Intro shows once.
    script->onUndo(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Intro"});
    EXPECT_FALSE(static_cast<PuzzleScriptRuntime*>(script)->stopped());
}

TEST_F(PuzzleDialogTest, ShowAndHideUIByControlName) {
    playScript("<onStart/>");
    struct Case {
        const char* element;
        // A member pointer lets one table name which scene control each element should change.
        Button* GameScene::*control;
        bool visible;
    };
    const Case cases[] = {
        {R"(<hideUI name="SettingsButton"/>)", &GameScene::mSettingsButton, false},
        {R"(<showUI name="SettingsButton"/>)", &GameScene::mSettingsButton, true},
        {R"(<hideUI name="SubmitButton"/>)", &GameScene::mSubmitButton, false},
        {R"(<showUI name="SubmitButton"/>)", &GameScene::mSubmitButton, true},
        {R"(<hideUI name="ResetButton"/>)", &GameScene::mActionPointsButton, false},
        {R"(<showUI name="ResetButton"/>)", &GameScene::mActionPointsButton, true},
        {R"(<hideUI name="PlayerBanner"/>)", &GameScene::mLocalProfileButton, false},
        {R"(<showUI name="PlayerBanner"/>)", &GameScene::mLocalProfileButton, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Button* control = mBoardScene->*c.control;
        // Controls the scene did not build are skipped, both here and in the snapshots below.
        if (control == nullptr)
            continue;
        result(c.element)->execute();
        EXPECT_EQ(control->getIsVisible(), c.visible);
    }
    // Unknown names change nothing.
    std::vector<bool> before;
    for (const Case& c : cases)
        if (Button* control = mBoardScene->*c.control)
            before.push_back(control->getIsVisible());
    result(R"(<hideUI name="HelpButton"/>)")->execute();
    result(R"(<showUI name="Nothing"/>)")->execute();
    std::vector<bool> after;
    for (const Case& c : cases)
        if (Button* control = mBoardScene->*c.control)
            after.push_back(control->getIsVisible());
    EXPECT_EQ(after, before);
}

TEST_F(PuzzleDialogTest, AnArrowWithoutItsImageDoesNotBuild) {
    // Removing the arrow image from the test's data root makes every arrow fail to build.
    std::filesystem::remove(mRoot / PuzzleArrow::cImage);
    PuzzleDialogManager& layer =
        playScript(R"(<onSubmit><showArrow uiElement="SubmitButton"/></onSubmit>)");
    EXPECT_EQ(layer.arrowCount(), 0);
    // Its trigger does not build either; the rest of the script runs.
    auto* script = dynamic_cast<PuzzleScriptRuntime*>(mBoardScene->getPuzzleScript());
    ASSERT_NE(script, nullptr);
    // The trigger that would show the arrow is dropped with it, so the runtime holds no triggers;
    // submitting still runs, and showArrow(0) finds no arrow to show.
    EXPECT_TRUE(script->triggers().empty());
    script->onSubmit();
    EXPECT_FALSE(layer.showArrow(0));
}
