/*
 * Gives every PuzzleScript event an empty default body. It also keeps the one process-wide script
 * factory in a function-local static that is made on first use. createPuzzleScript answers null
 * while that factory is empty.
 */
#include "rules/seams/PuzzleScript.h"

#include <utility>

PuzzleScript::~PuzzleScript() = default;

void PuzzleScript::start() {}

void PuzzleScript::sendTag(const std::string& /*tag*/) {}

void PuzzleScript::onActionPerformed(CandidateAction* /*action*/) {}

void PuzzleScript::onUnitSelected(Entity* /*entity*/) {}

void PuzzleScript::onUnitDeselected() {}

void PuzzleScript::onAPRemaining(Player* /*player*/) {}

void PuzzleScript::onUndo(bool /*wholeTurn*/) {}

void PuzzleScript::onSubmit() {}

void PuzzleScript::setPendingSection(const std::string& /*name*/) {}

namespace {
PuzzleScriptFactory& scriptFactory() {
    static PuzzleScriptFactory factory;
    return factory;
}
} // namespace

void setPuzzleScriptFactory(PuzzleScriptFactory factory) {
    // This replaces any earlier factory; installing an empty function makes createPuzzleScript
    // answer null again.
    scriptFactory() = std::move(factory);
}

PuzzleScript* createPuzzleScript(const ProtoPuzzle& puzzle) {
    return scriptFactory() ? scriptFactory()(puzzle) : nullptr;
}
