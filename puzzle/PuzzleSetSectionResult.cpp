/*
 * Asks the scene's script to switch sections by the node's "name", optionally only for a logged-in
 * user or for one who has played before. The script applies the change after the current event.
 */
#include "puzzle/PuzzleSetSectionResult.h"

#include "puzzle/PuzzleScriptNode.h"

#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/GamesList.h"
#include "rules/seams/PuzzleScript.h"

#include "content/BConfig.h"
#include "content/Preferences.h"
#include "content/RegisteredOptions.h"

namespace {

bool hasPlayedBefore() {
    bool everPlayed = false;
    // A missing preference counts as never played.
    if (!prefGetBool("EverPlayedGame", everPlayed))
        everPlayed = false;
    // The forced first-time option overrides a stored "played" flag.
    return everPlayed && !BConfig::instance().isSetById(cOptForceFirstTimeUser);
}

} // namespace

bool PuzzleSetSectionResult::load(const PuzzleResultNode* node) {
    if (!node)
        return false;
    // Only the exact text "true" turns a requirement on; any other value leaves it off.
    mRequiresLogin = attributeText(node->mAttributes, "requiresLogin") == "true";
    mRequiresPlayedBefore = attributeText(node->mAttributes, "requiresPlayedBefore") == "true";
    mSectionName = attributeText(node->mAttributes, "name");
    return true;
}

void PuzzleSetSectionResult::execute() {
    if (mRequiresLogin && !gamesList().isLoggedIn())
        return;
    if (mRequiresPlayedBefore && !hasPlayedBefore())
        return;
    // The section is only queued here; the runtime applies it once the event has reached every
    // trigger.
    if (PuzzleScript* script = gGameScene ? gGameScene->getPuzzleScript() : nullptr)
        script->setPendingSection(mSectionName);
}
