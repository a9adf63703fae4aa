// Saved games of a real self-played match on the sample content, edited one
// field at a time as a hostile or faulty peer could send them (and written
// at older Player versions, which must open and play on): each edit to
// a state the rules never reach (a won or ended game, numbers beyond what
// the rules, settings and protos produce, entities where their kind never
// goes, a buff from a caster of the wrong side, a hole in a rack no action
// of its player made, a name table that turns one proto into another) is
// refused by Game::loadFromBuffer with the open game left as it was; the
// legal edits, and undo's snapshots of a turn being built, load and play on.

#include "ActionsTestSupport.h"
#include "GameArchiveTestSupport.h"
#include "SelfPlayedGameSupport.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/game/GameBounds.h"
#include "rules/game/GameInvariants.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"
#include "rules/game/TurnReplayCheck.h"
#include "rules/grid/Graveyard.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GamesList.h"

#include "content/protos/ProtoAttackInfo.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/TileAllocation.h"

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using archive_test::archiveOf;
using archive_test::describe;
using archive_test::field;
using archive_test::GridAccess;

namespace {

constexpr int64_t cGameId = 7;

// The service's record of the game: its turn count, and the player to move
// as the local one.
class OneGameList : public GamesList {
public:
    OneGameList(int32_t mover, int32_t turnCount) : mPrevious(&gamesList()) {
        mRecord.mGameID = cGameId;
        for (int32_t index = 0; index < 2; ++index) {
            auto player = std::make_unique<PlayerRecord>();
            player->mName = "player" + std::to_string(index);
            player->mStatus = cGameActive;
            mRecord.mPlayers.push_back(std::move(player));
        }
        mRecord.mCurrentTurnPlayer = mRecord.mPlayers[static_cast<size_t>(mover)]->mName;
        mRecord.mTurnCount = turnCount;
        setGamesList(this);
    }
    ~OneGameList() override { setGamesList(mPrevious); }
    GameRecord* findGame(int64_t gameId) override { return gameId == cGameId ? &mRecord : nullptr; }
    std::string getNickname() const override { return mRecord.mCurrentTurnPlayer; }

private:
    GameRecord mRecord;
    GamesList* mPrevious;
};

bool onBoard(const Game& game, const Entity& entity) {
    return entity.mGrid == game.mGameBoard &&
           game.mGameBoard->getEntityIdAt(entity.mSlot) == entity.mId;
}

bool isCrystal(const Entity& entity) {
    return entity.getProto() != nullptr && entity.getProto()->mVictoryUnit;
}

// The first entity that fits; null when none does.
Entity* first(const Game& game, const std::function<bool(const Entity&)>& fits) {
    for (Entity* entity : game.mEntities)
        if (fits(*entity))
            return entity;
    return nullptr;
}

Entity* standingUnit(const Game& game, int32_t owner) {
    return first(game, [&](const Entity& e) {
        return onBoard(game, e) && e.mOwner == owner && !isCrystal(e) &&
               e.mState == cStateDeployedToGameBoard;
    });
}

Entity* rackTile(const Game& game, int32_t owner, int32_t type) {
    const EntityGrid* rack = game.mPlayers[static_cast<size_t>(owner)]->mTileRack;
    return first(game, [&](const Entity& e) {
        return e.mGrid == rack && e.mState == cStateOnTileRack && e.getProto() != nullptr &&
               e.getProto()->mType == type;
    });
}

// A gear tile in a rack, else in the chest.
Entity* gearTile(const Game& game) {
    for (int32_t owner : {0, 1})
        if (Entity* tile = rackTile(game, owner, cEntityGear))
            return tile;
    return first(game, [&](const Entity& e) {
        return e.mGrid == game.mTileChest && e.getProto() != nullptr &&
               e.getProto()->mType == cEntityGear;
    });
}

// An item equipped on a unit on the board, and that unit.
std::pair<Entity*, Entity*> equippedGear(const Game& game) {
    for (Entity* holder : game.mEntities) {
        if (!onBoard(game, *holder) || holder->mInventory == nullptr)
            continue;
        for (int32_t id : holder->mInventory->getSlots())
            if (Entity* item = game.getEntity(id);
                item != nullptr && item->getProto()->mType == cEntityGear)
                return {item, holder};
    }
    return {nullptr, nullptr};
}

int32_t slotIndex(const EntityGrid& grid, const Entity& entity) {
    const std::vector<int32_t>& slots = grid.getSlots();
    return static_cast<int32_t>(std::find(slots.begin(), slots.end(), entity.mId) - slots.begin());
}

// Moves an entity's id from its slot into a free slot of a grid, in state,
// with every field agreeing (the edit a peer makes to the bytes).
void moveInto(Entity& entity, EntityGrid* into, int32_t state) {
    EntityGrid* from = entity.mGrid;
    field(from, &GridAccess::mSlots)[static_cast<size_t>(slotIndex(*from, entity))] = -1;
    --field(from, &GridAccess::mCount);
    std::vector<int32_t>& slots = field(into, &GridAccess::mSlots);
    // A list grid grows by a slot when full.
    if (into->isFlagSet(cGridLinear) && std::find(slots.begin(), slots.end(), -1) == slots.end())
        slots.push_back(-1);
    const auto free = std::find(slots.begin(), slots.end(), -1);
    ASSERT_NE(free, slots.end());
    *free = entity.mId;
    ++field(into, &GridAccess::mCount);
    entity.mGrid = into;
    entity.mSlot = into->coordsOfIndex(static_cast<int32_t>(free - slots.begin()));
    entity.mState = state;
}

// The proto id of a unit of the other civ in the same class as entity's.
int32_t otherCivVariant(const Game& game, const Entity& entity) {
    const int32_t civId = game.mPlayers[static_cast<size_t>(entity.mOwner)]->mCivId;
    for (const auto& civ : SettingsManager::instance().mCivs) {
        if (civ->mId == civId)
            continue;
        for (const auto& entry : civ->mTileAllocation->mEntries)
            for (const auto& tile : entry->mTiles) {
                const int32_t id = Database::getProtoIdByName(tile->mName);
                const ProtoEntity* proto = Database::getProto(id);
                if (proto != nullptr && proto->mClassName == entity.getProto()->mClassName &&
                    !proto->mVictoryUnit)
                    return id;
            }
    }
    return -1;
}

// Takes an entity out of its slot, as the rules take a killed unit out:
// Dead, in no slot, naming the grid and square it left, at health 0 when
// asked.
void takeOut(Entity& entity, bool noHealth) {
    EntityGrid* from = entity.mGrid;
    field(from, &GridAccess::mSlots)[static_cast<size_t>(slotIndex(*from, entity))] = -1;
    --field(from, &GridAccess::mCount);
    entity.mState = cStateDead;
    if (noHealth)
        entity.mHealth = 0;
}

// The unit tile the civ's allocation gives the fewest copies of, of those
// its players keep (its entries before the first random one: a tile drawn
// becomes one of those).
int32_t rarestUnit(int32_t civId) {
    const ProtoCiv* civ = SettingsManager::instance().getCiv(civId);
    int32_t rarest = -1;
    int32_t fewest = INT_MAX;
    for (const auto& entry : civ->mTileAllocation->mEntries) {
        if (entry->mType == TileAllocationEntry::cRandomChoice)
            break;
        for (const auto& tile : entry->mTiles) {
            const int32_t id = Database::getProtoIdByName(tile->mName);
            const ProtoEntity* proto = Database::getProto(id);
            if (proto != nullptr && proto->mType == cEntityUnit && !proto->mVictoryUnit &&
                tile->mCount > 0 && tile->mCount < fewest) {
                rarest = id;
                fewest = tile->mCount;
            }
        }
    }
    return rarest;
}

// A recorded action of the source with one result per entity given, each
// from standing to knocked out.
CandidateAction* knockOutRecord(Game& game, const Entity& source,
                                const std::vector<int32_t>& victims) {
    auto* action = new CandidateAction(&game, 1);
    action->mSourceEntity = source.mId;
    action->mActionType = cActionAttack;
    action->mSourceSlot = source.mSlot;
    for (int32_t id : victims) {
        auto* result = new ActionResultInfo(id, &game);
        result->mInitialState = cStateDeployedToGameBoard;
        result->mFinalState = cStateKnockedOut;
        action->mResults.push_back(result);
    }
    return action;
}

// Drops the entity on the first square of the board that takes it, as a
// player drags it there; false when none does.
bool dropOnBoard(Game& game, const Entity& entity) {
    for (int32_t y = 0; y < game.mGameBoard->getHeight(); ++y)
        for (int32_t x = 0; x < game.mGameBoard->getWidth(); ++x)
            if (game.dropEntity(entity.mId, cGridGameBoard, GridSlot(x, y)))
                return true;
    return false;
}

// The proto of a cast power some civ's tiles hold.
int32_t civPower() {
    for (const auto& civ : SettingsManager::instance().mCivs)
        for (const auto& entry : civ->mTileAllocation->mEntries)
            for (const auto& tile : entry->mTiles)
                if (const ProtoEntity* proto =
                        Database::getProto(Database::getProtoIdByName(tile->mName));
                    proto != nullptr && proto->mType == cEntityPower)
                    return Database::getProtoIdByName(tile->mName);
    return -1;
}

// A debuff an attack of the content attaches.
int32_t attackDebuff() {
    for (int32_t id = 0; id < Database::protoCount(); ++id)
        if (const ProtoEntity* proto = Database::getProto(id);
            proto != nullptr && proto->mAttackInfo && proto->mAttackInfo->mAttachProto >= 0)
            return proto->mAttackInfo->mAttachProto;
    return -1;
}

// Puts a new item of the proto, owned by owner and cast by caster, on the
// unit.
void putItem(Game& game, Entity& unit, int32_t protoId, int32_t owner, int32_t caster) {
    Entity* item = game.getEntity(game.createEntity(protoId, owner));
    item->mCreatorEntityID = caster;
    item->mState = cStateEquipped;
    unit.mInventory->addEntity(item->mId);
}

class EditedBlobTest : public ActionsGameTest {
protected:
    EditedBlobTest() : ActionsGameTest(std::string(TARNWICK_SOURCE_DIR)) {}

    void SetUp() override {
        ActionsGameTest::SetUp();
        for (int32_t seed = 1; seed <= 12 && mBlob.empty(); ++seed)
            pickTurn(seed, hasEveryPiece);
        ASSERT_FALSE(mBlob.empty()) << "no self-played turn has every piece the edits need";
    }
    void TearDown() override {
        undoStack().clear();
        ActionsGameTest::TearDown();
    }

    // Whether a turn opened by the mover has units of both players on the
    // board, gear on a unit and in a rack, a unit in the mover's rack and a
    // recorded turn.
    static bool hasEveryPiece(const Game& game, int32_t opener) {
        const int32_t other = 1 - opener;
        return equippedGear(game).first != nullptr && standingUnit(game, opener) != nullptr &&
               standingUnit(game, other) != nullptr &&
               rackTile(game, opener, cEntityUnit) != nullptr && gearTile(game) != nullptr &&
               !game.mActions.empty() && !game.mActions.front()->mResults.empty();
    }

    // Plays a seed's game (the content's first two civs), handing each saved
    // turn and the player who opens it to seen.
    static void playGame(int32_t seed, const SavedTurnSeen& seen) {
        playFirstCivsGame(seed, 60, seen);
    }

    // The first saved turn of a seed's game that fits.
    void pickTurn(int32_t seed, const std::function<bool(const Game&, int32_t)>& fits) {
        playGame(seed, [&](const std::vector<uint8_t>& blob, int32_t opener) -> std::string {
            if (!mBlob.empty())
                return "picked";
            Game* game = open(blob, opener);
            if (game == nullptr)
                return "the turn does not load";
            if (fits(*game, opener)) {
                mBlob = blob;
                mMover = opener;
                mTurnCount = game->mTurnCount;
            }
            game->release();
            return {};
        });
    }

    struct SavedTurn {
        std::vector<uint8_t> mBlob;
        int32_t mMover = 0;
        int32_t mTurnCount = 0;
    };

    // Saved turns of self-played games (seeds 1 on) that fit, as many for
    // each opening player, spread over the games: every stride-th turn
    // that fits.
    static std::vector<SavedTurn> pickTurns(size_t perOpener, size_t stride,
                                            const std::function<bool(const Game&, int32_t)>& fits) {
        std::vector<SavedTurn> turns;
        std::array<size_t, 2> fitting = {0, 0};
        std::array<size_t, 2> kept = {0, 0};
        for (int32_t seed = 1; seed <= 12 && turns.size() < 2 * perOpener; ++seed)
            playGame(seed, [&](const std::vector<uint8_t>& blob, int32_t opener) -> std::string {
                const auto seat = static_cast<size_t>(opener);
                if (kept[seat] >= perOpener)
                    return {};
                Game* game = open(blob, opener);
                if (game == nullptr)
                    return "the turn does not load";
                if (fits(*game, opener) && fitting[seat]++ % stride == 0) {
                    turns.push_back({blob, opener, game->mTurnCount});
                    ++kept[seat];
                }
                game->release();
                return {};
            });
        return turns;
    }

    // The blob loaded as the player to move opens it; null when refused.
    static Game* open(const std::vector<uint8_t>& blob, int32_t mover) {
        Game* game = new Game();
        game->mCurrentPlayer = mover;
        if (!game->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), -1, false)) {
            game->release();
            return nullptr;
        }
        return game;
    }

    // The picked turn edited: loaded, changed, saved again.
    std::vector<uint8_t> edited(const std::function<void(Game&)>& edit) {
        Game* game = open(mBlob, mMover);
        EXPECT_NE(game, nullptr);
        if (game == nullptr)
            return {};
        edit(*game);
        std::vector<uint8_t> blob = game->saveToBuffer();
        game->release();
        return blob;
    }

    struct Edit {
        const char* name;
        std::function<void(Game&)> apply;
    };

    // The picked turn loads as its mover opens it, and each edit of it is
    // refused with the open game left as it was.
    void expectRefused(const std::vector<Edit>& edits) {
        OneGameList games(mMover, mTurnCount);
        Game* target = new Game();
        target->mCurrentPlayer = mMover;
        ASSERT_TRUE(target->loadFromBuffer(mBlob.data(), static_cast<int32_t>(mBlob.size()),
                                           cGameId, true));
        const std::string before = describe(*target);
        int32_t refused = 0;
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            const std::vector<uint8_t> blob = edited(edit.apply);
            ASSERT_FALSE(blob.empty());
            ASSERT_NE(blob, mBlob) << "the edit changed nothing";
            const bool loaded = target->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()),
                                                       cGameId, true);
            EXPECT_FALSE(loaded);
            refused += loaded ? 0 : 1;
            if (loaded) {
                ASSERT_TRUE(target->loadFromBuffer(
                    mBlob.data(), static_cast<int32_t>(mBlob.size()), cGameId, true));
            }
            EXPECT_EQ(describe(*target), before);
        }
        EXPECT_EQ(refused, static_cast<int32_t>(edits.size()));
        target->release();
    }

    // The edits of QuantitiesBeyondWhatTheContentMakesAreRefused, for the
    // picked turn.
    std::vector<Edit> quantityEdits() const;

    std::vector<uint8_t> mBlob;
    int32_t mMover = 0;
    int32_t mTurnCount = 0;
};

} // namespace

TEST_F(EditedBlobTest, EditsToStatesPlayNeverReachesAreRefusedAndTheGameKeepsItsState) {
    const int32_t mover = mMover;
    const int32_t other = 1 - mMover;
    const auto victoryUnits = [](Game& g, int32_t p) -> std::vector<int32_t>& {
        return g.mPlayers[static_cast<size_t>(p)]->mVictoryUnitIds;
    };
    const auto knockOutCrystals = [&](Game& g, int32_t p) {
        for (int32_t id : victoryUnits(g, p)) {
            Entity* crystal = g.getEntity(id);
            crystal->mHealth = 0;
            if (onBoard(g, *crystal))
                crystal->mState = cStateKnockedOut;
        }
    };
    // The sender's win as the flag and the crystals would show it.
    const auto forgeWin = [&](Game& g) {
        knockOutCrystals(g, mover);
        g.mGameOver = true;
        for (Player* player : g.mPlayers)
            player->mActionPoints = 0;
    };
    const auto firstResult = [](Game& g) -> ActionResultInfo& {
        for (CandidateAction* action : g.mActions)
            if (!action->mResults.empty())
                return *action->mResults.front();
        ADD_FAILURE() << "no recorded result";
        return *g.mActions.front()->mResults.front();
    };
    const auto swapNames = [](Game& g, const char* a, const char* b) {
        const int32_t idA = Database::getProtoIdByName(a);
        const int32_t idB = Database::getProtoIdByName(b);
        std::swap(g.mProtoNames[idA], g.mProtoNames[idB]);
    };
    const std::vector<Edit> edits = {
        // The end of the game.
        {"the mover's victory units emptied", [&](Game& g) { victoryUnits(g, mover).clear(); }},
        {"the other player's victory units emptied",
         [&](Game& g) { victoryUnits(g, other).clear(); }},
        {"a crystal dropped from the victory units",
         [&](Game& g) { victoryUnits(g, mover).pop_back(); }},
        {"a unit listed as a victory unit",
         [&](Game& g) { victoryUnits(g, other).back() = standingUnit(g, other)->mId; }},
        {"a crystal listed twice",
         [&](Game& g) { victoryUnits(g, mover).back() = victoryUnits(g, mover).front(); }},
        {"the mover's crystals knocked out", [&](Game& g) { knockOutCrystals(g, mover); }},
        {"the other player's crystals knocked out", [&](Game& g) { knockOutCrystals(g, other); }},
        {"the game over without a winner", [&](Game& g) { g.mGameOver = true; }},
        {"a forged win: the mover's crystals knocked out, the game over, no action points",
         [&](Game& g) { forgeWin(g); }},
        {"a forged win recorded as knocked out by the victim's own unit",
         [&](Game& g) {
             forgeWin(g);
             g.mActions.push_back(
                 knockOutRecord(g, *standingUnit(g, mover), victoryUnits(g, mover)));
         }},
        {"the game over without a winner, no action points",
         [&](Game& g) {
             g.mGameOver = true;
             for (Player* player : g.mPlayers)
                 player->mActionPoints = 0;
         }},
        // Numbers beyond what play produces.
        {"16,000,000 action points", [&](Game& g) { g.mPlayers[mover]->mActionPoints = 16000000; }},
        {"6 action points without a bonus", [&](Game& g) { g.mPlayers[mover]->mActionPoints = 6; }},
        {"-1 action points", [&](Game& g) { g.mPlayers[other]->mActionPoints = -1; }},
        {"a maximum health bonus of 16,000,000",
         [&](Game& g) { standingUnit(g, mover)->mMaxHealthBonus = 16000000; }},
        {"a maximum health bonus no rule gives",
         [&](Game& g) { standingUnit(g, mover)->mMaxHealthBonus = 150; }},
        {"a negative score", [&](Game& g) { g.mPlayers[other]->mScore = -5; }},
        {"a negative charge", [&](Game& g) { standingUnit(g, other)->mCharge = -1; }},
        {"negative shields", [&](Game& g) { standingUnit(g, other)->mShields = -200; }},
        {"16,000,000 shields", [&](Game& g) { standingUnit(g, mover)->mShields = 16000000; }},
        {"knocked out for 1000 turns",
         [&](Game& g) { standingUnit(g, other)->mKnockedOutTurns = 1000; }},
        {"turn count 0", [&](Game& g) { g.mTurnCount = 0; }},
        {"turn count -5", [&](Game& g) { g.mTurnCount = -5; }},
        {"turn count INT_MAX", [&](Game& g) { g.mTurnCount = INT_MAX; }},
        {"a turn count below the service's", [&](Game& g) { g.mTurnCount -= 1; }},
        {"a deployed unit at health 0", [&](Game& g) { standingUnit(g, other)->mHealth = 0; }},
        {"a knocked-out unit at full health",
         [&](Game& g) { standingUnit(g, other)->mState = cStateKnockedOut; }},
        {"an action square at 1,000,000",
         [&](Game& g) { g.mActions.front()->mTargetSlot = GridSlot(1000000, 0); }},
        {"a record square at -1,000,000",
         [&](Game& g) { firstResult(g).mFinalSlot = GridSlot(0, -1000000); }},
        {"a health change of INT_MIN", [&](Game& g) { firstResult(g).mHealthChange = INT_MIN; }},
        {"a health change of 16,000,000",
         [&](Game& g) { firstResult(g).mHealthChange = 16000000; }},
        {"a recorded power of 16,000,000", [&](Game& g) { firstResult(g).mPower = 16000000; }},
        {"a recorded charge of -7", [&](Game& g) { firstResult(g).mFinalCharge = -7; }},
        {"an action costing 16,000,000",
         [&](Game& g) { g.mActions.front()->mActionPointCost = 16000000; }},
        {"a recorded item of a unit's proto",
         [&](Game& g) {
             firstResult(g).mDestroyedGearProtoID = Database::getProtoIdByName("knight");
         }},
        {"the mover's action points at 0 at its turn's start",
         [&](Game& g) { g.mPlayers[mover]->mActionPoints = 0; }},
        {"fewer action points at the turn's start",
         [&](Game& g) { g.mPlayers[mover]->mActionPoints = 1; }},
        {"the turn count 1000 above the service's", [&](Game& g) { g.mTurnCount += 1000; }},
        {"the sender's action points left other than its actions left them",
         [&](Game& g) {
             int32_t& left = g.mPlayers[other]->mActionPoints;
             left = left == 0 ? 1 : 0;
         }},
        {"recorded costs five times the turn's points",
         [&](Game& g) {
             for (CandidateAction* action : g.mActions)
                 action->mActionPointCost = 5;
             while (g.mActions.size() < 5)
                 g.mActions.push_back(knockOutRecord(g, *standingUnit(g, other), {}));
         }},
        // Records no turn holds.
        {"2,000 Move records",
         [&](Game& g) {
             for (int32_t i = 0; i < 2000; ++i) {
                 CandidateAction* move = knockOutRecord(g, *standingUnit(g, other), {});
                 move->mActionType = cActionMove;
                 move->mActionPointCost = 0;
                 g.mActions.push_back(move);
             }
         }},
        {"5,000 results on one crystal",
         [&](Game& g) {
             CandidateAction* hit =
                 knockOutRecord(g, *standingUnit(g, other),
                                std::vector<int32_t>(5000, victoryUnits(g, mover).front()));
             for (ActionResultInfo* result : hit->mResults)
                 result->mFinalState = cStateDeployedToGameBoard;
             g.mActions.push_back(hit);
         }},
        // Lists far longer than play makes them.
        {"100,000 taunts of one unit",
         [&](Game& g) {
             const int32_t unit = standingUnit(g, other)->mId;
             for (int32_t i = 0; i < 100000; ++i)
                 g.mTaunts.push_back(std::make_unique<TauntInfo>(TauntInfo{unit, 31}));
         }},
        {"100,000 fades of one unit",
         [&](Game& g) {
             const Entity& unit = *standingUnit(g, other);
             for (int32_t i = 0; i < 100000; ++i)
                 g.mKnockOutFades.push_back(
                     std::make_unique<KnockOutFadeInfo>(KnockOutFadeInfo{unit.mId, unit.mSlot}));
         }},
        {"100,000 aura flags on a record",
         [&](Game& g) { firstResult(g).mFinalAuraFlags = FlagBits(100000); }},
        {"3 flags on a record", [&](Game& g) { firstResult(g).mInitialFlags = FlagBits(3); }},
        {"100,000 flags on the board",
         [&](Game& g) { field(g.mGameBoard, &GridAccess::mFlags).resize(100000, false); }},
        {"100,000 empty slots in a graveyard",
         [&](Game& g) {
             field(g.mPlayers[other]->mGraveyard, &GridAccess::mSlots).resize(100000, -1);
         }},
        // Scores beyond what the turns so far can give.
        {"a score of 10,000,000", [&](Game& g) { g.mPlayers[mover]->mScore = 10000000; }},
        {"a score one above what the turns so far can give",
         [&](Game& g) {
             g.mPlayers[other]->mScore =
                 static_cast<int32_t>(GameBounds::of(g).mostScore(g.mTurnCount)) + 1;
         }},
        // Entities out of their places, and entities play never made.
        {"the other player's board unit taken out as dead, its health kept",
         [&](Game& g) { takeOut(*standingUnit(g, other), false); }},
        {"the other player's rack tile taken out as dead",
         [&](Game& g) { takeOut(*rackTile(g, other, cEntityUnit), true); }},
        {"a hole in the mover's rack at its turn's start, its tile back in the chest",
         [&](Game& g) {
             Entity* tile = rackTile(g, mover, cEntityUnit);
             moveInto(*tile, g.mTileChest, cStateInTileChest);
             tile->mOwner = -1;
         }},
        {"a crystal taken out as dead",
         [&](Game& g) { takeOut(*g.getEntity(victoryUnits(g, other).front()), true); }},
        {"a tile more in the chest",
         [&](Game& g) {
             Entity* tile = g.getEntity(g.createEntity(civPower(), -1));
             tile->mState = cStateInTileChest;
             g.mTileChest->addEntity(tile->mId);
         }},
        {"10,000 extra cast powers",
         [&](Game& g) {
             for (int32_t i = 0; i < 10000; ++i)
                 g.getEntity(g.createEntity(civPower(), other))->mState = cStateDead;
         }},
        {"two weapons on one unit",
         [&](Game& g) {
             const auto [item, holder] = equippedGear(g);
             Entity* second = g.getEntity(g.createEntity(item->mProtoId, holder->mOwner));
             second->mState = cStateEquipped;
             holder->mInventory->addEntity(second->mId);
         }},
        {"19 new weapons on one unit",
         [&](Game& g) {
             const auto [item, holder] = equippedGear(g);
             while (holder->mInventory->hasRoomFor(1)) {
                 Entity* more = g.getEntity(g.createEntity(item->mProtoId, holder->mOwner));
                 more->mState = cStateEquipped;
                 holder->mInventory->addEntity(more->mId);
             }
         }},
        {"the other civ's gear on a unit",
         [&](Game& g) {
             Entity* item = equippedGear(g).first;
             item->mProtoId = otherCivVariant(g, *item);
         }},
        // The board set-up decides.
        {"a player's two crystals swapped",
         [&](Game& g) {
             Entity* a = g.getEntity(victoryUnits(g, other)[0]);
             Entity* b = g.getEntity(victoryUnits(g, other)[1]);
             std::vector<int32_t>& slots = field(g.mGameBoard, &GridAccess::mSlots);
             std::swap(slots[static_cast<size_t>(slotIndex(*g.mGameBoard, *a))],
                       slots[static_cast<size_t>(slotIndex(*g.mGameBoard, *b))]);
             std::swap(a->mSlot, b->mSlot);
         }},
        {"the board layout switched",
         [&](Game& g) {
             g.mGameBoard->setProtoIndex(
                 (g.mGameBoard->getProtoIndex() + 1) %
                 static_cast<int32_t>(SettingsManager::instance().mGameBoards.size()));
         }},
        // Entities where their kind never goes.
        {"a unit of the other civ in a rack",
         [&](Game& g) {
             Entity* tile = rackTile(g, mover, cEntityUnit);
             tile->mProtoId = otherCivVariant(g, *tile);
         }},
        {"a unit of the other civ on the board",
         [&](Game& g) {
             Entity* unit = standingUnit(g, other);
             unit->mProtoId = otherCivVariant(g, *unit);
         }},
        {"a gear tile deployed as a unit",
         [&](Game& g) { moveInto(*gearTile(g), g.mGameBoard, cStateDeployedToGameBoard); }},
        {"a unit in an ally's equipment",
         [&](Game& g) {
             Entity* unit = standingUnit(g, mover);
             Entity* ally = first(g, [&](const Entity& e) {
                 return &e != unit && onBoard(g, e) && e.mOwner == mover && !isCrystal(e);
             });
             ASSERT_NE(ally, nullptr);
             moveInto(*unit, ally->mInventory, cStateEquipped);
         }},
        {"gear on a rack tile",
         [&](Game& g) {
             moveInto(*equippedGear(g).first, rackTile(g, mover, cEntityUnit)->mInventory,
                      cStateEquipped);
         }},
        {"gear on a crystal",
         [&](Game& g) {
             Entity* item = equippedGear(g).first;
             moveInto(*item, g.getEntity(victoryUnits(g, item->mOwner).front())->mInventory,
                      cStateEquipped);
         }},
        {"equipped gear of the other player",
         [&](Game& g) {
             Entity* item = equippedGear(g).first;
             item->mOwner = 1 - item->mOwner;
         }},
        {"a board unit of no player", [&](Game& g) { standingUnit(g, other)->mOwner = -1; }},
        {"a chest tile of player 2",
         [&](Game& g) {
             Entity* tile = rackTile(g, mover, cEntityUnit);
             moveInto(*tile, g.mTileChest, cStateInTileChest);
             tile->mOwner = 2;
         }},
        {"a rack naming the other player",
         [&](Game& g) { field(g.mPlayers[mover]->mTileRack, &GridAccess::mOwner) = other; }},
        {"a graveyard naming the other player",
         [&](Game& g) { field(g.mPlayers[other]->mGraveyard, &GridAccess::mOwner) = mover; }},
        {"the board naming a player",
         [&](Game& g) { field(g.mGameBoard, &GridAccess::mOwner) = 0; }},
        {"a board list of 45 slots", [&](Game& g) { g.mGameBoard->setFlag(cGridLinear, true); }},
        {"a board list of 44 slots",
         [&](Game& g) {
             g.mGameBoard->setFlag(cGridLinear, true);
             std::vector<int32_t>& slots = field(g.mGameBoard, &GridAccess::mSlots);
             slots.erase(std::find(slots.begin(), slots.end(), -1));
         }},
        {"a board list of 46 slots",
         [&](Game& g) {
             g.mGameBoard->setFlag(cGridLinear, true);
             field(g.mGameBoard, &GridAccess::mSlots).push_back(-1);
         }},
        {"a rack without views",
         [&](Game& g) { g.mPlayers[mover]->mTileRack->setFlag(cGridHidden, true); }},
        {"an equipment grid of 10 x 2",
         [&](Game& g) {
             EntityGrid* items = standingUnit(g, mover)->mInventory;
             field(items, &GridAccess::mWidth) = 10;
             field(items, &GridAccess::mHeight) = 2;
         }},
        {"an equipment grid of 1 slot",
         [&](Game& g) {
             EntityGrid* items = standingUnit(g, other)->mInventory;
             field(items, &GridAccess::mWidth) = 1;
             field(items, &GridAccess::mSlots).resize(1);
         }},
        {"a missing equipment grid",
         [&](Game& g) {
             Entity* tile = rackTile(g, mover, cEntityUnit);
             EntityGrid* items = tile->mInventory;
             ASSERT_EQ(items->getEntityCount(), 0);
             tile->mInventory = nullptr;
             delete items;
         }},
        {"an equipment grid of the other player",
         [&](Game& g) {
             Entity* unit = standingUnit(g, other);
             field(unit->mInventory, &GridAccess::mOwner) = 1 - unit->mOwner;
         }},
        {"a taunt of a chest tile",
         [&](Game& g) {
             // A tile swapped back into the chest.
             Entity* tile = rackTile(g, mover, cEntityUnit);
             moveInto(*tile, g.mTileChest, cStateInTileChest);
             tile->mOwner = -1;
             g.mTaunts.push_back(std::make_unique<TauntInfo>(TauntInfo{tile->mId, 31}));
         }},
        {"a taunt of a rack tile",
         [&](Game& g) {
             g.mTaunts.push_back(std::make_unique<TauntInfo>(TauntInfo{
                 rackTile(g, other, cEntityUnit) != nullptr ? rackTile(g, other, cEntityUnit)->mId
                                                            : rackTile(g, mover, cEntityUnit)->mId,
                 31}));
         }},
        {"a taunt of animation 7",
         [&](Game& g) {
             g.mTaunts.push_back(
                 std::make_unique<TauntInfo>(TauntInfo{standingUnit(g, other)->mId, 7}));
         }},
        {"a fade of a rack tile",
         [&](Game& g) {
             g.mKnockOutFades.push_back(std::make_unique<KnockOutFadeInfo>(
                 KnockOutFadeInfo{rackTile(g, mover, cEntityUnit)->mId, GridSlot(2, 2)}));
         }},
        {"a fade off the board",
         [&](Game& g) {
             g.mKnockOutFades.push_back(std::make_unique<KnockOutFadeInfo>(
                 KnockOutFadeInfo{standingUnit(g, mover)->mId, GridSlot(40, 2)}));
         }},
        // Name tables that turn one proto into another.
        {"archer read as chieftain",
         [&](Game& g) { g.mProtoNames[Database::getProtoIdByName("archer")] = "chieftain"; }},
        {"the names of a unit and an item swapped",
         [&](Game& g) { swapNames(g, "knight", "weapon"); }},
        {"the names of a crystal and an item swapped",
         [&](Game& g) { swapNames(g, "humansCrystal", "weapon"); }},
        {"a name for an id no game names",
         [&](Game& g) { g.mProtoNames[ProtoRemap::cMaxSavedId] = "potion"; }},
    };

    expectRefused(edits);
}

// What a state alone cannot hold, each bounded by what the content makes
// of it: buffs by their casters, shields by the items that give them, turns
// by the turn count, a record's target by its kind, a knocked-out unit by
// the turns it may lie, a killed unit by the board square it fell on, the
// tiles of a class by what the chest's allocation gives of it; on turns
// early and late in games, opened by each seat.
TEST_F(EditedBlobTest, QuantitiesBeyondWhatTheContentMakesAreRefused) {
    ASSERT_GE(attackDebuff(), 0);
    // Turns early and late in a game, opened by each seat, with units of
    // both players standing, a unit tile in the receiver's rack and a
    // recorded turn.
    const std::vector<SavedTurn> turns =
        pickTurns(2, 5, [](const Game& game, int32_t opener) {
            return standingUnit(game, opener) != nullptr &&
                   standingUnit(game, 1 - opener) != nullptr &&
                   rackTile(game, opener, cEntityUnit) != nullptr && !game.mActions.empty();
        });
    ASSERT_EQ(turns.size(), 4u) << "too few self-played turns fit";
    for (const SavedTurn& turn : turns) {
        SCOPED_TRACE("turn " + std::to_string(turn.mTurnCount) + " opened by player " +
                     std::to_string(turn.mMover));
        mBlob = turn.mBlob;
        mMover = turn.mMover;
        mTurnCount = turn.mTurnCount;
        expectRefused(quantityEdits());
    }
}

std::vector<EditedBlobTest::Edit> EditedBlobTest::quantityEdits() const {
    const int32_t mover = mMover;
    const int32_t other = 1 - mMover;
    const auto crystal = [](Game& g, int32_t p) {
        return g.getEntity(g.mPlayers[static_cast<size_t>(p)]->mVictoryUnitIds.front());
    };
    const auto civOf = [](Game& g, int32_t p) { return g.mPlayers[static_cast<size_t>(p)]->mCivId; };
    std::vector<Edit> edits = {
        {"a debuff of the receiver on its own unit, cast by no one",
         [=](Game& g) { putItem(g, *standingUnit(g, mover), attackDebuff(), mover, -1); }},
        {"a debuff of the receiver on its own unit, cast by its own unit",
         [=](Game& g) {
             Entity* unit = standingUnit(g, mover);
             putItem(g, *unit, attackDebuff(), mover, crystal(g, mover)->mId);
         }},
        {"a crystal with 1,000 shields", [=](Game& g) { crystal(g, other)->mShields = 1000; }},
        {"a rack tile with 1,000 shields",
         [=](Game& g) { rackTile(g, mover, cEntityUnit)->mShields = 1000; }},
        {"a grid change at turn 2,000,000,000",
         [=](Game& g) { standingUnit(g, other)->mLastGridChangeTurn = 2000000000; }},
        {"a grid change at the next turn",
         [=](Game& g) { standingUnit(g, mover)->mLastGridChangeTurn = g.mTurnCount + 1; }},
        {"a turn's points left on the sender's finished turn",
         [=](Game& g) {
             g.mPlayers[static_cast<size_t>(other)]->mActionPoints =
                 SettingsManager::instance().mActionPointsPerTurn;
         }},
        {"the receiver's crystal in its own rack",
         [=](Game& g) {
             Entity* tile = rackTile(g, mover, cEntityUnit);
             Entity* own = crystal(g, mover);
             EntityGrid* rack = tile->mGrid;
             std::swap(field(rack, &GridAccess::mSlots)[static_cast<size_t>(slotIndex(*rack, *tile))],
                       field(g.mGameBoard, &GridAccess::mSlots)[static_cast<size_t>(
                           slotIndex(*g.mGameBoard, *own))]);
             std::swap(tile->mSlot, own->mSlot);
             std::swap(tile->mGrid, own->mGrid);
             own->mState = cStateOnTileRack;
             tile->mState = cStateDeployedToGameBoard;
         }},
        {"every action an attack with no target",
         [=](Game& g) {
             for (CandidateAction* action : g.mActions) {
                 action->mActionType = cActionAttack;
                 action->mTargetEntity = -1;
             }
         }},
        {"an attack on its own source",
         [=](Game& g) {
             CandidateAction& action = *g.mActions.front();
             action.mActionType = cActionAttack;
             action.mTargetEntity = action.mSourceEntity;
         }},
        {"a record of a unit that revives nothing reviving a knocked-out crystal",
         [=](Game& g) {
             CandidateAction* action = nullptr;
             for (CandidateAction* recorded : g.mActions)
                 if (!g.getEntity(recorded->mSourceEntity)->getProto()->mCanRevive)
                     action = recorded;
             ASSERT_NE(action, nullptr);
             auto* result = new ActionResultInfo(crystal(g, other)->mId, &g);
             result->mInitialState = cStateKnockedOut;
             result->mFinalState = cStateDeployedToGameBoard;
             action->mResults.push_back(result);
         }},
        {"a knocked-out unit at its threshold",
         [=](Game& g) {
             Entity* unit = standingUnit(g, other);
             unit->mHealth = 0;
             unit->mState = cStateKnockedOut;
             unit->mKnockedOutTurns = SettingsManager::instance().mKnockoutDeathThreshold;
         }},
        {"all the receiver's board units dead in no slot, naming no square",
         [=](Game& g) {
             while (Entity* unit = standingUnit(g, mover)) {
                 takeOut(*unit, true);
                 unit->mGrid = nullptr;
             }
         }},
        {"a unit dead in no slot, knocked out past its turns",
         [=](Game& g) {
             Entity* unit = standingUnit(g, other);
             takeOut(*unit, true);
             unit->mKnockedOutTurns = SettingsManager::instance().mKnockoutDeathThreshold;
         }},
        {"the receiver's rack turned into its civ's rarest unit",
         [=](Game& g) {
             const int32_t rarest = rarestUnit(civOf(g, mover));
             for (int32_t id : g.mPlayers[static_cast<size_t>(mover)]->mTileRack->getSlots())
                 if (Entity* tile = g.getEntity(id)) {
                     tile->mProtoId = rarest;
                     tile->mHealth = tile->getMaxHealth();
                 }
         }},
    };
    // Late in a game the chest is empty.
    Game* game = open(mBlob, mMover);
    if (game != nullptr && game->mTileChest->getEntityCount() > 0)
        edits.push_back({"the shared chest turned into the first civ's rarest unit", [](Game& g) {
                             const int32_t rarest = rarestUnit(0);
                             for (int32_t id : g.mTileChest->getSlots())
                                 if (Entity* tile = g.getEntity(id)) {
                                     tile->mProtoId = rarest;
                                     tile->mHealth = tile->getMaxHealth();
                                 }
                         }});
    if (game != nullptr)
        game->release();
    return edits;
}

// A rack tile dropped on the board leaves a hole in the mover's rack until
// its turn ends and the rack is refilled. The undo snapshot taken after the
// drop holds that hole and reloads; the same bytes received as the other
// player's turn (its mover has not acted in it yet, so its rack is as its
// last turn end filled it) are refused.
TEST_F(EditedBlobTest, AHoleInTheMoversRackLoadsOnlyWithinItsOwnTurn) {
    OneGameList games(mMover, mTurnCount);
    Game* game = new Game();
    game->mCurrentPlayer = mMover;
    ASSERT_TRUE(
        game->loadFromBuffer(mBlob.data(), static_cast<int32_t>(mBlob.size()), cGameId, true));
    const auto rackCount = [&] { return game->mPlayers[mMover]->mTileRack->getEntityCount(); };
    const int32_t full = rackCount();
    ASSERT_EQ(full, game->mPlayers[mMover]->mTileRack->getSlotCount());
    ASSERT_GT(game->mTileChest->getEntityCount(), 0);

    // The unit tile the refused edit puts back in the chest, deployed; then
    // a second drop, which snapshots the game with the hole.
    ASSERT_TRUE(dropOnBoard(*game, *rackTile(*game, mMover, cEntityUnit)));
    bool dropped = false;
    for (size_t id = 0; id < game->mEntities.size() && !dropped; ++id) {
        const Entity& entity = *game->mEntities[id];
        dropped = entity.mOwner == mMover && entity.canBeDragged() && dropOnBoard(*game, entity);
    }
    ASSERT_TRUE(dropped) << "no second drop";
    ASSERT_EQ(undoStack().size(), 2u);
    const std::vector<uint8_t> snapshot = undoStack().back()->mBuffer;

    game->undo(false);
    EXPECT_EQ(game->mActions.size(), 1u) << "the snapshot did not reload";
    EXPECT_EQ(rackCount(), full - 1);
    EXPECT_EQ(GameInvariants::problems(*game), std::vector<std::string>{});
    // Read as a turn without actions of its mover, its rack is the fault.
    game->mFlags &= static_cast<uint8_t>(~cGameHasActions);
    const std::vector<std::string> problems = GameInvariants::problems(*game);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems.front().find("rack"), std::string::npos) << problems.front();
    game->release();

    Game* received = new Game();
    received->mCurrentPlayer = mMover;
    EXPECT_FALSE(received->loadFromBuffer(snapshot.data(), static_cast<int32_t>(snapshot.size()),
                                          cGameId, true));
    received->release();
}

// A turn ended without a drop keeps the other player's records of its last
// turn, and its turn end gives that player a whole turn's points: the state
// loads for both players, and the turn check plays it again.
TEST_F(EditedBlobTest, ATurnEndedWithoutADropLoadsForBothPlayers) {
    const int32_t sender = 1 - mMover;
    std::vector<uint8_t> ended;
    {
        OneGameList games(mMover, mTurnCount);
        Game* game = new Game();
        game->mCurrentPlayer = mMover;
        ASSERT_TRUE(game->loadFromBuffer(mBlob.data(), static_cast<int32_t>(mBlob.size()),
                                         cGameId, true));
        ASSERT_TRUE(game->finishTurn(0));
        ended = game->saveToBuffer();
        game->release();
    }
    EXPECT_EQ(TurnReplayCheck::checkTurn(mBlob, ended, mMover, 0), "");
    OneGameList games(sender, mTurnCount + 1);
    for (const int32_t opener : {sender, mMover}) {
        SCOPED_TRACE("opened by player " + std::to_string(opener));
        Game* game = new Game();
        game->mCurrentPlayer = opener;
        ASSERT_TRUE(game->loadFromBuffer(ended.data(), static_cast<int32_t>(ended.size()),
                                         cGameId, true));
        ASSERT_FALSE(game->mActions.empty());
        EXPECT_EQ(game->getEntity(game->mActions.front()->mSourceEntity)->mOwner, sender);
        EXPECT_EQ(game->mPlayers[sender]->mActionPoints,
                  SettingsManager::instance().mActionPointsPerTurn);
        game->release();
    }
}

// A buff a rule gives names its caster: a healer's shield or an ally's
// blessing comes from the holder's side, an attack's debuff from the other.
// A self-played turn where a unit carries a buff of its own side's casting
// loads; with the buff's caster, or its player, switched to the other side
// it is refused.
TEST_F(EditedBlobTest, ABuffCastByTheOtherSideIsRefused) {
    const auto ownSideBuff = [](const Game& game) -> Entity* {
        for (const Entity* holder : game.mEntities) {
            if (!onBoard(game, *holder) || holder->mInventory == nullptr)
                continue;
            for (int32_t id : holder->mInventory->getSlots()) {
                Entity* item = game.getEntity(id);
                const Entity* caster =
                    item != nullptr ? game.getEntity(item->mCreatorEntityID) : nullptr;
                if (caster != nullptr && item->getProto()->mType == cEntityBuff &&
                    caster->mOwner == holder->mOwner && item->mOwner == holder->mOwner)
                    return item;
            }
        }
        return nullptr;
    };
    mBlob.clear();
    for (int32_t seed = 1; seed <= 12 && mBlob.empty(); ++seed)
        pickTurn(seed, [&](const Game& game, int32_t) { return ownSideBuff(game) != nullptr; });
    ASSERT_FALSE(mBlob.empty()) << "no self-played turn has a unit with a buff of its side";
    const auto otherSideUnit = [](const Game& g, const Entity& buff) {
        return first(g, [&](const Entity& e) {
            return e.mOwner == 1 - buff.mOwner && e.getProto()->mType == cEntityUnit;
        });
    };
    // The buff, and the equipment grid every entity has, of the other player.
    const auto switchPlayer = [](Entity& buff) {
        buff.mOwner = 1 - buff.mOwner;
        field(buff.mInventory, &GridAccess::mOwner) = buff.mOwner;
    };
    const std::vector<Edit> edits = {
        {"the buff's caster switched to the other side",
         [&](Game& g) {
             Entity* buff = ownSideBuff(g);
             buff->mCreatorEntityID = otherSideUnit(g, *buff)->mId;
         }},
        {"the buff cast and held by the other side",
         [&](Game& g) {
             Entity* buff = ownSideBuff(g);
             buff->mCreatorEntityID = otherSideUnit(g, *buff)->mId;
             switchPlayer(*buff);
         }},
        {"the buff held by the other side", [&](Game& g) { switchPlayer(*ownSideBuff(g)); }},
    };
    expectRefused(edits);
}

// Edits a peer may make that play could have made too: the game loads, is
// sound, and plays on.
TEST_F(EditedBlobTest, LegalEditsLoadAndPlayOn) {
    const int32_t mover = mMover;
    const std::vector<Edit> edits = {
        // A database that lists two protos the other way round saves their
        // names so.
        {"the names of two ranged units of one civ swapped",
         [](Game& g) {
             std::swap(g.mProtoNames[Database::getProtoIdByName("archer")],
                       g.mProtoNames[Database::getProtoIdByName("wizard")]);
         }},
        {"another taunt animation",
         [&](Game& g) {
             g.mTaunts.clear();
             g.mTaunts.push_back(
                 std::make_unique<TauntInfo>(TauntInfo{standingUnit(g, 1 - mover)->mId, 33}));
         }},
        {"a higher score", [](Game& g) { g.mPlayers[0]->mScore += 50; }},
        // What only the state the turn started from shows: a unit of the
        // receiver killed in the sender's turn with no record of it, a
        // record of another outcome.
        {"the mover's board unit taken out as killed, with no record",
         [&](Game& g) { takeOut(*standingUnit(g, mover), true); }},
        {"a record of another power",
         [&](Game& g) {
             ActionResultInfo& result = *g.mActions.front()->mResults.front();
             result.mPower = result.mPower == 5 ? 10 : 5;
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const std::vector<uint8_t> blob = edited(edit.apply);
        ASSERT_NE(blob, mBlob);
        Game* game = open(blob, mMover);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(GameInvariants::problems(*game), std::vector<std::string>{});
        const int32_t turnCount = game->mTurnCount;
        game->release();
        SelfPlayOptions options;
        options.mCheckInvariants = true;
        SelfPlay play(options);
        SelfPlayTurn turn;
        SelfPlayResult result;
        EXPECT_FALSE(play.playTurn(blob, mMover, turnCount, turn, result).empty());
        EXPECT_EQ(result.mProblems, std::vector<std::string>{});
    }
}

// Games saved before players kept their victory units (Player version 4) or
// their civ (version 5), and before they had graveyards (version 1), under
// the shipped settings (victory pools on, a game of two civs): an early
// turn with nothing in a graveyard, written at Player versions 0, 3 and 4,
// opens with its players' victory units and civs as the game shows them,
// and plays on turn after turn under the invariant checks.
TEST_F(EditedBlobTest, OlderPlayersOpenWithTheirCrystalsAndCivsAndPlayOn) {
    ASSERT_TRUE(SettingsManager::instance().mUseVictoryHealthPool);
    const std::array<int32_t, 2> civs = {SettingsManager::instance().mCivs[0]->mId,
                                         SettingsManager::instance().mCivs[1]->mId};
    ASSERT_NE(civs[0], civs[1]);
    mBlob.clear();
    pickTurn(5, [](const Game& game, int32_t opener) {
        for (const Player* player : game.mPlayers)
            if (player->mGraveyard->getEntityCount() > 0)
                return false;
        return standingUnit(game, opener) != nullptr && standingUnit(game, 1 - opener) != nullptr;
    });
    ASSERT_FALSE(mBlob.empty()) << "no early turn with units of both players out";
    Game* current = open(mBlob, mMover);
    ASSERT_NE(current, nullptr);
    for (const unsigned version : {0u, 3u, 4u}) {
        SCOPED_TRACE("Player version " + std::to_string(version));
        const std::vector<uint8_t> older = archiveOf(*current, {{cArchivePlayer, version}});
        Game* game = open(older, mMover);
        ASSERT_NE(game, nullptr) << "refused";
        for (int32_t index = 0; index < 2; ++index) {
            const Player* player = game->getPlayer(index);
            const Player* saved = current->getPlayer(index);
            EXPECT_EQ(player->mVictoryUnitIds, saved->mVictoryUnitIds) << index;
            EXPECT_EQ(player->mCivId, civs[static_cast<size_t>(index)]) << index;
            EXPECT_TRUE(player->mCivAssigned);
            EXPECT_EQ(player->mGraveyard == nullptr, version == 0) << index;
        }
        const int32_t turnCount = game->mTurnCount;
        std::vector<uint8_t> blob = game->saveToBuffer();
        game->release();
        // Both players play a turn on, and the game loads after each.
        SelfPlayOptions options;
        options.mSeed = 9;
        options.mCheckInvariants = true;
        SelfPlay play(options);
        SelfPlayResult result;
        for (int32_t turn = 0; turn < 2 && !blob.empty(); ++turn) {
            SelfPlayTurn played;
            blob = play.playTurn(blob, (mMover + turn) % 2, turnCount + turn, played, result);
        }
        EXPECT_FALSE(blob.empty());
        EXPECT_EQ(result.mProblems, std::vector<std::string>{});
    }
    current->release();
}

// A game written at Game version 7 ends with a list of numbers that nothing
// reads, held to what a list of the board's squares can be (two numbers a
// square): a list of every square loads, one entry more or 100,000 entries
// are refused.
TEST_F(EditedBlobTest, TheListOfAVersion7GameIsHeldToTheBoardsSquares) {
    Game* game = open(mBlob, mMover);
    ASSERT_NE(game, nullptr);
    const std::vector<uint8_t> archive = archiveOf(*game, {{cArchiveGame, 7}});
    const auto squares = static_cast<size_t>(game->mGameBoard->getSlotCount());
    game->release();
    // The list, empty, is the archive's last field: its count of 8 bytes.
    ASSERT_GE(archive.size(), 8u);
    ASSERT_EQ(std::vector<uint8_t>(archive.end() - 8, archive.end()), std::vector<uint8_t>(8, 0));
    struct Case {
        size_t entries;
        bool loads;
    };
    for (const Case& c : {Case{0, true}, Case{2 * squares, true}, Case{2 * squares + 1, false},
                          Case{100000, false}}) {
        std::vector<uint8_t> bytes(archive.begin(), archive.end() - 8);
        const uint64_t count = c.entries;
        const auto* countBytes = reinterpret_cast<const uint8_t*>(&count);
        bytes.insert(bytes.end(), countBytes, countBytes + sizeof(count));
        bytes.resize(bytes.size() + 4 * c.entries, 0);
        Game* loaded = open(bytes, mMover);
        EXPECT_EQ(loaded != nullptr, c.loads) << c.entries << " entries";
        if (loaded != nullptr)
            loaded->release();
    }
}

// Without victory pools the victory units decide nothing, but set-up lists
// them all the same: a player lists the crystals the board placed for it,
// each once, and no more.
TEST_F(EditedBlobTest, WithoutVictoryPoolsVictoryUnitsAreNoMoreThanTheBoardPlaced) {
    struct Case {
        const char* name;
        std::function<void(std::vector<int32_t>&)> edit;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"as set-up listed them", [](std::vector<int32_t>&) {}, true},
        {"none", [](std::vector<int32_t>& ids) { ids.clear(); }, true},
        {"a crystal listed twice", [](std::vector<int32_t>& ids) { ids.push_back(ids.front()); },
         false},
        {"a crystal listed 100,000 times",
         [](std::vector<int32_t>& ids) { ids.assign(100000, ids.front()); }, false},
    };
    SettingsManager& settings = SettingsManager::instance();
    const bool pools = settings.mUseVictoryHealthPool;
    settings.mUseVictoryHealthPool = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> blob =
            edited([&](Game& g) { c.edit(g.mPlayers[1 - mMover]->mVictoryUnitIds); });
        Game* game = open(blob, mMover);
        EXPECT_EQ(game != nullptr, c.loads);
        if (game != nullptr)
            game->release();
    }
    settings.mUseVictoryHealthPool = pools;
}

// A turn adds no more entities than one turn makes: the turn check, which
// holds the state the mover received, refuses the state it sent with 10,000
// extra entities (copies of a unit, killed, in no slot) as a state that does
// not load, at their count, and passes the turn as it was played.
TEST_F(EditedBlobTest, TheTurnCheckRefusesThousandsOfExtraEntitiesAtTheirCount) {
    std::vector<std::pair<std::vector<uint8_t>, int32_t>> states;
    SelfPlayOptions options;
    options.mSeed = 3;
    options.mCivs = {SettingsManager::instance().mCivs[0]->mId,
                     SettingsManager::instance().mCivs[1]->mId};
    options.mMaxTurns = 14;
    SelfPlay play(options);
    play.mCheckSavedTurn = [&](const std::vector<uint8_t>& blob, int64_t, int32_t opener) {
        states.emplace_back(blob, opener);
        return std::string();
    };
    play.run();
    ASSERT_GE(states.size(), 12u);
    const auto& [received, mover] = states[10];
    const std::vector<uint8_t>& sent = states[11].first;
    ASSERT_EQ(TurnReplayCheck::checkTurn(received, sent, mover, -1), "");

    Game* game = open(sent, 1 - mover);
    ASSERT_NE(game, nullptr);
    const Entity* unit = standingUnit(*game, mover);
    ASSERT_NE(unit, nullptr);
    const int32_t unitProto = unit->mProtoId;
    for (int32_t i = 0; i < 10000; ++i) {
        Entity* copy = game->getEntity(game->createEntity(unitProto, mover));
        copy->mState = cStateDead;
        copy->mHealth = 0;
    }
    const std::vector<uint8_t> forged = game->saveToBuffer();
    game->release();
    EXPECT_EQ(TurnReplayCheck::checkTurn(received, forged, mover, -1), "the state does not load");
}
