/*
 * The game board grid. Its layout prototype comes from settings: the puzzle's own board when the
 * game has a puzzle index of 0 or more, otherwise the board chosen by mProtoIndex. setUp picks
 * that index, sizes the grid from settings, then creates and places the layout's preplaced pieces.
 * Placement adds a state-based rule on top of EntityGrid's checks, and any entity added here is
 * switched to the deployed state. Premium squares, the deploy zone and the crystal-spikes bonus
 * are all read from the same layout.
 */
#include "rules/grid/GameBoard.h"

#include "rules/entity/Entity.h"
#include "rules/entity/RulesMath.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/links/CocosGameBoardLink.h"

#include "content/protos/Database.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

GameBoard::GameBoard(int32_t owner, Game* game) : EntityGrid(owner, game) {
    mGridType = cGridGameBoard;
    mName = "\"Game board\"";
}

GameBoard::~GameBoard() {
    // Unlinking here detaches the entity views and the board's view while the board is still
    // whole.
    unlink();
}

void GameBoard::createLink() {
    // With nothrow, a failed allocation leaves mLink null instead of throwing.
    mLink = new (std::nothrow) CocosGameBoardLink(this);
}

CocosGameBoardLink* GameBoard::boardView() const {
    return dynamic_cast<CocosGameBoardLink*>(mLink);
}

int32_t GameBoard::getProtoIndex() {
    return mProtoIndex;
}

ProtoGameBoard* GameBoard::getProtoGameBoard() const {
    const SettingsManager& settings = SettingsManager::instance();
    if (mGame == nullptr || mGame->mPuzzleIndex < 0)
        return settings.getGameBoard(mProtoIndex);
    const ProtoPuzzle* puzzle = settings.getPuzzle(mGame->mPuzzleCategory, mGame->mPuzzleIndex);
    return puzzle != nullptr ? puzzle->mBoard.get() : nullptr;
}

const PremiumTileInfo* GameBoard::getPremiumSquares() const {
    const ProtoGameBoard* layout = getProtoGameBoard();
    // Answers null both when the layout has no premium table and when that table has no entries.
    if (layout == nullptr || !layout->mPremiumTiles || layout->mPremiumTiles->mEntries.empty())
        return nullptr;
    return layout->mPremiumTiles.get();
}

int32_t GameBoard::getPremiumTypeAt(const GridSlot& square) const {
    const PremiumTileInfo* squares = getPremiumSquares();
    const PremiumTileEntry* entry =
        squares != nullptr ? squares->getEntryAt(square.x, square.y) : nullptr;
    // -1 means the square has no premium type.
    return entry != nullptr ? entry->mType : -1;
}

bool GameBoard::setUp() {
    if (mGame == nullptr)
        return false;
    const SettingsManager& settings = SettingsManager::instance();
    const auto boardCount = static_cast<uint32_t>(settings.mGameBoards.size());
    // Local games use -1. Other games draw an index with randInt(boardCount - 1), e.g. 0 to 2 when
    // there are 3 boards. With no boards at all, mProtoIndex keeps its earlier value.
    if (mGame->isLocalGame())
        mProtoIndex = -1;
    else if (boardCount > 0)
        mProtoIndex = static_cast<int32_t>(mGame->mRng.randInt(boardCount - 1));
    // The size comes from settings, not from the layout, and it is set even when no layout is
    // found and false is returned.
    setSize(settings.mBoardWidth, settings.mBoardHeight);
    const ProtoGameBoard* layout = getProtoGameBoard();
    if (layout == nullptr)
        return false;

    for (const auto& piece : layout->mPreplaced) {
        const int32_t id =
            mGame->createEntity(Database::getProtoIdByName(piece->mName), piece->mPlayer);
        // Pieces with an unknown proto, or that cannot be placed, are skipped with a warning; the
        // others are still set up and true is returned.
        if (id < 0) {
            std::printf("WARNING: unknown preplaced entity %s, skipping\n", piece->mName.c_str());
            continue;
        }
        if (!placeEntityAt(id, GridSlot(piece->mX, piece->mY))) {
            std::printf("WARNING: preplaced entity %s does not fit at (%d, %d), skipping\n",
                        piece->mName.c_str(), piece->mX, piece->mY);
            continue;
        }
        Player* owner = mGame->getPlayer(piece->mPlayer);
        if (piece->mVictoryHealthPool && owner != nullptr) {
            std::vector<int32_t>& victoryUnits = owner->mVictoryUnitIds;
            // The id is added only once, so a duplicate in the list is not stored twice.
            if (std::find(victoryUnits.begin(), victoryUnits.end(), id) == victoryUnits.end())
                victoryUnits.push_back(id);
        }
        // Switches the piece to the deployed state through this board's hook, with no source grid.
        onEntityAdded(id, nullptr);
        Entity* entity = mGame->getEntity(id);
        // Example: max health 20 and fraction 0.57 give 11.4, which truncates to 11. A fraction of
        // 1 or more leaves health unchanged.
        if (piece->mHealthFraction < 1.0f)
            entity->setHealth(
                truncateToInt(static_cast<float>(entity->getMaxHealth()) * piece->mHealthFraction));
    }
    return true;
}

bool GameBoard::canPlaceEntityAt(int32_t id, const GridSlot& slot) {
    if (!EntityGrid::canPlaceEntityAt(id, slot))
        return false;
    const Entity* entity = entityFor(id);
    const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
    if (proto == nullptr)
        return false;
    switch (entity->mState) {
    case cStateOnTileRack:
        // A rack entity passes if its proto names a deploy state other than -1; otherwise it
        // passes only where entity->canDeployAt allows.
        return proto->mDeployToEntityState != -1 || entity->canDeployAt(slot);
    case cStateDeployedToGameBoard:
    case cStateCandidateDeployment:
    case cStateCandidateMovement:
    case cStateCandidateAttack:
        return entity->canMoveTo(slot);
    // A knocked-out entity needs only the base grid checks.
    case cStateKnockedOut:
        return true;
    default:
        return false;
    }
}

void GameBoard::onEntityAdded(int32_t id, EntityGrid* /*source*/) {
    Entity* entity = entityFor(id);
    if (entity != nullptr && entity->mState != cStateDeployedToGameBoard)
        entity->changeState(cStateDeployedToGameBoard);
}

void GameBoard::onEntityPlaced(int32_t id, const GridSlot& /*slot*/) {
    if (Entity* entity = entityFor(id))
        entity->refreshView();
}

bool GameBoard::isInDeployZone(int32_t player, const GridSlot& slot) {
    const ProtoGameBoard* layout = getProtoGameBoard();
    if (layout == nullptr || !layout->mDeployZone)
        return false;
    // The zone lists player 0's squares; player 1's are their mirror image.
    const int32_t x = player == 1 ? mWidth - 1 - slot.x : slot.x;
    const std::vector<DeployTile>& tiles = layout->mDeployZone->mTiles;
    return std::any_of(tiles.begin(), tiles.end(),
                       [&](const DeployTile& tile) { return tile.x == x && tile.y == slot.y; });
}

float GameBoard::getCrystalSpikesBonus(int32_t player) {
    const ProtoGameBoard* layout = getProtoGameBoard();
    if (layout == nullptr || layout->mPremiumTiles->mEntries.empty())
        return 0.0f;
    int32_t total = 0;
    for (int32_t i = 0; i < getSlotCount(); ++i) {
        const Entity* entity = getEntityAtIndex(i);
        const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
        if (proto == nullptr || !entity->isAlive() || entity->mOwner != player)
            continue;
        const GridSlot slot = coordsOfIndex(i);
        // applyBonusAt adds into total for each living entity of the player, using its proto's
        // premium bonus.
        layout->mPremiumTiles->applyBonusAt(slot.x, slot.y, cPremiumCrystalSpikes, total,
                                            proto->mPremiumBonus);
    }
    // Total is scaled by 0.01, so a total of 150 gives 1.5.
    return static_cast<float>(total) * 0.01f;
}
