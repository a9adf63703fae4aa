/*
 * Sends the tag named by the node's "tagName" attribute to the scene's running script, and does
 * nothing without a scene or a script.
 */
#include "puzzle/PuzzleSendTagResult.h"

#include "puzzle/PuzzleScriptNode.h"

#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/PuzzleScript.h"

bool PuzzleSendTagResult::load(const PuzzleResultNode* node) {
    if (!node)
        return false;
    mTagName = attributeText(node->mAttributes, "tagName");
    return true;
}

void PuzzleSendTagResult::execute() {
    if (PuzzleScript* script = gGameScene ? gGameScene->getPuzzleScript() : nullptr)
        script->sendTag(mTagName);
}
