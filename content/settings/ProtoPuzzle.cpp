/*
 * Builds a puzzle from its file's root. load reads each known child element into a part it owns. A
 * part that fails is dropped, and only the first failure is recorded. setUpProblem then checks the
 * loaded board against the proto database. The script's nodes are freed through
 * deletePuzzleScriptNodes before the list is released, both when a new script replaces the old one
 * and on destruction.
 */
#include "content/settings/ProtoPuzzle.h"

#include "content/LocalizedStrings.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoFields.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/SettingsManager.h"

ProtoPuzzle::ProtoPuzzle(std::string_view name)
    : mDisplayName(localizedStringOrDefault("Puzzle_" + std::string(name) + "_DisplayName", name)),
      mName(name) {}

ProtoPuzzle::~ProtoPuzzle() {
    dropScript();
}

void ProtoPuzzle::dropScript() {
    if (mScript)
        deletePuzzleScriptNodes(*mScript);
    mScript.reset();
}

bool ProtoPuzzle::load(const XmlNode* root) {
    if (!root)
        return false;
    mLoadProblem.clear();
    // Only the first failure is kept, so mLoadProblem names the earliest failing part while later
    // children still load.
    const auto fail = [this](const char* problem) {
        if (mLoadProblem.empty())
            mLoadProblem = problem;
    };
    for (const XmlNode* child = root->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element)
            continue;
        if (xmlNameEquals(child, "tileAllocation")) {
            mTileAllocation = std::make_unique<TileAllocation>();
            if (!mTileAllocation->load(child)) {
                mTileAllocation.reset();
                fail("a tile of its allocation is no piece of the game");
            }
        } else if (xmlNameEquals(child, "board")) {
            mBoard = std::make_unique<ProtoGameBoard>();
            if (!mBoard->load(child)) {
                mBoard.reset();
                fail("its board does not read");
            }
        } else if (xmlNameEquals(child, "script")) {
            // A second script element replaces the first, and the first one's nodes are freed
            // before the new list is made.
            dropScript();
            mScript = std::make_unique<PuzzleScriptNodeList>();
            if (!loadPuzzleScriptNodes(child, *mScript)) {
                dropScript();
                fail("its script has an unknown trigger or result, or one in the wrong place");
            }
        } else if (xmlNameEquals(child, "includeTeam")) {
            // Only found civs count toward the limit, so unknown names before the second valid one
            // do not use up a place.
            if (mIncludedTeams.size() >= cMaxIncludedTeams)
                continue;
            if (const ProtoCiv* civ = SettingsManager::instance().civForName(xmlText(child)))
                mIncludedTeams.push_back(civ->mId);
        }
    }
    return mLoadProblem.empty();
}

std::string ProtoPuzzle::setUpProblem() const {
    if (!mBoard)
        return "there is no board";
    // Pieces are checked in board order, and the first name with no proto id is the one reported.
    for (const auto& piece : mBoard->mPreplaced)
        if (Database::getProtoIdByName(piece->mName) < 0)
            return "its board places \"" + piece->mName + "\", which is no piece of the game";
    return {};
}
