// A new game's first state, and an invitation's acceptance, count only if
// set-up makes them from the state's own generator: tarnwick-server, started
// as tools/play.sh starts it (the bot "Bot", the content's root, the demo
// seed) on a scratch database, refuses each forged kind, and a new game with
// another seat's first state than the creator's of its civ, with nothing
// stored, and takes the states the client makes.

#include "../../rules/ForgedTurnSupport.h"
#include "ServerBotTestSupport.h"
#include "ServerProcessSupport.h"
#include "ServerTestSupport.h"

#include "rules/entity/Entity.h"
#include "rules/grid/TileRack.h"

#include "content/protos/ProtoEntity.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// The first unit tile in grid; null when none.
Entity* firstUnitIn(Game& game, const EntityGrid* grid) {
    for (int32_t i = 0; grid != nullptr && i < grid->getSlotCount(); ++i) {
        Entity* entity = game.getEntity(grid->getEntityIdAtIndex(i));
        if (entity != nullptr && entity->getProto() != nullptr &&
            entity->getProto()->mType == cEntityUnit)
            return entity;
    }
    return nullptr;
}

// The top tiles of the shared chest (the next drawn), as many as seat 0's
// rack holds.
std::vector<Entity*> chestTop(Game& game) {
    std::vector<Entity*> tiles;
    const EntityGrid& rack = *game.getPlayer(0)->mTileRack;
    const EntityGrid& chest = *game.mTileChest;
    for (int32_t i = chest.getSlotCount() - 1;
         i >= 0 && static_cast<int32_t>(tiles.size()) < rack.getEntityCount(); --i)
        if (Entity* entity = game.getEntity(chest.getEntityIdAtIndex(i)))
            tiles.push_back(entity);
    return tiles;
}

std::vector<Entity*> rackTiles(Game& game, int32_t seat) {
    std::vector<Entity*> tiles;
    const EntityGrid& rack = *game.getPlayer(seat)->mTileRack;
    for (int32_t i = 0; i < rack.getSlotCount(); ++i)
        if (Entity* entity = game.getEntity(rack.getEntityIdAtIndex(i)))
            tiles.push_back(entity);
    return tiles;
}

// Every kind of forged first state: the creator's (seat 0) pieces made
// stronger, the other side's crystal knocked out, the creator's rack dealt
// from further down the chest, another generator; and the kinds of forged
// turn a first state can hold (a state that holds play, counts, the
// allocation, the board).
const std::vector<ForgeryEdit>& firstStateEdits() {
    static const std::vector<ForgeryEdit> edits = [] {
        std::vector<ForgeryEdit> kinds = {
            {"the creator's crystal with 10 shields",
             [](Game& game) { boardUnitsOf(game, 0, true).front()->mShields = 10; }},
            {"a rack unit with 5 shields",
             [](Game& game) { firstUnitIn(game, game.getPlayer(0)->mTileRack)->mShields = 5; }},
            {"a rack unit at upgrade level 3",
             [](Game& game) {
                 firstUnitIn(game, game.getPlayer(0)->mTileRack)->mPuppetUpgradeLevel = 3;
             }},
            {"a chest unit with 5 shields",
             [](Game& game) { firstUnitIn(game, game.mTileChest)->mShields = 5; }},
            {"the other side's crystal knocked out for a turn",
             [](Game& game) {
                 Entity* crystal = boardUnitsOf(game, 1, true).front();
                 crystal->mState = cStateKnockedOut;
                 crystal->mKnockedOutTurns = 1;
             }},
            {"the creator's rack tiles swapped with the chest's next ones in place",
             [](Game& game) {
                 const std::vector<Entity*> rack = rackTiles(game, 0);
                 const std::vector<Entity*> chest = chestTop(game);
                 for (size_t i = 0; i < rack.size() && i < chest.size(); ++i)
                     std::swap(rack[i]->mProtoId, chest[i]->mProtoId);
             }},
            {"the creator's rack tiles moved into the chest for its next ones",
             [](Game& game) {
                 EntityGrid& rackGrid = *game.getPlayer(0)->mTileRack;
                 const std::vector<Entity*> rack = rackTiles(game, 0);
                 const std::vector<Entity*> chest = chestTop(game);
                 for (size_t i = 0; i < rack.size() && i < chest.size(); ++i) {
                     const GridSlot slot = rack[i]->mSlot;
                     rackGrid.removeEntity(rack[i]->mId);
                     game.mTileChest->removeEntity(chest[i]->mId);
                     rack[i]->mOwner = -1;
                     game.mTileChest->addEntity(rack[i]->mId);
                     chest[i]->mOwner = 0;
                     rackGrid.addEntityAt(chest[i]->mId, slot);
                 }
             }},
            {"a reseeded generator", [](Game& game) { game.mRng.seed(977); }},
        };
        const std::string ofTurns[] = {
            "a forged win: the other side's crystals knocked out, the game over",
            "a tile beyond the allocation in the chest",
            "10,000 extra entities",
            "the crystals swapped",
            "the turn count 1000 on",
            "the score at 10,000,000",
            "the generator drawn on"};
        for (ForgeryEdit& edit : forgeryEdits(0))
            if (std::find(std::begin(ofTurns), std::end(ofTurns), edit.name) != std::end(ofTurns))
                kinds.push_back(std::move(edit));
        return kinds;
    }();
    return edits;
}

// state opened by no player (no turn-start score), edited and saved again;
// empty when it does not load.
std::vector<uint8_t> editedFirstState(const std::vector<uint8_t>& state,
                                      const std::function<void(Game&)>& edit) {
    const StandInGamesList games;
    Game* game = new Game();
    std::vector<uint8_t> blob;
    if (game->loadFromBuffer(state.data(), static_cast<int32_t>(state.size()),
                             StandInGamesList::cGameId, false)) {
        edit(*game);
        blob = game->saveToBuffer();
    }
    game->release();
    return blob;
}

class ServerFirstStateTest : public ServerFolderTest {
protected:
    void SetUp() override {
        ServerFolderTest::SetUp();
        ASSERT_TRUE(loadSampleContent());
        // tools/play.sh's options, on a scratch database.
        mServer.emplace(std::vector<std::string>{
            "--host", "127.0.0.1", "--port", "0", "--db", (mFolder / "server.sqlite3").string(),
            "--seed", std::string(TARNWICK_SOURCE_DIR) + "/tools/server/demo-seed.xml", "--bot",
            "Bot", "--root", TARNWICK_SOURCE_DIR});
        const int port = mServer->readPort();
        ASSERT_GT(port, 0);
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
        mDemo.emplace(url);
        mAnn.emplace(url);
        ASSERT_TRUE(mDemo->login("demo", "demo"));
        ASSERT_TRUE(mAnn->login("ann", "wren-lantern"));
    }

    std::optional<ServerProcess> mServer;
    std::optional<ServiceClient> mDemo;
    std::optional<ServiceClient> mAnn;
};

} // namespace

TEST_F(ServerFirstStateTest, EachForgedFirstStateIsRefusedWithNothingStored) {
    // Ann's new game against demo, and demo's answer to the invitation of
    // hers that the seed holds (game 2), as their clients make them.
    const std::vector<uint8_t> created = firstState(21, {{0, "humans"}});
    const std::unique_ptr<GameRecord> invitation =
        mDemo->post("Game/getGameState", {}, {}, {{"gameid", "2"}}).game("demo");
    ASSERT_NE(invitation, nullptr);
    const std::vector<uint8_t> accepted = acceptance(stateOf(*invitation), 1, "orcs");
    ASSERT_FALSE(created.empty());
    ASSERT_FALSE(accepted.empty());
    // An edit that changes nothing keeps the state as it was: each row's
    // state differs from the honest one by its edit alone.
    ASSERT_EQ(editedFirstState(created, [](Game&) {}), created);
    ASSERT_EQ(editedFirstState(accepted, [](Game&) {}), accepted);

    const std::string annsGames = mAnn->post("Game/getGameList", {}).mBody;
    const std::string demosGames = mDemo->post("Game/getGameList", {}).mBody;
    const std::string invitationState =
        mDemo->post("Game/getGameState", {}, {}, {{"gameid", "2"}}).mBody;
    ASSERT_EQ(firstStateEdits().size(), 15u);
    for (const ForgeryEdit& row : firstStateEdits()) {
        const std::vector<uint8_t> forgedCreation = editedFirstState(created, row.edit);
        const std::vector<uint8_t> forgedAcceptance = editedFirstState(accepted, row.edit);
        ASSERT_FALSE(forgedCreation.empty()) << row.name;
        ASSERT_NE(forgedCreation, created) << row.name;
        ASSERT_NE(forgedAcceptance, accepted) << row.name;
        EXPECT_EQ(mDemo
                      ->post("Game/createGame", createGameFields("Ann", "humans"),
                             {{"state", base64(forgedCreation)}})
                      .mText,
                  "InvalidState")
            << row.name;
        EXPECT_EQ(mDemo
                      ->post("Game/matchAccepted", {{"civName", "orcs"}, {"gameid", "2"}},
                             {{"state", base64(forgedAcceptance)}})
                      .mText,
                  "InvalidState")
            << row.name;
    }
    // A new game holds the creator's first state, of the civ it names, and
    // the invited player's is still to come.
    const struct {
        const char* name;
        std::vector<uint8_t> state;
    } otherSeats[] = {
        {"another civ than the one named", firstState(22, {{0, "orcs"}})},
        {"the invited player's first state set up too",
         firstState(22, {{0, "humans"}, {1, "orcs"}})},
        {"the invited player's first state alone", firstState(22, {{1, "humans"}})},
    };
    for (const auto& row : otherSeats) {
        ASSERT_FALSE(row.state.empty()) << row.name;
        EXPECT_EQ(mDemo
                      ->post("Game/createGame", createGameFields("Ann", "humans"),
                             {{"state", base64(row.state)}})
                      .mText,
                  "InvalidState")
            << row.name;
    }
    // Nothing stored: no new game, the invitation as it stood.
    EXPECT_EQ(mAnn->post("Game/getGameList", {}).mBody, annsGames);
    EXPECT_EQ(mDemo->post("Game/getGameList", {}).mBody, demosGames);
    EXPECT_EQ(mDemo->post("Game/getGameState", {}, {}, {{"gameid", "2"}}).mBody, invitationState);

    // The states the clients make are taken.
    EXPECT_EQ(mDemo
                  ->post("Game/createGame", createGameFields("Ann", "humans"),
                         {{"state", base64(created)}})
                  .mRoot,
              "Game");
    EXPECT_EQ(mDemo
                  ->post("Game/matchAccepted", {{"civName", "orcs"}, {"gameid", "2"}},
                         {{"state", base64(accepted)}})
                  .mRoot,
              "Success");
}
