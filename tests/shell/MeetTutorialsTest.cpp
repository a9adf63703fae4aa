// The Dark Elves', the Dwarves' and the Tribe's tutorials, started from the
// page's launch row and played with touches through the engine's
// dispatcher: each deals its own civ's tiles and is won by the line its
// bubbles teach. After every step, on the taught line and on a beginner's
// wrong one (a refused drop, GO looked for early, an undo at each step, the
// action points spent), the shown bubble, its text and the arrow's target
// match the board: the arrow's square or rack slot holds the unit or tile
// the bubble names, and no bubble covers it.
//
// With TARNWICK_TUTORIAL_SHOTS set to a folder, the taught lines are drawn
// and each step's screen is written there as a PNG; TARNWICK_TUTORIAL_LANGUAGE
// ("de") shows them in another language of vellix.

#include "SamplePuzzleTestSupport.h"

#include "puzzle/PuzzleArrow.h"

#include "platform/engine/CCApplication.h"
#include "platform/render/CCEGLView.h"
#include "platform/render/CCSprite.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Where the arrow points, and what that place must hold.
struct Pointing {
    enum Kind { None, Rack, Board, ResetButton } kind = None;
    GridSlot slot;
    const char* proto = nullptr; // the tile or unit there
};
Pointing none() {
    return {};
}
Pointing rackSlot(int32_t x, const char* proto) {
    return {Pointing::Rack, GridSlot(x, 0), proto};
}
Pointing square(int32_t x, int32_t y, const char* proto) {
    return {Pointing::Board, GridSlot(x, y), proto};
}
Pointing resetButton() {
    return {Pointing::ResetButton, GridSlot(0, 0), nullptr};
}

// One move of a line and what shows after it: the one bubble shown (none
// when empty; its text is the tutorial's key for that bubble) and where
// the arrow points.
struct Step {
    enum Kind { TapBubble, FromRack, OnBoard, Undo, Go } kind;
    std::string proto; // FromRack: the tile dragged
    GridSlot from;     // OnBoard: the unit dragged
    GridSlot to;       // FromRack, OnBoard: the square dropped on
    std::string dialog;
    Pointing arrow;
    std::string shot = {}; // the screenshot's name, when shots are written
};

Step tap(std::string dialog, Pointing arrow, std::string shot = {}) {
    return {Step::TapBubble, {}, {}, {}, std::move(dialog), arrow, std::move(shot)};
}
Step deploy(std::string proto, GridSlot to, std::string dialog, Pointing arrow,
            std::string shot = {}) {
    return {Step::FromRack, std::move(proto), {}, to, std::move(dialog), arrow, std::move(shot)};
}
Step move(GridSlot from, GridSlot to, std::string dialog, Pointing arrow, std::string shot = {}) {
    return {Step::OnBoard, {}, from, to, std::move(dialog), arrow, std::move(shot)};
}
Step undo(std::string dialog, Pointing arrow) {
    return {Step::Undo, {}, {}, {}, std::move(dialog), arrow};
}
// A tap where GO stands in a game: hidden here, it does nothing.
Step go(std::string dialog, Pointing arrow) {
    return {Step::Go, {}, {}, {}, std::move(dialog), arrow};
}

// What a tutorial teaches: its civ's unit, the gear it takes up (none for
// the Dark Elves), and the wounded enemy it strikes.
struct Tutorial {
    const char* file;
    const char* prefix; // of its texts' keys
    const char* crystal;
    const char* unit;
    const char* gear;
    const char* enemy;
    GridSlot enemySquare;
    std::vector<const char*> dealt; // the rack, slot by slot
};

const Tutorial cDarkElves{.file = "MeetTheDarkElves",
                          .prefix = "Tutorial_DarkElves_",
                          .crystal = "darkelvesCrystal",
                          .unit = "crossbowman",
                          .gear = nullptr,
                          .enemy = "warrior",
                          .enemySquare = GridSlot(3, 2),
                          .dealt = {"crossbowman", "shadowCloak"}};
const Tutorial cDwarves{.file = "MeetTheDwarves",
                        .prefix = "Tutorial_Dwarves_",
                        .crystal = "dwarvesCrystal",
                        .unit = "ironguard",
                        .gear = "plateArmor",
                        .enemy = "warrior",
                        .enemySquare = GridSlot(2, 2),
                        .dealt = {"ironguard", "plateArmor"}};
const Tutorial cTribe{.file = "MeetTheTribe",
                      .prefix = "Tutorial_Tribe_",
                      .crystal = "orcsCrystal",
                      .unit = "warrior",
                      .gear = "cleaver",
                      .enemy = "knight",
                      .enemySquare = GridSlot(2, 2),
                      .dealt = {"warrior", "cleaver"}};

std::string key(const Tutorial& tutorial, const char* step) {
    return std::string(tutorial.prefix) + step;
}

class MeetTutorialsTest : public SamplePuzzleTest {
protected:
    // The board as the program shows it in the large layout: a 1434 x 990
    // window with the board at (395, 14), the "-hd" art at content scale 2.
    static constexpr int cWidth = 1434;
    static constexpr int cHeight = 990;
    void SetUp() override {
        SamplePuzzleTest::SetUp();
        GameScene::setLayoutMode(2);
        cocos2d::CCApplication::setSceneDims(395, 14, 1024, 768, cWidth, cHeight);
        director()->setWinSizeInPixels(cocos2d::CCSize(cWidth, cHeight));
        highDefinition();
        if (const char* language = std::getenv("TARNWICK_TUTORIAL_LANGUAGE");
            language != nullptr && *language != '\0') {
            BConfig::instance().setStringById(cOptLanguageDirectory,
                                              "vellix\\" + std::string(language) + ".lproj");
            loadLocalizableStrings();
        }
        if (const char* folder = std::getenv("TARNWICK_TUTORIAL_SHOTS");
            folder != nullptr && *folder != '\0') {
            mShots = folder;
            std::filesystem::create_directories(mShots);
            mView = std::make_unique<cocos2d::CCEGLView>();
            ASSERT_TRUE(mView->Create("tutorials", cWidth, cHeight));
            director()->setOpenGLView(mView.get());
        }
    }
    void TearDown() override {
        SamplePuzzleTest::TearDown();
        mView.reset();
        cocos2d::CCApplication::setSceneDims(0, 0, 0, 0, 0, 0);
        GameScene::setLayoutMode(0);
    }

    void shoot(const std::string& name) {
        if (mView == nullptr || name.empty())
            return;
        director()->tick(0);
        EXPECT_TRUE(mView->saveScreenshot((mShots / (name + ".png")).string()));
    }

    static Entity* at(const GridSlot& slot, int32_t gridType) {
        EntityGrid* grid = gCurrentGame->getGrid(gridType, gridType == cGridTileRack ? 0 : -1);
        return grid != nullptr ? gCurrentGame->getEntity(grid->getEntityIdAt(slot)) : nullptr;
    }
    static std::string protoAt(const GridSlot& slot, int32_t gridType) {
        const Entity* entity = at(slot, gridType);
        return entity != nullptr && entity->getProto() != nullptr ? entity->getProto()->mName
                                                                  : "(empty)";
    }

    // The point the shown arrow's tip rests on, before it bobs.
    static std::optional<cocos2d::CCPoint> arrowTarget() {
        PuzzleDialogManager* layer = dialogs();
        if (layer == nullptr || layer->currentArrow() < 0)
            return std::nullopt;
        const PuzzleArrow* arrow = layer->arrow(layer->currentArrow());
        cocos2d::CCPoint tip = arrow->restingPosition();
        switch (arrow->orientation()) {
        case PuzzleArrow::cUp:
            tip.y += 20;
            break;
        case PuzzleArrow::cRight:
            tip.x += 20;
            break;
        case PuzzleArrow::cLeft:
            tip.x -= 20;
            break;
        default:
            tip.y -= 20;
            break;
        }
        return tip;
    }

    // The box the shown arrow sweeps as it bobs: from its tip at rest back
    // along its length and 20 units further.
    static cocos2d::CCRect arrowBox() {
        const PuzzleArrow* arrow = dialogs()->arrow(dialogs()->currentArrow());
        const cocos2d::CCSize size = arrow->sprite()->getContentSize();
        const cocos2d::CCPoint& tip = arrow->restingPosition();
        const float length = size.width + 20;
        const float half = size.height / 2;
        switch (arrow->orientation()) {
        case PuzzleArrow::cUp:
            return cocos2d::CCRect(tip.x - half, tip.y - length, 2 * half, length);
        case PuzzleArrow::cRight:
            return cocos2d::CCRect(tip.x - length, tip.y - half, length, 2 * half);
        case PuzzleArrow::cLeft:
            return cocos2d::CCRect(tip.x, tip.y - half, length, 2 * half);
        default:
            return cocos2d::CCRect(tip.x - half, tip.y, 2 * half, length);
        }
    }

    // The bubble's box in the dialog layer's space.
    static cocos2d::CCRect box(const PuzzleDialog& dialog) {
        const cocos2d::CCSize size = dialog.bubble()->getContentSize();
        const cocos2d::CCPoint& centre = dialog.restingPosition();
        return cocos2d::CCRect(centre.x - size.width / 2, centre.y - size.height / 2, size.width,
                               size.height);
    }

    void expectShown(const Tutorial& tutorial, const Step& step) {
        if (step.dialog.empty()) {
            EXPECT_TRUE(shownDialogs().empty());
        } else {
            ASSERT_EQ(shownDialogs(), std::vector<std::string>{step.dialog});
            const std::string text = step.dialog == "OutOfPoints"
                                         ? "Tutorial_Meet_OutOfPoints"
                                         : key(tutorial, step.dialog.c_str());
            const PuzzleDialog* dialog = dialogs()->dialog(step.dialog);
            EXPECT_EQ(dialog->contents(), text);
            EXPECT_NE(localizedString(text), text) << "the strings table has the text";
        }
        const std::optional<cocos2d::CCPoint> tip = arrowTarget();
        ASSERT_EQ(tip.has_value(), step.arrow.kind != Pointing::None);
        if (!tip)
            return;
        cocos2d::CCPoint target;
        if (step.arrow.kind == Pointing::ResetButton) {
            target = scene()->getControlPosition("ResetButton");
            EXPECT_TRUE(scene()->mActionPointsButton->getIsVisible());
        } else {
            const int32_t type = step.arrow.kind == Pointing::Rack ? cGridTileRack : cGridGameBoard;
            EXPECT_EQ(protoAt(step.arrow.slot, type), step.arrow.proto)
                << "what the arrow points at";
            target = gCurrentGame->getGrid(type, -1)->pointForCoords(step.arrow.slot, true);
        }
        EXPECT_NEAR(tip->x, target.x, 0.5f);
        EXPECT_NEAR(tip->y, target.y, 0.5f);
        // The bubble leaves the arrow's target, and the arrow, in sight.
        if (!step.dialog.empty()) {
            const cocos2d::CCRect bubble = box(*dialogs()->dialog(step.dialog));
            EXPECT_FALSE(cocos2d::CCRect::CCRectContainsPoint(bubble, target))
                << "the bubble covers the arrow's target";
            EXPECT_FALSE(cocos2d::CCRect::CCRectIntersectsRect(bubble, arrowBox()))
                << "the bubble covers the arrow";
        }
    }

    Game* start(const Tutorial& tutorial) {
        Game* game = launch(tutorial.file);
        if (game == nullptr)
            return nullptr;
        EXPECT_EQ(game->mCurrentPlayer, 0);
        // The tutorial deals its own civ's tiles and stands on its crystal.
        for (size_t i = 0; i < tutorial.dealt.size(); ++i)
            EXPECT_EQ(protoAt(GridSlot(int32_t(i), 0), cGridTileRack), tutorial.dealt[i]);
        EXPECT_EQ(protoAt(GridSlot(0, 2), cGridGameBoard), tutorial.crystal);
        EXPECT_EQ(protoAt(tutorial.enemySquare, cGridGameBoard), tutorial.enemy);
        EXPECT_EQ(shownDialogs(), std::vector<std::string>{"Meet"});
        EXPECT_EQ(dialogs()->dialog("Meet")->contents(), key(tutorial, "Meet"));
        EXPECT_LT(dialogs()->currentArrow(), 0);
        return game;
    }

    void play(const Tutorial& tutorial, const std::vector<Step>& line,
              const std::string& firstShot = {}) {
        ASSERT_NE(start(tutorial), nullptr) << tutorial.file;
        shoot(firstShot);
        for (size_t i = 0; i < line.size(); ++i) {
            SCOPED_TRACE(std::string(tutorial.file) + " step " + std::to_string(i + 1));
            const Step& step = line[i];
            switch (step.kind) {
            case Step::TapBubble:
                tapBubble();
                break;
            case Step::FromRack: {
                Entity* tile = inRack(step.proto.c_str());
                ASSERT_NE(tile, nullptr) << step.proto << " is not in the rack";
                drag(tile, step.to);
                break;
            }
            case Step::OnBoard:
                drag(at(step.from, cGridGameBoard), step.to);
                break;
            case Step::Undo:
                tapButton(scene()->mActionPointsButton);
                break;
            case Step::Go: {
                const Button* button = scene()->mSubmitButton;
                tapAt(viewPoint(button->getParent(), button->getPosition()));
                EXPECT_EQ(completeLayer(), nullptr);
                EXPECT_FALSE(gCurrentGame->mGameOver);
                break;
            }
            }
            run(0.5f);
            expectShown(tutorial, step);
            shoot(step.shot);
            // GO is not offered in these tutorials: each ends with its blow.
            if (!gCurrentGame->mGameOver) {
                EXPECT_FALSE(scene()->mSubmitButton->getIsVisible());
            }
            if (HasFatalFailure())
                return;
        }
    }

    // The taught line: the greeting tapped away, the unit deployed, the
    // gear put on it (none for the Dark Elves), the blow.
    static std::vector<Step> taughtLine(const Tutorial& t, const std::string& shots = {}) {
        const auto name = [&](const char* step) {
            return shots.empty() ? std::string() : shots + "-" + step;
        };
        const Pointing enemy = square(t.enemySquare.x, t.enemySquare.y, t.enemy);
        std::vector<Step> line{tap("Deploy", rackSlot(0, t.unit), name("2-deploy"))};
        if (t.gear != nullptr) {
            line.push_back(
                deploy(t.unit, GridSlot(1, 2), "Equip", rackSlot(1, t.gear), name("3-equip")));
            line.push_back(deploy(t.gear, GridSlot(1, 2), "Attack", enemy, name("4-attack")));
        } else {
            line.push_back(deploy(t.unit, GridSlot(1, 2), "Attack", enemy, name("3-attack")));
        }
        line.push_back(move(GridSlot(1, 2), t.enemySquare, "", none(),
                            name(t.gear != nullptr ? "5-won" : "4-won")));
        return line;
    }

    std::filesystem::path mShots;
    std::unique_ptr<cocos2d::CCEGLView> mView;
};

} // namespace

TEST_F(MeetTutorialsTest, EachIsWonByItsTaughtLineWithItsOwnCivsTiles) {
    const std::pair<const Tutorial*, const char*> cases[] = {
        {&cDarkElves, "darkelves"}, {&cDwarves, "dwarves"}, {&cTribe, "tribe"}};
    for (const auto& [tutorial, shots] : cases) {
        SCOPED_TRACE(tutorial->file);
        play(*tutorial, taughtLine(*tutorial, shots), std::string(shots) + "-1-meet");
        expectEnd(true);
        if (HasFailure())
            return;
    }
}

// A beginner's line: a drop the rules refuse, GO looked for, an undo after
// each step, every action point spent, then the taught line.
TEST_F(MeetTutorialsTest, TheDarkElvesHintsFollowRefusedDropsUndosAndSpentPoints) {
    const Tutorial& t = cDarkElves;
    const Pointing unit = rackSlot(0, t.unit);
    const Pointing enemy = square(3, 2, t.enemy);
    play(t, {
                tap("Deploy", unit),
                deploy(t.unit, GridSlot(4, 2), "Deploy", unit), // off the deploy squares
                go("Deploy", unit),
                deploy(t.unit, GridSlot(1, 1), "Attack", enemy),
                undo("Deploy", unit),
                deploy(t.unit, GridSlot(1, 2), "Attack", enemy),
                go("Attack", enemy),
                move(GridSlot(1, 2), GridSlot(1, 1), "Attack", enemy),
                move(GridSlot(1, 1), GridSlot(1, 2), "Attack", enemy),
                move(GridSlot(1, 2), GridSlot(1, 3), "Attack", enemy),
                move(GridSlot(1, 3), GridSlot(1, 2), "OutOfPoints", resetButton(),
                     "darkelves-5-outofpoints"),
                undo("Deploy", unit),
                deploy(t.unit, GridSlot(1, 2), "Attack", enemy),
                move(GridSlot(1, 2), t.enemySquare, "", none()),
            });
    expectEnd(true);
}

TEST_F(MeetTutorialsTest, TheDwarvesAndTheTribeHintsFollowRefusedDropsUndosAndSpentPoints) {
    for (const Tutorial* t : {&cDwarves, &cTribe}) {
        SCOPED_TRACE(t->file);
        const Pointing unit = rackSlot(0, t->unit);
        const Pointing gear = rackSlot(1, t->gear);
        const Pointing enemy = square(t->enemySquare.x, t->enemySquare.y, t->enemy);
        const std::string outOfPoints =
            std::string(t == &cDwarves ? "dwarves" : "tribe") + "-6-outofpoints";
        play(*t,
             {
                 tap("Deploy", unit),
                 deploy(t->gear, GridSlot(3, 3), "Deploy", unit), // gear needs a unit
                 deploy(t->unit, GridSlot(4, 2), "Deploy", unit), // off the deploy squares
                 go("Deploy", unit),
                 deploy(t->unit, GridSlot(1, 2), "Equip", gear),
                 deploy(t->gear, GridSlot(3, 3), "Equip", gear),
                 go("Equip", gear),
                 undo("Deploy", unit),
                 deploy(t->unit, GridSlot(1, 2), "Equip", gear),
                 deploy(t->gear, GridSlot(1, 2), "Attack", enemy),
                 undo("Deploy", unit),
                 deploy(t->unit, GridSlot(1, 2), "Equip", gear),
                 deploy(t->gear, GridSlot(1, 2), "Attack", enemy),
                 go("Attack", enemy),
                 move(GridSlot(1, 2), GridSlot(1, 1), "Attack", enemy),
                 move(GridSlot(1, 1), GridSlot(1, 2), "Attack", enemy),
                 move(GridSlot(1, 2), GridSlot(1, 3), "OutOfPoints", resetButton(), outOfPoints),
                 undo("Deploy", unit),
                 deploy(t->unit, GridSlot(1, 2), "Equip", gear),
                 deploy(t->gear, GridSlot(1, 2), "Attack", enemy),
                 move(GridSlot(1, 2), t->enemySquare, "", none()),
             });
        expectEnd(true);
        if (HasFailure())
            return;
    }
}

// The enemy struck down before the gear is on: no win, but what comes
// first and the way back, in English and in German; the gear put on then
// wins nothing; the turn taken back starts the lesson over, and it wins.
TEST_F(MeetTutorialsTest, TheDwarvesAndTheTribeAreNotWonBeforeTheGearIsOn) {
    for (const char* language : {"en", "de"}) {
        BConfig::instance().setStringById(cOptLanguageDirectory,
                                          std::string("vellix\\") + language + ".lproj");
        loadLocalizableStrings();
        for (const Tutorial* t : {&cDwarves, &cTribe}) {
            SCOPED_TRACE(std::string(t->file) + " in " + language);
            const Pointing unit = rackSlot(0, t->unit);
            std::vector<Step> line{
                tap("Deploy", unit),
                deploy(t->unit, GridSlot(1, 2), "Equip", rackSlot(1, t->gear)),
                move(GridSlot(1, 2), t->enemySquare, "TooSoon", resetButton(),
                     std::string(t == &cDwarves ? "dwarves" : "tribe") + "-7-too-soon"),
                deploy(t->gear, GridSlot(1, 2), "TooSoon", resetButton()),
                undo("Deploy", unit),
            };
            // Then the taught line from the deploy on.
            const std::vector<Step> taught = taughtLine(*t);
            line.insert(line.end(), taught.begin() + 1, taught.end());
            play(*t, line);
            expectEnd(true);
            if (HasFailure())
                return;
        }
    }
}
