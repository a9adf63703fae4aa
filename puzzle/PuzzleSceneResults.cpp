/*
 * Carries out the script results that act on the board scene: restarting the puzzle and revealing
 * or hiding a heads-up control by name. Each result checks for the scene at run time and does
 * nothing without one.
 */
#include "puzzle/PuzzleSceneResults.h"

#include "puzzle/PuzzleScriptNode.h"
#include "puzzle/PuzzleScriptRuntime.h"

#include "scene/GameScene.h"

namespace {

GameScene* boardScene() {
    return dynamic_cast<GameScene*>(gGameScene);
}

} // namespace

void PuzzleResetResult::execute() {
    if (gGameScene == nullptr)
        return;
    PuzzleScript* script = gGameScene->getPuzzleScript();
    // The runtime's own restart runs after the current event, which also resets the triggers and
    // hides the bubbles.
    if (auto* runtime = dynamic_cast<PuzzleScriptRuntime*>(script)) {
        runtime->requestRestart();
        return;
    }
    // A script of another kind hears only the turn's undo and its start.
    if (GameScene* scene = boardScene())
        scene->onActionPointsTapped(true);
    if (script != nullptr)
        script->start();
}

bool PuzzleShowUIResult::load(const PuzzleResultNode* node) {
    if (node == nullptr)
        return false;
    // One class serves both node types; any type other than the hide type shows the control.
    mHide = node->mType == cResultHideUI;
    mName = attributeText(node->mAttributes, "name");
    return true;
}

void PuzzleShowUIResult::execute() {
    GameScene* scene = boardScene();
    if (scene == nullptr)
        return;
    if (mHide)
        scene->unhighlightControl(mName);
    else
        showControl();
}

// Looks up the scene again, so a direct call without a scene is harmless.
void PuzzleShowUIResult::showControl() {
    if (GameScene* scene = boardScene())
        scene->highlightControl(mName);
}
