// A game scene whose every line does nothing: the stand-in scene of games
// played away from the screen (StandInScene), and the base of the tests'
// and fuzzers' scenes, which answer only the lines they need.
#pragma once

#include "rules/seams/GameSceneInterface.h"

#include <string>

// Every getter answers null and every other line discards its arguments, so nothing passed in is
// read or stored.
class NullGameScene : public GameSceneInterface {
public:
    // Callers reaching the scene node, puzzle script, game or marker frames through this scene
    // receive null and must cope with it.
    cocos2d::CCNode* getSceneNode() override { return nullptr; }
    PuzzleScript* getPuzzleScript() const override { return nullptr; }
    Game* getGame() const override { return nullptr; }
    // The game passed in is dropped, so getGame still answers null after setGame.
    void setGame(Game*) override {}
    void addEffectNode(cocos2d::CCNode*) override {}
    void clearEffectNodes() override {}
    void removeFinishedEffects() override {}
    cocos2d::CCSpriteFrame* getReachMarkerFrame() const override { return nullptr; }
    cocos2d::CCSpriteFrame* getHealMarkerFrame() const override { return nullptr; }
    void refreshPlayerBanners() override {}
    void refreshActionPoints() override {}
    void hideTurnControls() override {}
    void onTurnStarted() override {}
    void onTileChestTapped() override {}
    void playAPRegenEffect(float) override {}
    // Health, health text and crystal debuff values are neither shown nor kept, so a later read
    // finds no state.
    void setPlayerHealth(int32_t, float, bool, float) override {}
    void setPlayerHealthText(int32_t, int32_t, float) override {}
    void showHealthNumbers() override {}
    void hideHealthNumbers() override {}
    void setCrystalDebuffLevels(int32_t, int32_t, bool, float) override {}
    void showTurnNotice(const std::string&) override {}
    void showBigAttackBanner(const std::string&, const cocos2d::CCPoint&,
                             cocos2d::CCFiniteTimeAction*, float, float) override {}
    void showDamageFlyout(int32_t, const cocos2d::CCPoint&, float) override {}
    void showHealingFlyout(int32_t, const cocos2d::CCPoint&, float) override {}
    void showScoreFlyout(int32_t, const cocos2d::CCPoint&, float, bool, float) override {}
    void startSlowMotion(float, float, float) override {}
    // The tooltip target is ignored, so a drag never opens or updates a tooltip here.
    void updateDrag(float, float, TooltipProtocol*, bool) override {}
};
