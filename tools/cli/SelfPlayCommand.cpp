// tarnwick-cli selfplay [SEED [GAMES]] [CIV1 CIV2] [--max-turns N] [--check]
// [--replay] [--like-players] [--check-turns] [--quiet]: plays whole games
// headless by random legal drops and prints each turn and the result (with
// several games, the totals). With --like-players turns are made as players
// make them, with undos, resets and rack tiles placed; with --check-turns
// every finished turn is played again from the state its mover received, as
// the server and the receiving client check it, and must be accepted. With
// --replay every saved turn is also opened as the opponent opens it and
// replayed headless, to its end and skipped at a random tick, and must save
// back to the same bytes. Without CIV1 CIV2, game n seats the content's
// civs n and n + 1 (in the order of civs.xml, wrapping), so that several
// games play every civ from both seats.
#include "tools/cli/CliCommand.h"

#include "content/settings/SettingsManager.h"
#include "rules/core/RNG.h"
#include "rules/game/GameBounds.h"
#include "rules/game/SelfPlay.h"
#include "scene/sound/SoundPlayback.h"
#include "tools/scenefakes/HeadlessReplay.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// Reason 1 prints as victory health, and any other value as attrition; the summary counts winners
// under reasons 1 and 2.
const char* reasonText(int32_t reason) {
    return reason == 1 ? "victory health" : "attrition";
}

void printTurn(const SelfPlayTurn& turn) {
    std::printf("turn %d, player %d:", turn.mTurn, turn.mPlayer);
    int32_t total = 0;
    // The count of each action type is summed to detect a turn with no drop, and only nonzero
    // counts are printed. The names are string_views, so they are printed with an explicit length
    // rather than as C strings.
    for (int32_t type = 0; type < cActionTypeCount; ++type) {
        const int32_t count = turn.mActions[static_cast<size_t>(type)];
        total += count;
        if (count > 0)
            std::printf(" %.*s %d", static_cast<int>(cActionTypeNames[type].size()),
                        cActionTypeNames[type].data(), count);
    }
    if (total == 0)
        std::printf(" no drop");
    if (turn.mTeleports > 0)
        std::printf(", %d teleports", turn.mTeleports);
    if (turn.mTrains > 0)
        std::printf(", %d train pushes", turn.mTrains);
    std::printf(", %d action points left; score %d/%d, victory health %d/%d, units %d/%d\n",
                turn.mActionPointsLeft, turn.mScore[0], turn.mScore[1], turn.mVictoryHealth[0],
                turn.mVictoryHealth[1], turn.mUnitsLeft[0], turn.mUnitsLeft[1]);
}

} // namespace

int runSelfPlay(const CliArguments& arguments) {
    SelfPlayOptions options;
    int32_t games = 1;
    bool quiet = false;
    bool replay = false;
    std::vector<int32_t> numbers; // SEED, GAMES
    std::vector<std::string_view> civNames;
    // Flags may come anywhere. When --max-turns is the last argument, it has no value, falls
    // through to the dash branch and gives usage.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        if (arg == "--check") {
            options.mCheckInvariants = true;
        } else if (arg == "--replay") {
            replay = true;
        } else if (arg == "--like-players") {
            options.mLikePlayers = true;
        } else if (arg == "--check-turns") {
            options.mCheckTurns = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--max-turns" && i + 1 < arguments.size()) {
            if (!numberArgument(arguments[++i], options.mMaxTurns))
                return usage();
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (int32_t number = 0;
                   civNames.empty() && numbers.size() < 2 && numberArgument(arg, number)) {
            numbers.push_back(number);
        } else {
            civNames.push_back(arg);
        }
    }
    // Civ names must be absent or exactly two.
    if (!civNames.empty() && civNames.size() != 2)
        return usage();
    if (!numbers.empty())
        options.mSeed = numbers[0];
    if (numbers.size() == 2)
        games = numbers[1];
    // Game n plays seed SEED + n, which must stay a seed.
    if (games < 1 || games - 1 > INT32_MAX - options.mSeed)
        return usage();
    // The game data has to be loaded before the civ list below is read from the settings.
    if (!loadGameData())
        return 1;
    // Headless games play no sound.
    muteAudio();
    // The civ ids are kept in the content's order, skipping null entries; the per-game rotation
    // indexes this list.
    std::vector<int32_t> civIds;
    for (const auto& civ : SettingsManager::instance().mCivs)
        if (civ != nullptr)
            civIds.push_back(civ->mId);
    // Explicit civ names are resolved once into options.mCivs, and an unknown name ends the run
    // with 1.
    for (size_t i = 0; i < 2 && civNames.size() == 2; ++i)
        if (!civArgument(civNames[i], options.mCivs[i]))
            return 1;

    // Kept because options.mSeed is overwritten for each game.
    const int32_t firstSeed = options.mSeed;
    // Indexed by winning player, then by reason; the summary reads reasons 1 and 2.
    int32_t wins[2][3] = {};
    int32_t draws = 0;
    int32_t turnCaps = 0;
    int32_t actionCaps = 0;
    int64_t turns = 0;
    int64_t actions = 0;
    int64_t teleports = 0;
    int64_t trains = 0;
    // Cleared when any game reports a problem; it decides the exit code.
    bool sound = true;
    int64_t replays = 0;
    int32_t longestReplay = 0;
    int64_t undos = 0;
    int64_t resets = 0;
    int64_t placings = 0;
    int64_t checkedTurns = 0;
    // Starting at -1 lets the first game's longest checked turn replace it even when that turn has
    // zero actions.
    int32_t longestActions = -1;
    int64_t largestGrowth = 0;
    double longestCheck = 0.0;
    double longestSave = 0.0;
    // Indexed by civ id, so it is sized to the largest id plus one; ids 0, 2 and 5 give six flags.
    std::vector<bool> civsPlayed(civIds.empty() ? 0 : size_t(*std::max_element(civIds.begin(), civIds.end())) + 1);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t n = 0; n < games; ++n) {
        options.mSeed = firstSeed + n;
        // With three civs, game 0 seats civs 0 and 1, game 1 seats 1 and 2, and game 2 seats 2 and
        // 0.
        if (civNames.empty() && !civIds.empty())
            for (size_t i = 0; i < 2; ++i)
                options.mCivs[i] = civIds[(size_t(n) + i) % civIds.size()];
        SelfPlay game(options);
        // Per-turn lines are printed only for a single game run without --quiet.
        if (!quiet && games == 1)
            game.mOnTurn = printTurn;
        // This RNG is seeded from the game's seed, so the skip ticks chosen for a given seed
        // repeat from run to run.
        RNG skips;
        skips.seed(static_cast<uint32_t>(options.mSeed));
        // The callback returns an empty string when the saved turn is accepted, and the problem
        // text otherwise. It updates the run's counters through reference captures.
        if (replay)
            game.mCheckSavedTurn = [&](const std::vector<uint8_t>& blob, int64_t gameId,
                                       int32_t opener) -> std::string {
                HeadlessReplayOptions opening;
                opening.mOpener = opener;
                opening.mGameId = gameId;
                const HeadlessReplayResult whole = HeadlessReplay::run(blob, opening);
                // A full replay that reports a problem, or does not finish, returns at once
                // without being counted or skipped.
                if (!whole.problem().empty() || !whole.mReplayed)
                    return whole.problem();
                ++replays;
                longestReplay = std::max(longestReplay, whole.mTicks);
                // The bound is the full replay's tick count minus one, clamped to zero for replays
                // of one tick or none.
                opening.mSkipAtTick = static_cast<int32_t>(
                    skips.randInt(static_cast<uint32_t>(std::max(whole.mTicks - 1, 0))));
                // The same blob is replayed again with the skip, and any problem is prefixed with
                // the tick it skipped at.
                const HeadlessReplayResult skipped = HeadlessReplay::run(blob, opening);
                if (!skipped.problem().empty())
                    return "skipped at tick " + std::to_string(opening.mSkipAtTick) + ": " +
                           skipped.problem();
                return {};
            };
        const SelfPlayResult result = game.run();
        // A game that cannot be set up ends the whole run, unlike a game that reports problems,
        // which is only counted.
        if (!result.mSetUp) {
            std::fprintf(stderr, "the game could not be set up\n");
            return 1;
        }
        turns += result.mTurns;
        actions += result.mActions;
        teleports += result.mTeleports;
        trains += result.mTrains;
        undos += result.mUndos;
        resets += result.mResets;
        placings += result.mPlacings;
        checkedTurns += result.mCheckedTurns;
        largestGrowth = std::max(largestGrowth, result.mLargestArchiveGrowth);
        // The timings are taken from the checked turn with the most actions; the strict comparison
        // keeps the earlier game when two are tied.
        if (result.mLongestCheckedActions > longestActions) {
            longestActions = result.mLongestCheckedActions;
            longestCheck = result.mLongestCheckSeconds;
            longestSave = result.mLongestSaveSeconds;
        }
        // Only civ ids inside the flag vector are marked.
        for (const int32_t civ : options.mCivs)
            if (civ >= 0 && size_t(civ) < civsPlayed.size())
                civsPlayed[size_t(civ)] = true;
        actionCaps += result.mActionCap ? 1 : 0;
        std::string outcome;
        // Problems take priority over any winner. A nonzero reason with no winner counts as a draw
        // with no units left, and anything else as the turn cap.
        if (!result.mProblems.empty()) {
            sound = false;
            outcome = "stopped: " + result.mProblems.front();
        } else if (result.mWinner >= 0) {
            ++wins[result.mWinner][result.mReason];
            outcome = "player " + std::to_string(result.mWinner) + " wins by " +
                      reasonText(result.mReason);
        } else if (result.mReason != 0) {
            ++draws;
            outcome = "no side has units left";
        } else {
            ++turnCaps;
            outcome = "no winner at the turn cap";
        }
        // Quiet runs still print any game that had problems; problems after the first are indented
        // below it.
        if (!quiet || !result.mProblems.empty())
            std::printf("game %d (seed %d): %s after %d turns, %d actions\n", n, options.mSeed,
                        outcome.c_str(), result.mTurns, result.mActions);
        for (size_t i = 1; i < result.mProblems.size(); ++i)
            std::printf("    %s\n", result.mProblems[i].c_str());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The totals are printed for several games or for --quiet; the turn average divides by the
    // game count.
    if (games > 1 || quiet) {
        std::printf("%d games: player 0 won %d (victory health %d, attrition %d), player 1 won %d "
                    "(victory health %d, attrition %d), %d without units, %d at the turn cap",
                    games, wins[0][1] + wins[0][2], wins[0][1], wins[0][2], wins[1][1] + wins[1][2],
                    wins[1][1], wins[1][2], draws, turnCaps);
        if (actionCaps > 0)
            std::printf(", %d with a turn at the action cap", actionCaps);
        std::printf("\n%lld turns (%.1f a game), %lld actions (%lld teleports, %lld train "
                    "pushes), %.2f s\n",
                    static_cast<long long>(turns),
                    static_cast<double>(turns) / static_cast<double>(games),
                    static_cast<long long>(actions), static_cast<long long>(teleports),
                    static_cast<long long>(trains), seconds);
    }
    if (options.mLikePlayers)
        std::printf("as players: %lld actions undone, %lld turns reset, %lld rack tiles placed\n",
                    static_cast<long long>(undos), static_cast<long long>(resets),
                    static_cast<long long>(placings));
    if (options.mCheckTurns) {
        std::printf("%lld turns played again and accepted, %lld civs played\n",
                    static_cast<long long>(checkedTurns),
                    static_cast<long long>(std::count(civsPlayed.begin(), civsPlayed.end(), true)));
        // The ratio is printed only when a save time was measured, so the division never uses
        // zero.
        if (longestActions >= 0 && longestSave > 0.0)
            std::printf("the longest turn checked (%d actions): check %.2f ms, saving its state "
                        "%.3f ms, %.1f times\n",
                        longestActions, longestCheck * 1000.0, longestSave * 1000.0,
                        longestCheck / longestSave);
        std::printf("the most a turn grew the archive by: %lld bytes, against the %lld one "
                    "turn may add\n",
                    static_cast<long long>(largestGrowth),
                    static_cast<long long>(GameBounds::mostTurnBytes()));
    }
    if (replay)
        std::printf("%lld turns replayed to their end and skipped, the longest in %.1f s of game "
                    "time\n",
                    static_cast<long long>(replays),
                    static_cast<double>(longestReplay) * HeadlessReplay::cTick);
    // The exit code is 1 when any game reported a problem.
    return sound ? 0 : 1;
}
