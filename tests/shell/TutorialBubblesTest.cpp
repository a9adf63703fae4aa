// The sample tutorials' bubbles, launched from the page as a player starts
// them, in each layout of the game scene: every bubble of the script stands
// clear of the players' banners and the VS badge, and inside the scene.

#include "SamplePuzzleTestSupport.h"

#include "platform/engine/CCApplication.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <algorithm>
#include <cmath>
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

constexpr const char* cTutorials[] = {"TutorialBasics",   "TutorialTurns",  "MeetTheCouncil",
                                      "MeetTheDarkElves", "MeetTheDwarves", "MeetTheTribe",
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
        director()->setWinSizeInPixels(CCSize(float(layout.windowWidth), float(layout.windowHeight)));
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
    for (CCSprite* bubble : found) {
        // Where it rests, at full size.
        const float scale = bubble->getScale();
        bubble->setScale(1.0f);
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

INSTANTIATE_TEST_SUITE_P(Layouts, TutorialBubblesTest,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::ValuesIn(cTutorials)),
                         caseName);
