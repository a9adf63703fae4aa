/*
 * Tests Game set-up and its queries on the game built by GameSetupTest's newGame, whose argument
 * is the set-up seed. Most tests change the SettingsManager singleton (civs, split chests,
 * colours, puzzle categories, score to win) before or after building a game, and query records
 * through a FakeGamesList. Init is checked for players, grids and the shared or per-player chests,
 * and getGrid, getEntity and getPlayer for how they resolve indexes. The file also checks how
 * reset, linking and unlinking keep or clear state, and that set-up comes out the same for the
 * same pair of seeds.
 */
#include "GameSetupTestSupport.h"

#include "rules/grid/GameBoard.h"
#include "rules/grid/Graveyard.h"

#include "content/settings/PuzzleCategory.h"

#include "platform/engine/CCTouchDispatcher.h"

namespace {

class GameTest : public GameSetupTest {};

} // namespace

TEST_F(GameTest, InitBuildsPlayersGridsAndTheSharedChestFromCivZero) {
    Game* game = newGame(2); // board 0: a crystal in each victory pool
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->mPlayers.size(), 2u);
    for (int32_t index = 0; index < 2; ++index) {
        const Player* player = game->getPlayer(index);
        EXPECT_EQ(player->mIndex, index);
        EXPECT_EQ(player->mCivId, 0);
        EXPECT_EQ(player->mScore, 0);
        EXPECT_FALSE(player->mCivAssigned);
        // Racks start empty, and with split chests off no player gets a chest of its own.
        EXPECT_EQ(player->mTileRack->getEntityCount(), 0) << "racks fill later";
        EXPECT_EQ(player->mTileChest, nullptr);
    }
    EXPECT_EQ(game->mCurrentPlayer, -1) << "the caller picks the current player";
    EXPECT_EQ(game->mTurnCount, 1);
    ASSERT_NE(game->mTileChest, nullptr);
    // An owner of -1 marks the chest as shared rather than belonging to a player.
    EXPECT_EQ(game->mTileChest->getOwner(), -1);
    // Civ 0 (blue) fills the shared chest, in order: its allocation is not shuffled.
    EXPECT_EQ(protosIn(*game->mTileChest),
              (std::vector<int32_t>{cArcher, cSword, cKnight, cKnight}));
    ASSERT_NE(game->mGameBoard, nullptr);
    // getName returns the name with its quote marks included.
    EXPECT_EQ(game->mGameBoard->getName(), "\"Game board\"");
    EXPECT_EQ(game->mGameBoard->getWidth(), 5);
    EXPECT_EQ(game->mGameBoard->getHeight(), 3);
    EXPECT_EQ(game->mGameBoard->getProtoIndex(), 0);
    // The board's set-up follows the chest: ids 4 and 5.
    EXPECT_EQ(game->getPlayer(0)->mVictoryUnitIds, (std::vector<int32_t>{4}));
    EXPECT_EQ(game->getPlayer(1)->mVictoryUnitIds, (std::vector<int32_t>{5}));
    // Player 1's victory unit comes from board 0's set-up at 200 of 400 health, so health and
    // maximum are read separately.
    EXPECT_EQ(game->getPlayer(1)->getVictoryHealth(), 200);
    EXPECT_EQ(game->getPlayer(1)->getVictoryMaxHealth(), 400);
}

TEST_F(GameTest, FirstActionPointsComeFromSettingsPreferenceOrPuzzle) {
    auto category = std::make_unique<PuzzleCategory>();
    category->mPuzzles.push_back(std::make_unique<ProtoPuzzle>("first"));
    category->mPuzzles.back()->mBoard = std::make_unique<ProtoGameBoard>();
    SettingsManager::instance().mPuzzleCategories.push_back(std::move(category));
    // Each case sets the stored preference and the puzzle pair, then reads player 0's starting
    // action points; player 1 starts at 0 in every case. With no preference and no puzzle the
    // value is 6. A stored "0" gives 0, so zero counts as a stored value and not as a missing one.
    // A puzzle gives 5 even over a stored 3. Category 2 with index -1 also gives 5, so either
    // index being set is enough.
    const struct {
        const char* what;
        const char* preference; // null: not stored
        int32_t puzzleCategory;
        int32_t puzzleIndex;
        int32_t expected;
    } cases[] = {
        {"an online game", nullptr, -1, -1, 6},     {"the stored preference", "3", -1, -1, 3},
        {"a stored zero", "0", -1, -1, 0},          {"a puzzle", "3", 0, 0, 5},
        {"either puzzle index", nullptr, 2, -1, 5},
    };
    for (const auto& c : cases) {
        // Cleared per case so one case's stored preference cannot reach the next.
        builtInPreferenceStore().clear();
        if (c.preference != nullptr)
            builtInPreferenceStore().setValue("Vellix_FirstTurnAP", c.preference);
        auto* game = new Game();
        mNewGames.push_back(game);
        game->mPuzzleCategory = c.puzzleCategory;
        game->mPuzzleIndex = c.puzzleIndex;
        game->mFlags |= cGameLocal;
        ASSERT_TRUE(game->init(1)) << c.what;
        EXPECT_EQ(game->getPlayer(0)->mActionPoints, c.expected) << c.what;
        EXPECT_EQ(game->getPlayer(1)->mActionPoints, 0) << c.what;
    }
}

TEST_F(GameTest, InitFailsWithoutACivOfIdZero) {
    // With the civ of id 0 gone, init fails and newGame returns null instead of a half-built game.
    SettingsManager::instance().mCivs.erase(SettingsManager::instance().mCivs.begin());
    EXPECT_EQ(newGame(1), nullptr);
}

TEST_F(GameTest, SplitChestsComeFromEachPlayersCiv) {
    SettingsManager::instance().mSplitTileChest = true;
    Game* game = newGame(1);
    ASSERT_NE(game, nullptr);
    // With split chests there is no shared chest, and a player has no chest until createTileChest
    // is called for it.
    EXPECT_EQ(game->mTileChest, nullptr);
    EXPECT_EQ(game->getGrid(cGridTileChest, 0), nullptr) << "no chest until the caller makes it";
    Player* first = game->getPlayer(0);
    Player* second = game->getPlayer(1);
    // Player 1 takes civ 1 before its chest is made, so that chest is filled from civ 1's
    // allocation.
    ASSERT_TRUE(second->setCiv(1, false));
    ASSERT_TRUE(first->createTileChest());
    ASSERT_TRUE(second->createTileChest());
    EXPECT_EQ(game->getGrid(cGridTileChest, 0), first->mTileChest);
    EXPECT_EQ(game->getGrid(cGridTileChest, 1), second->mTileChest);
    EXPECT_EQ(protosIn(*second->mTileChest),
              (std::vector<int32_t>{cArcher, cArcher, cCouncilKnight}));
    // A second createTileChest keeps the existing chest instead of replacing it.
    TileChest* kept = first->mTileChest;
    first->createTileChest();
    EXPECT_EQ(first->mTileChest, kept);
}

TEST_F(GameTest, GridsAreFoundByTypeAndPlayer) {
    Game* game = newGame(2);
    ASSERT_NE(game, nullptr);
    game->mCurrentPlayer = 1;
    Player* first = game->getPlayer(0);
    Player* second = game->getPlayer(1);
    first->createTileChest(); // only consulted with split chests
    // With the shared chest, every player index gets that chest, even 7. For racks and graveyards,
    // -1 means the current player, set to 1 above, and graveyards treat -2 the same way. Rack
    // index 2 lies past the two players and gives null. The board ignores the index. Types 4 and
    // -1 are not grid types and give null.
    const struct {
        int32_t type;
        int32_t player;
        const EntityGrid* expected;
    } cases[] = {
        {cGridTileChest, 0, game->mTileChest},
        {cGridTileChest, 1, game->mTileChest},
        {cGridTileChest, 7, game->mTileChest},
        {cGridTileRack, 0, first->mTileRack},
        {cGridTileRack, -1, second->mTileRack},
        {cGridTileRack, 2, nullptr},
        {cGridGameBoard, 5, game->mGameBoard},
        {cGridGameBoard, -1, game->mGameBoard},
        {cGridGraveyard, 0, first->mGraveyard},
        {cGridGraveyard, -1, second->mGraveyard},
        {cGridGraveyard, -2, second->mGraveyard},
        {4, 0, nullptr},
        {-1, 0, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game->getGrid(c.type, c.player), c.expected) << c.type << " " << c.player;
    // Once split chests are on, the chest lookup returns the player's own chest, and a negative or
    // out-of-range index gives null instead of falling back to the current player.
    SettingsManager::instance().mSplitTileChest = true;
    EXPECT_EQ(game->getGrid(cGridTileChest, 0), first->mTileChest);
    EXPECT_EQ(game->getGrid(cGridTileChest, -1), nullptr);
    EXPECT_EQ(game->getGrid(cGridTileChest, 9), nullptr);
}

TEST_F(GameTest, EntityIdsFollowCallOrderAndARefusedEntityTakesNone) {
    // Ids follow creation order and only successful creations use one: refused protos 99 and -1
    // leave the next id at 2.
    EXPECT_EQ(create(cKnight), 0);
    EXPECT_EQ(create(cArcher), 1);
    EXPECT_EQ(create(99), -1);
    EXPECT_EQ(create(-1), -1);
    EXPECT_EQ(create(cSword), 2);
    EXPECT_EQ(mGame->mEntities.size(), 3u);
    EXPECT_EQ(mGame->getEntity(2)->mId, 2);
    // getEntity and getPlayer give null for any index outside their lists, negatives included.
    EXPECT_EQ(mGame->getEntity(3), nullptr);
    EXPECT_EQ(mGame->getEntity(-1), nullptr);
    EXPECT_EQ(mGame->getPlayer(-1), nullptr);
    EXPECT_EQ(mGame->getPlayer(2), nullptr);
}

TEST_F(GameTest, LocalTurnFollowsTheLocalFlagOrTheRecord) {
    FakeGamesList games;
    GameRecord& record = games.addRecord(40, 0, 0);
    record.mCurrentTurnPlayer = "alice";
    // The local flag alone makes it a local turn. Otherwise the record for mGameID must exist,
    // must have an entry at mCurrentPlayer, and must name the matching turn player. The "ALICE"
    // row passes, so that name comparison ignores case.
    const struct {
        const char* what;
        bool local;
        int64_t gameId;
        int32_t currentPlayer;
        const char* turnPlayer;
        bool expected;
    } cases[] = {
        {"a local game without a record", true, -1, 0, "alice", true},
        {"the record names the local player", false, 40, 0, "ALICE", true},
        {"the record names the other player", false, 40, 0, "bob", false},
        {"no record entry for the current player", false, 40, 5, "alice", false},
        {"no record", false, 41, 0, "alice", false},
    };
    for (const auto& c : cases) {
        mGame->mFlags = c.local ? cGameLocal : 0;
        mGame->mGameID = c.gameId;
        mGame->mCurrentPlayer = c.currentPlayer;
        record.mCurrentTurnPlayer = c.turnPlayer;
        EXPECT_EQ(mGame->isLocalTurn(), c.expected) << c.what;
    }
}

TEST_F(GameTest, RecordQueriesReadTheCurrentPlayersEntryAndColours) {
    FakeGamesList games;
    SettingsManager& settings = SettingsManager::instance();
    // Two home and two away colours are added, so index 1 is valid and anything past it is not.
    for (auto* list : {&settings.mHomeColors, &settings.mAwayColors})
        for (int i = 0; i < 2; ++i)
            list->push_back(std::make_unique<PlayerColor>());
    // With no record for the game, the first home colour is used.
    EXPECT_EQ(mGame->getHomeColor(), settings.mHomeColors[0].get()) << "no record: the first";
    // This record makes the home colour entry 1 and the away colour an index past the two-entry
    // list.
    GameRecord& record = games.addRecord(40, 1, 5);
    record.mCreationPlayer = "alice";
    mGame->mGameID = 40;
    EXPECT_EQ(mGame->getHomeColor(), settings.mHomeColors[1].get());
    EXPECT_EQ(mGame->getAwayColor(), nullptr) << "an index outside the list";
    EXPECT_EQ(mGame->getCurrentPlayerRecord(), record.getPlayer(0));
    // Won and declined both make player 0 a winner, while the same declined gives false for player
    // 1. Player 3 has no entry and gets false. Entries are changed in place, so each case sees the
    // earlier cases' substatus on the other entry.
    const struct {
        int32_t player;
        int32_t substatus;
        bool winner;
    } cases[] = {
        {0, cSubstatusWon, true},   {0, cSubstatusDeclined, true}, {1, cSubstatusDeclined, false},
        {0, cSubstatusLost, false}, {3, cSubstatusWon, false},
    };
    for (const auto& c : cases) {
        mGame->mCurrentPlayer = c.player;
        // Only existing entries are set; player 3 has none, so its case exercises the no-entry
        // path.
        if (PlayerRecord* entry = record.getPlayer(c.player))
            entry->mSubstatus = c.substatus;
        EXPECT_EQ(mGame->isCurrentPlayerWinner(), c.winner) << c.player << " " << c.substatus;
    }
}

TEST_F(GameTest, ResetEmptiesTheGameAndKeepsTheEndShownAndLocalBits) {
    Game* game = newGame(4);
    ASSERT_NE(game, nullptr);
    game->mGameID = 12;
    game->mTurnCount = 7;
    game->mFlownRackTileIds = {1, 2};
    game->mNewRackTileIds = {3};
    game->mTaunts.push_back(std::make_unique<TauntInfo>());
    game->mKnockOutFades.push_back(std::make_unique<KnockOutFadeInfo>());
    game->mScoreFlyouts.push_back(std::make_unique<ScoreFlyoutInfo>());
    // 0x1f turns on the five lowest bits; after reset only cGameEndShown and cGameLocal remain.
    game->mFlags = 0x1f;
    game->reset();
    EXPECT_EQ(game->mGameID, -1);
    EXPECT_TRUE(game->mPlayers.empty());
    EXPECT_TRUE(game->mEntities.empty());
    EXPECT_EQ(game->mTileChest, nullptr);
    EXPECT_EQ(game->mGameBoard, nullptr);
    EXPECT_TRUE(game->mTaunts.empty());
    EXPECT_TRUE(game->mKnockOutFades.empty());
    EXPECT_TRUE(game->mScoreFlyouts.empty());
    EXPECT_TRUE(game->mNewRackTileIds.empty());
    EXPECT_EQ(game->mFlownRackTileIds, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(game->mTurnCount, 7);
    EXPECT_EQ(game->mFlags, cGameEndShown | cGameLocal);
}

TEST_F(GameTest, LinkingBuildsEveryViewAndWithSplitChestsThePlayersOwn) {
    FakeSceneServices services;
    SettingsManager::instance().mSplitTileChest = true;
    Game* game = newGame(5);
    ASSERT_NE(game, nullptr);
    game->mCurrentPlayer = 0;
    // Every player makes its own chest, but only the current player 0's chest should get a view.
    for (Player* player : game->mPlayers)
        player->createTileChest();
    // Passing true registers the game with the touch dispatcher, and unlink(true) removes it
    // again.
    EXPECT_TRUE(game->linkAt(CCPoint(0, 0), true));
    EXPECT_TRUE(game->hasLink());
    EXPECT_TRUE(game->getPlayer(0)->mTileChest->hasLink());
    EXPECT_FALSE(game->getPlayer(1)->mTileChest->hasLink());
    EXPECT_TRUE(game->mGameBoard->hasLink());
    // Linking at the origin puts the board's view at x 6.
    EXPECT_EQ(game->mGameBoard->getViewPosition().x, 6.0f);
    auto* dispatcher = cocos2d::CCTouchDispatcher::sharedDispatcher();
    EXPECT_TRUE(dispatcher->isRegistered(game));
    game->unlink(true);
    EXPECT_FALSE(dispatcher->isRegistered(game));
    EXPECT_FALSE(game->hasLink());
    EXPECT_FALSE(game->getPlayer(0)->mTileChest->hasLink());
    EXPECT_FALSE(game->mGameBoard->hasLink());
    EXPECT_FALSE(game->getPlayer(0)->mTileRack->hasLink());
}

TEST_F(GameTest, LinkingWithoutTouchesShowsFlyoutsAndTheLastTurnNotice) {
    FakeSceneServices services;
    FakeGamesList games;
    games.addRecord(40, 0, 0);
    Game* game = newGame(6);
    ASSERT_NE(game, nullptr);
    game->mGameID = 40;
    game->mCurrentPlayer = 1;
    // The score to win appears in the last-turn notice text below.
    SettingsManager::instance().mScoreToWin = 300;
    // Player 1 is current and on its last turn, which is what produces the notice.
    game->getPlayer(1)->mLastTurn = true;
    const int32_t knight = game->createEntity(cKnight, 1);
    const int32_t hidden = game->createEntity(cArcher, 1);
    // Only the knight is put on the board and so gets a view; the archer stays without one.
    game->mGameBoard->addEntity(knight);
    game->mScoreFlyouts.push_back(
        std::make_unique<ScoreFlyoutInfo>(ScoreFlyoutInfo{10, knight, 1.3f}));
    game->mScoreFlyouts.push_back(
        std::make_unique<ScoreFlyoutInfo>(ScoreFlyoutInfo{20, hidden, 1.15f}));
    RecordingScene scene;
    EXPECT_TRUE(game->linkAt(CCPoint(0, 0), false));
    EXPECT_FALSE(cocos2d::CCTouchDispatcher::sharedDispatcher()->isRegistered(game));
    ASSERT_EQ(scene.mFlyouts.size(), 1u);
    EXPECT_EQ(scene.mFlyouts[0].points, 10);
    // The flyout is placed 50 units below its unit's view and starts with no delay.
    EXPECT_EQ(scene.mFlyouts[0].at.y, game->getEntity(knight)->getViewPosition().y - 50.0f);
    EXPECT_EQ(scene.mFlyouts[0].delay, 0.0f);
    EXPECT_TRUE(scene.mFlyouts[0].counts);
    EXPECT_EQ(scene.mFlyouts[0].scale, 1.3f) << "the award's own scale rides along";
    ASSERT_EQ(game->mScoreFlyouts.size(), 1u) << "the unit without a view keeps its award";
    EXPECT_EQ(game->mScoreFlyouts[0]->mEntityId, hidden);
    EXPECT_EQ(scene.mHealthTexts, (std::vector<std::pair<int32_t, float>>{{1, -1.0f}}));
    // The name in the notice comes from the record added for game 40.
    EXPECT_EQ(scene.mNotices,
              (std::vector<std::string>{"alice\nreached 300 points!\nYou get one last turn!"}));
    game->unlink(false);
}

TEST_F(GameTest, SetUpIsDeterministicForASeedAndACosmeticSeed) {
    // Golden values of this fixture: the board index and the chest in slot
    // order, for a shuffled allocation with a random entry.
    SettingsManager& settings = SettingsManager::instance();
    settings.mCivs.clear();
    // A single civ of five tiles: two knights, two swords, and one pick between archer and council
    // knight.
    addCiv(0, "mixed", R"(<tileAllocation><tile name="knight">2</tile>
        <tile name="sword">2</tile><random choose="1"><tile name="archer">1</tile>
        <tile name="councilKnight">1</tile></random></tileAllocation>)");
    // Seeds 1/1 and 1/2 differ only in the fourth slot, archer against council knight, so the
    // cosmetic seed decides the random pick. The game seed decides the board and the order, as
    // seed 2 shows.
    const struct {
        int32_t seed;
        uint32_t cosmeticSeed;
        int32_t board;
        std::vector<int32_t> chest;
    } cases[] = {
        {1, 1, 1, {cSword, cSword, cKnight, cArcher, cKnight}},
        {1, 2, 1, {cSword, cSword, cKnight, cCouncilKnight, cKnight}},
        {2, 1, 1, {cSword, cKnight, cSword, cKnight, cArcher}},
        {77, 5, 0, {cSword, cKnight, cSword, cArcher, cKnight}},
    };
    for (const auto& c : cases) {
        // Two rounds with the same seeds must give the same board and chest, so nothing carries
        // over from one game to the next.
        for (int round = 0; round < 2; ++round) {
            // gRng is reseeded before each game because it holds the cosmetic seed.
            gRng.seed(c.cosmeticSeed);
            Game* game = newGame(c.seed);
            ASSERT_NE(game, nullptr);
            EXPECT_EQ(game->mGameBoard->getProtoIndex(), c.board)
                << c.seed << "/" << c.cosmeticSeed;
            EXPECT_EQ(protosIn(*game->mTileChest), c.chest) << c.seed << "/" << c.cosmeticSeed;
        }
    }
}
