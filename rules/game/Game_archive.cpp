// Game in the saved-state archive (class version 10), and the fix-up that
// follows every read. Every saved class is registered with the archive
// before the first field, so pointers can name each by its class id. A read
// is checked whole (GameArchiveCheck) before the fix-up uses any of it.

#include "rules/archive/GameArchiveCheck.h"
#include "rules/game/GameInvariants.h"

#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/PreplacedEntity.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <cmath>

namespace {

// A list the game owns through unique_ptr, in the archive as a vector of
// plain pointers. Records read are owned by the list at once; on a failed
// read the archive's list of created objects frees them instead.
template <class Archive, class T>
void serializeOwned(Archive& ar, std::vector<std::unique_ptr<T>>& owned) {
    std::vector<T*> pointers;
    if constexpr (Archive::is_saving::value) {
        pointers.reserve(owned.size());
        for (const auto& record : owned)
            pointers.push_back(record.get());
        ar& pointers;
    } else {
        ar& pointers;
        owned.clear();
        for (T* record : pointers)
            owned.emplace_back(record);
    }
}

// A player read from an archive older than its victory units (Player
// version 4) lists none: with victory pools every game has them, so they are
// what set-up listed, the crystals the board's layout placed for the player,
// each on its square while it stands, else the player's first crystal not
// listed yet.
void listOlderVictoryUnits(Game& game, Player& player) {
    if (player.mReadVersion >= 4 || !player.mVictoryUnitIds.empty() ||
        !SettingsManager::instance().mUseVictoryHealthPool || game.mGameBoard == nullptr)
        return;
    std::vector<int32_t>& listed = player.mVictoryUnitIds;
    const auto fits = [&](const Entity* entity, const PreplacedEntity& piece) {
        const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
        // A crystal takes its civ's variant when placed.
        return proto != nullptr && entity->mOwner == player.mIndex &&
               (proto->mName == piece.mName || proto->mVictoryUnit) &&
               std::find(listed.begin(), listed.end(), entity->mId) == listed.end();
    };
    for (const PreplacedEntity* piece : GameInvariants::victoryPieces(game)) {
        if (piece->mPlayer != player.mIndex)
            continue;
        const Entity* standing =
            game.getEntity(game.mGameBoard->getEntityIdAt(GridSlot(piece->mX, piece->mY)));
        if (!fits(standing, *piece)) {
            const auto other = std::find_if(game.mEntities.begin(), game.mEntities.end(),
                                            [&](const Entity* e) { return fits(e, *piece); });
            standing = other != game.mEntities.end() ? *other : nullptr;
        }
        if (standing != nullptr)
            listed.push_back(standing->mId);
    }
}

// A player read from an archive older than its civ id (Player version 5)
// reads civ 0; in a game of two civs the other player's tiles then look
// like another civ's. Its civ is the first whose variants all its tiles
// are, civ 0 when none is (or it holds no tile of a civ).
void findOlderCiv(Game& game, Player& player) {
    if (player.mReadVersion >= 5 || game.isLocalGame() || game.mPuzzleIndex >= 0)
        return;
    for (const auto& civ : SettingsManager::instance().mCivs) {
        player.mCivId = civ->mId;
        if (!GameInvariants::holdsOtherCivTiles(game, player.mIndex))
            return;
    }
    player.mCivId = 0;
}

// The squares of the settings' board, else of the board read.
size_t boardSquares(const GameBoard* board) {
    const SettingsManager& settings = SettingsManager::instance();
    const int64_t squares = int64_t{settings.mBoardWidth} * settings.mBoardHeight;
    if (squares > 0)
        return static_cast<size_t>(squares);
    return board != nullptr ? static_cast<size_t>(std::max(board->getSlotCount(), 0)) : 0;
}

} // namespace

template <class Archive> void Game::serialize(Archive& ar, unsigned version) {
    constexpr bool loading = Archive::is_loading::value;
    checkClassVersion(version, boost::serialization::version<Game>::value);
    if constexpr (loading) {
        // Games are never saved through a pointer except back to the root.
        if (ar.getRoot() != this)
            throw ArchiveRefusal("a second game");
    }
    registerArchiveClasses(ar);
    if constexpr (loading) {
        ar.setClassesRegistered();
        // Every list read before the entities (grids' slots, players'
        // victory units) is bounded by what the game can hold by then.
        if (const int64_t most = GameBounds::mostListLength(ar.getHorizon()); most >= 0)
            ar.setCountLimit(static_cast<uint64_t>(most));
    }
    version = fieldVersion(ar, cArchiveGame, version);
    ar& mTileChest;
    ar& mGameBoard;
    ar& mPlayers;
    if constexpr (loading) {
        // The archive holds the entities before the turn count: they are
        // bounded by the turn the reader knows the state can have reached,
        // and by the state it follows, before one of them is read.
        const int64_t most = GameBounds::of(*this).mostEntities(*this, ar.getHorizon());
        if (most >= 0)
            ar.limitNextCount(static_cast<uint64_t>(most));
    }
    ar& mEntities;
    // The generator's words: an array the library holds to its own size.
    if (version >= 1)
        ar& mRng;
    if constexpr (loading) {
        // After them (actions with their results and sub-actions, taunts,
        // fades), by the entities read: each list names each entity a few
        // times at most.
        ar.setCountLimit(
            static_cast<uint64_t>(GameBounds::mostListLengthAfterEntities(mEntities.size())));
    }
    if (version >= 2)
        ar& mGameOver;
    else if constexpr (loading)
        mGameOver = false;
    if (version >= 4) {
        ar& mTurnCount;
        ar& mActions;
    }
    if (version >= 6)
        serializeOwned(ar, mTaunts);
    if (version == 7) {
        // A list only that version had; nothing follows it. Read, it is held
        // to what a list of the board's squares can be: two numbers each.
        std::vector<int32_t> dropped;
        ar& dropped;
        if constexpr (loading) {
            if (dropped.size() > 2 * boardSquares(mGameBoard))
                throw ArchiveRefusal("a list longer than the board");
        }
    } else {
        if (version >= 9)
            serializeOwned(ar, mKnockOutFades);
        if (version >= 10) {
            if constexpr (loading)
                ar.setCountLimit(static_cast<uint64_t>(GameBounds::mostProtoNames()));
            ar& mProtoNames;
        }
    }
    if constexpr (loading) {
        if (version < 10 && ar.getKeptProtoNames() != nullptr)
            mProtoNames = *ar.getKeptProtoNames();
        GameArchiveCheck::validate(ar, *this);
        fixupAfterLoad();
        // A game the rules could not have reached is refused whole.
        if (const auto problems = GameInvariants::problems(*this, 1); !problems.empty())
            throw ArchiveRefusal(problems.front());
    }
}

template void Game::serialize<GameIArchive>(GameIArchive&, unsigned);
template void Game::serialize<GameOArchive>(GameOArchive&, unsigned);

void Game::fixupAfterLoad() {
    // The remap is this game's own: ids its table does not name stay as
    // they are, whatever another game loaded.
    mProtoRemap.clear();
    for (const auto& [savedId, name] : mProtoNames)
        mProtoRemap.set(savedId, Database::getProtoIndexByName(name));
    for (Entity* entity : mEntities) {
        const float fraction = entity->mSavedHealthFraction;
        // A negative fraction keeps the health read; NaN fails below.
        if (fraction < 0.0f)
            continue;
        const int32_t maxHealth = entity->getMaxHealth();
        const float scaled = static_cast<float>(maxHealth) * fraction;
        if (!(scaled >= 0.0f && scaled <= static_cast<float>(GameArchiveCheck::cMaxValue)))
            throw ArchiveRefusal("health fraction");
        const auto truncated = static_cast<int32_t>(scaled);
        const auto steps = static_cast<float>(truncated / 5.0 + 0.5);
        entity->mHealth = static_cast<int32_t>(std::floor(steps) * 5.0f);
    }
    // What older players lack, from the game they are in.
    for (Player* player : mPlayers) {
        listOlderVictoryUnits(*this, *player);
        findOlderCiv(*this, *player);
    }
}
