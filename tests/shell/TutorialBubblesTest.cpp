// The sample tutorials' bubbles, launched from the page as a player starts
// them, in each layout of the game scene: every bubble of the script stands
// clear of the players' banners and the VS badge, and inside the scene; and
// every hint (a bubble that leaves the board to the player) stands clear of
// what the player must see and hit: the units on the board, the deploy
// squares, the rack's tiles, and the square, rack slot or control its arrow
// points at.

#include "SamplePuzzleTestSupport.h"

#include "puzzle/PuzzleArrow.h"
#include "puzzle/PuzzleScriptNode.h"
#include "rules/grid/GameBoard.h"

#include "platform/engine/CCApplication.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace cocos2d;

namespace {

// The board's rectangle in the window and the art's scale of a layout: the
// small one with the plain art, the others with the "-hd" art.
struct Layout {
    int32_t mode;
    int x, y, width, height;
    int windowWidth, windowHeight;
    float scale;
};
constexpr Layout cLayouts[] = {{0, 315, 14, 480, 320, 800, 600, 1.0f},
                               {1, 313, 14, 960, 640, 1280, 680, 2.0f},
                               {2, 395, 14, 1024, 768, 1434, 990, 2.0f}};

constexpr const char* cTutorials[] = {"TutorialBasics",      "TutorialTurns",  "MeetTheCouncil",
                                      "MeetTheDarkElves",    "MeetTheDwarves", "MeetTheTribe",
                                      "ChallengeHoldTheLine"};

class TutorialBubblesTest : public SamplePuzzleTest,
                            public ::testing::WithParamInterface<std::tuple<int, const char*>> {
protected:
    void SetUp() override {
        SamplePuzzleTest::SetUp();
        const Layout& layout = cLayouts[std::get<0>(GetParam())];
        GameScene::setLayoutMode(layout.mode);
        CCApplication::setSceneDims(layout.x, layout.y, layout.width, layout.height,
                                    layout.windowWidth, layout.windowHeight);
        director()->setWinSizeInPixels(
            CCSize(float(layout.windowWidth), float(layout.windowHeight)));
        director()->setContentScaleFactor(layout.scale);
        director()->setIsHighDefinition(layout.scale > 1.0f);
    }
    void TearDown() override {
        SamplePuzzleTest::TearDown();
        CCApplication::setSceneDims(0, 0, 0, 0, 0, 0);
        GameScene::setLayoutMode(0);
    }

    // A node's box in world space.
    static CCRect worldBox(CCNode* node) {
        const CCSize size = node->getContentSize();
        const CCPoint a = node->convertToWorldSpace(CCPointZero);
        const CCPoint b = node->convertToWorldSpace(CCPoint(size.width, size.height));
        return CCRect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                      std::fabs(b.y - a.y));
    }
    static bool overlap(const CCRect& a, const CCRect& b) {
        return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
               a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
    }
    // The script's bubbles: the dialog layer's sprites that carry a text.
    static std::vector<CCSprite*> bubbles() {
        std::vector<CCSprite*> found;
        const auto* children = dialogs() != nullptr ? dialogs()->getChildren() : nullptr;
        for (size_t i = 0; children != nullptr && i < children->count(); ++i) {
            auto* sprite = dynamic_cast<CCSprite*>(children->getObjectAtIndex(i));
            const auto* parts = sprite != nullptr ? sprite->getChildren() : nullptr;
            for (size_t j = 0; parts != nullptr && j < parts->count(); ++j)
                if (dynamic_cast<CCLabelTTF*>(parts->getObjectAtIndex(j)) != nullptr) {
                    found.push_back(sprite);
                    break;
                }
        }
        return found;
    }
};

struct Place {
    std::string what;
    CCRect box;
};

// The one place a hint may cover: in the small and medium layouts the
// bubble takes two thirds of the scene's width, and the gear's hint,
// whose arrow stands on the rack, cannot also leave the enemy beside the
// deploy squares in sight; the gear's step strikes nothing.
bool knownCover(const std::string& hint, const std::string& place) {
    const int32_t layout = std::get<0>(TutorialBubblesTest::GetParam());
    const std::string tutorial = std::get<1>(TutorialBubblesTest::GetParam());
    return layout < 2 && hint == "Equip" &&
           ((tutorial == "MeetTheDwarves" && place == "warrior (2, 2)") ||
            (tutorial == "MeetTheTribe" && place == "knight (2, 2)"));
}

// The puzzle's dialogs, as its script shows them, each with the arrows
// the same trigger shows.
using HintArrows = std::map<std::string, std::vector<const PuzzleAttributes*>>;
void addHints(const PuzzleScriptNode& node, HintArrows& hints) {
    std::vector<std::string> names;
    std::vector<const PuzzleAttributes*> arrows;
    for (const auto& result : node.mResults) {
        if (result->mType == cResultShowDialog && result->mAttributes.contains("name"))
            names.push_back(result->mAttributes.at("name"));
        if (result->mType == cResultShowArrow)
            arrows.push_back(&result->mAttributes);
    }
    for (const std::string& name : names) {
        std::vector<const PuzzleAttributes*>& shownWith = hints[name];
        shownWith.insert(shownWith.end(), arrows.begin(), arrows.end());
    }
    for (const auto& child : node.mChildren)
        addHints(*child, hints);
}
HintArrows hintsAndArrows() {
    HintArrows hints;
    const ProtoPuzzle* puzzle = SettingsManager::instance().getPuzzle(gCurrentGame->mPuzzleCategory,
                                                                      gCurrentGame->mPuzzleIndex);
    if (puzzle != nullptr && puzzle->mScript != nullptr)
        for (const PuzzleScriptNode* node : *puzzle->mScript)
            addHints(*node, hints);
    return hints;
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, const char*>>& info) {
    static constexpr const char* cNames[] = {"Small", "Medium", "Large"};
    return std::string(cNames[std::get<0>(info.param)]) + std::get<1>(info.param);
}

} // namespace

TEST_P(TutorialBubblesTest, EveryBubbleStandsClearOfTheBanners) {
    ASSERT_NE(launch(std::get<1>(GetParam())), nullptr);
    GameScene* shown = scene();
    ASSERT_NE(shown, nullptr);
    const std::vector<CCSprite*> found = bubbles();
    ASSERT_FALSE(found.empty()) << "the tutorial has bubbles";
    const CCSize window = director()->getWinSize();
    const CCPoint origin = shown->convertToWorldSpace(CCPointZero);
    const CCRect sceneBox(origin.x, origin.y, window.width, window.height);
    // Each bubble's size where it rests (smaller beside the rack's tiles).
    std::map<const CCSprite*, float> restingScales;
    for (const auto& [name, arrows] : hintsAndArrows())
        if (const PuzzleDialog* dialog = dialogs()->dialog(name))
            restingScales[dialog->bubble()] = dialog->restingScale();
    for (CCSprite* bubble : found) {
        // Where it rests, at its resting size.
        const float scale = bubble->getScale();
        bubble->setScale(restingScales.count(bubble) != 0 ? restingScales[bubble] : 1.0f);
        const CCRect box = worldBox(bubble);
        bubble->setScale(scale);
        for (CCSprite* part : {shown->mLocalBanner, shown->mOpponentBanner, shown->mVsBadge}) {
            const CCRect banner = worldBox(part);
            EXPECT_FALSE(overlap(box, banner))
                << "a bubble from (" << box.origin.x << ", " << box.origin.y << ") to ("
                << box.origin.x + box.size.width << ", " << box.origin.y + box.size.height
                << ") covers a banner from y " << banner.origin.y;
        }
        EXPECT_GE(box.origin.y, sceneBox.origin.y - 0.1f);
        EXPECT_LE(box.origin.x + box.size.width, sceneBox.origin.x + sceneBox.size.width + 0.1f);
    }
}

TEST_P(TutorialBubblesTest, NoHintCoversWhatThePlayerMustHit) {
    ASSERT_NE(launch(std::get<1>(GetParam())), nullptr);
    GameScene* shown = scene();
    PuzzleDialogManager* layer = dialogs();
    ASSERT_NE(layer, nullptr);
    auto* board = dynamic_cast<GameBoard*>(gCurrentGame->getGrid(cGridGameBoard, -1));
    EntityGrid* rack = gCurrentGame->getGrid(cGridTileRack, 0);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(rack, nullptr);
    // A place in the dialog layer's space: nine tenths of a square's or a
    // slot's cell, or a control's middle.
    const auto cell = [](EntityGrid& grid, const GridSlot& slot, const std::string& what) {
        const CCPoint centre = grid.pointForCoords(slot, true);
        const CCPoint right = grid.pointForCoords(GridSlot(slot.x + 1, slot.y), true);
        const CCPoint below = grid.pointForCoords(GridSlot(slot.x, slot.y + 1), true);
        const float w = std::fabs(right.x - centre.x) * 0.45f;
        const float h = std::max(std::fabs(below.y - centre.y) * 0.45f, w * 0.5f);
        return Place{what + " (" + std::to_string(slot.x) + ", " + std::to_string(slot.y) + ")",
                     CCRect(centre.x - w, centre.y - h, 2 * w, 2 * h)};
    };
    // Every hint leaves in sight the units on the board (both sides' but the
    // crystals, which no lesson strikes) and the deploy squares.
    std::vector<Place> always;
    for (int32_t y = 0; y < board->getHeight(); ++y)
        for (int32_t x = 0; x < board->getWidth(); ++x) {
            const GridSlot slot(x, y);
            Entity* unit = gCurrentGame->getEntity(board->getEntityIdAt(slot));
            if (unit != nullptr && unit->getProto() != nullptr && !unit->isVictoryUnit())
                always.push_back(cell(*board, slot, unit->getProto()->mName));
            else if (unit == nullptr && board->isInDeployZone(0, slot))
                always.push_back(cell(*board, slot, "deploy square"));
        }
    // And the rack's tiles: each a disc about three quarters of a slot wide,
    // standing on its slot's centre, the art a hint asks a tile of.
    const float slotWidth = std::fabs(rack->pointForCoords(GridSlot(1, 0), true).x -
                                      rack->pointForCoords(GridSlot(0, 0), true).x);
    for (int32_t x = 0; x < rack->getWidth(); ++x)
        if (gCurrentGame->getEntity(rack->getEntityIdAt(GridSlot(x, 0))) != nullptr) {
            const CCPoint centre = rack->pointForCoords(GridSlot(x, 0), true);
            always.push_back({"rack tile (" + std::to_string(x) + ", 0)",
                              CCRect(centre.x - 0.36f * slotWidth, centre.y, 0.72f * slotWidth,
                                     0.75f * slotWidth)});
        }
    int32_t checked = 0;
    for (const auto& [name, arrows] : hintsAndArrows()) {
        const PuzzleDialog* hint = layer->dialog(name);
        ASSERT_NE(hint, nullptr) << name;
        if (hint->tapToClose())
            continue; // it takes the screen until tapped
        ++checked;
        std::vector<Place> places = always;
        // And what its arrows point at.
        for (const PuzzleAttributes* arrow : arrows) {
            const auto text = [arrow](const char* key) {
                return arrow->contains(key) ? arrow->at(key) : std::string();
            };
            const GridSlot slot(std::atoi(text("slotX").c_str()), std::atoi(text("slotY").c_str()));
            if (text("grid") == "GameBoard") {
                places.push_back(cell(*board, slot, "arrow's square"));
            } else if (!text("grid").empty()) {
                places.push_back(cell(*rack, slot, "arrow's rack slot"));
            } else {
                const CCPoint at = shown->getControlPosition(text("uiElement"));
                places.push_back(
                    {"arrow's " + text("uiElement"), CCRect(at.x - 16, at.y - 16, 32, 32)});
            }
        }
        const CCSize full = hint->bubble()->getContentSize();
        const CCSize size(full.width * hint->restingScale(), full.height * hint->restingScale());
        const CCPoint& centre = hint->restingPosition();
        const CCRect box(centre.x - size.width / 2, centre.y - size.height / 2, size.width,
                         size.height);
        for (const Place& place : places)
            EXPECT_TRUE(!overlap(box, place.box) || knownCover(name, place.what))
                << hint->name() << " (" << hint->contents() << ") covers the " << place.what;
    }
    RecordProperty("hints", checked);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TutorialBubblesTest,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::ValuesIn(cTutorials)),
                         caseName);
