// Reading the service's "Game" elements: attributes, players with their
// avatars and colours, chats, and the base64 state.

#include "service/GameRecordReader.h"

#include "content/AvatarPack.h"
#include "content/DataFileCrc.h"
#include "content/DataPath.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Fixture folder taken from the build's TARNWICK_FIXTURES_DIR. SetUp makes it the base folder and
// reads its data/AvatarPacks.xml, so the avatar paths the tests expect come from the packs kept
// there.
const fs::path cAvatarFixture = fs::path(TARNWICK_FIXTURES_DIR) / "content/avatars";

// Parses text and reads its root into record with the nickname "alice".
bool readGame(GameRecord& record, const std::string& text) {
    XMLHelper holder;
    holder.setText(text);
    XmlNode* root = nullptr;
    // A false result covers both failures: text that does not parse or has no root, and a root
    // that parseGameRecord rejects. Tests that expect false cannot tell these apart.
    if (!holder.parse(root) || root == nullptr)
        return false;
    return parseGameRecord(record, root, "alice");
}

// Standard base64 with no padding. Each 3 bytes are packed into a 24-bit n, and four 6-bit digits
// are taken from bit 18 down to 0. For example, bytes 00 00 01 give n = 1 and the text "AAAB".
std::string encode(const std::string& bytes) {
    static const char* digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // The condition i + 2 < size stops before a partial group. Any leftover bytes are never
    // encoded, and the check below then fails the test.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) |
                           uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += digits[(n >> shift) & 63];
    }
    EXPECT_EQ(i, bytes.size()) << "whole groups only";
    return out;
}

// SetUp loads the avatar packs from the fixture. Each test can then resolve avatar values to
// paths, and TearDown undoes every setting in reverse order.
class GameRecordReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setBaseFolder(cAvatarFixture);
        // Binary mode reads the exact bytes with no newline translation, so the CRC is taken over
        // the file as stored.
        std::ifstream in(cAvatarFixture / "data/AvatarPacks.xml", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // zlib's crc32 starts from 0 here. The table entry is built from the fixture file's own
        // bytes, so it matches whatever that file holds.
        mTable[0] = {"AvatarPacks", static_cast<uint32_t>(crc32(
                                        0, reinterpret_cast<const Bytef*>(bytes.data()),
                                        static_cast<uInt>(bytes.size())))};
        // mTable is a member, so the table passed here stays alive until TearDown replaces it with
        // an empty one.
        setDataFileCrcTable(mTable);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // packs loaded.
        ASSERT_TRUE(AvatarPack::loadAll());
    }
    void TearDown() override {
        AvatarPack::clear();
        setDataFileCrcTable({});
        setBaseFolder({});
    }
    std::array<DataFileCrc, 1> mTable;
};

} // namespace

// Each case wraps its attributes in an empty Game element. "TRUE" and "1" are accepted as booleans
// but "yes" is not. A date needs its time part, and an empty last_turn_datetime is allowed. The id
// 2^63 and turn_count 2^31 are each one past the largest signed 64-bit and 32-bit value, so they
// fail. An unknown attribute is ignored.
TEST_F(GameRecordReaderTest, AttributesReadOrFailTheRecord) {
    struct Case {
        const char* attributes;
        bool ok;
    };
    const Case cases[] = {
        {"id='12' creation_datetime='2026-01-02 03:04:05'", true},
        {"last_turn_datetime=''", true},
        {"was_matchmade='true'", true},
        {"is_complete='TRUE'", true},
        {"is_complete='1'", true},
        {"is_complete='yes'", false},
        {"creation_datetime='2026-01-02'", false},
        {"last_turn_datetime='yesterday'", false},
        {"id='9223372036854775808'", false},
        {"turn_count='2147483648'", false},
        {"id='9223372036854775807' surplus='x'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        GameRecord record;
        EXPECT_EQ(readGame(record, std::string("<Game ") + c.attributes + "/>"), c.ok);
    }
}

TEST_F(GameRecordReaderTest, AWholeGameReadsIntoEveryField) {
    GameRecord record;
    ASSERT_TRUE(readGame(record,
                         "<Game id='77' creation_datetime='1970-01-02 00:00:00' "
                         "last_turn_datetime='1970-01-01 00:01:00' creation_player='bob' "
                         "creation_method='MATCHMADE' current_turn_player='alice' "
                         "turn_count='5' was_matchmade='true' is_complete='0'>"
                         "<players><player name='bob' status='paused' substatus='Won' "
                         "home_color='4' away_color='9' civ_name='orcs' new_chat_count='2' "
                         "play_taunt='1' build_ver='1039'/>"
                         "<p name='alice' status='ACTIVE' substatus='lostnotseen' "
                         "home_color='4' away_color='9'/></players>"
                         "<chats><chat from='bob' sent_datetime='1970-01-01 00:00:10'>"
                         "  hello there \n</chat></chats></Game>"));
    EXPECT_EQ(record.mGameID, 77);
    // Times are read as seconds from 1970-01-01 00:00:00. One day in gives 86400, and one minute
    // in gives 60.
    EXPECT_EQ(record.mCreationTime, 86400);
    EXPECT_EQ(record.mLastTurnTime, 60);
    EXPECT_TRUE(record.mHasLastTurnTime);
    EXPECT_EQ(record.mCreationPlayer, "bob");
    EXPECT_EQ(record.mCreationMethod, "MATCHMADE");
    EXPECT_EQ(record.mCurrentTurnPlayer, "alice");
    EXPECT_EQ(record.mTurnCount, 5);
    EXPECT_EQ(record.mWasMatchmade, 0);
    EXPECT_FALSE(record.mIsComplete);
    ASSERT_EQ(record.mPlayers.size(), 2u);
    // Players are kept in document order, and the element name is not checked: the second player
    // is written as p.
    const PlayerRecord& bob = *record.mPlayers[0];
    const PlayerRecord& alice = *record.mPlayers[1];
    // The status is matched without regard to case: 'ACTIVE' gives cGameActive. 'paused' gives
    // cGameNoStatus. The substatus values 'Won' and 'lostnotseen' are matched without regard to
    // case as well.
    EXPECT_EQ(bob.mStatus, cGameNoStatus);
    EXPECT_EQ(bob.mSubstatus, cSubstatusWon);
    // Both players carry home 4 and away 9. Bob, the other player, gets the home colour; alice,
    // the local player, gets the away colour.
    EXPECT_EQ(bob.mColor, 4);
    EXPECT_EQ(alice.mColor, 9);
    EXPECT_EQ(bob.mCivName, "orcs");
    EXPECT_EQ(bob.mNewChatCount, 2);
    EXPECT_EQ(bob.mPlayTaunt, 1);
    EXPECT_EQ(bob.mBuildVersion, 1039);
    EXPECT_FALSE(bob.mIsLocal);
    EXPECT_TRUE(alice.mIsLocal);
    EXPECT_EQ(alice.mStatus, cGameActive);
    EXPECT_EQ(alice.mSubstatus, cSubstatusLostNotSeen);
    EXPECT_EQ(record.getLocalPlayer(), &alice);
    EXPECT_EQ(record.getOpponent(), &bob);
    EXPECT_EQ(record.getLocalPlayerGameState("alice"), cMyTurn);
    ASSERT_EQ(record.mChats.size(), 1u);
    EXPECT_EQ(record.mChats[0]->mFrom, "bob");
    // The chat text is trimmed at both ends: "  hello there \n" becomes "hello there".
    EXPECT_EQ(record.mChats[0]->mText, "hello there");
    EXPECT_EQ(record.mChats[0]->mSentTime, 10);
}

TEST_F(GameRecordReaderTest, NoLastTurnTimeLeavesItUnset) {
    // A missing attribute and an empty one must both leave the time at 0 and the flag false.
    for (const char* text : {"<Game id='1'/>", "<Game id='1' last_turn_datetime=''/>"}) {
        GameRecord record;
        ASSERT_TRUE(readGame(record, text)) << text;
        EXPECT_EQ(record.mLastTurnTime, 0);
        EXPECT_FALSE(record.mHasLastTurnTime);
    }
}

TEST_F(GameRecordReaderTest, TheNicknameMarksTheLocalPlayerExactly) {
    GameRecord record;
    ASSERT_TRUE(readGame(record, "<Game current_turn_player='Alice'><players>"
                                 "<player name='Alice' status='active'/>"
                                 "<player name='bob' status='active'/></players></Game>"));
    // mIsLocal compares the nickname exactly, so 'Alice' is not marked local. findPlayerIndex and
    // the turn state still match "alice" to 'Alice', so those lookups ignore case.
    EXPECT_FALSE(record.mPlayers[0]->mIsLocal);
    EXPECT_EQ(record.findPlayerIndex("alice"), 0);
    EXPECT_EQ(record.getLocalPlayerGameState("alice"), cMyTurn);
}

// The pack id is taken before the first '|' and the variant after it. A missing, empty or
// non-numeric variant, or a missing avatar, gives the Council01 path. A variant the pack does not
// list gives an empty path. "SomePack||1|9" reads the same as "SomePack|1".
TEST_F(GameRecordReaderTest, AvatarsSplitAtEverySeparator) {
    struct Case {
        const char* avatar; // null: no attribute
        const char* path;
    };
    const Case cases[] = {
        {"SomePack|1", "UI/Avatars/NoExtension"},
        {"AVATAR_COUNCIL_FREE|2", "UI/Avatars/Council03.png"},
        {"SomePack||1|9", "UI/Avatars/NoExtension"},
        {"SomePack", "UI/Avatars/Council01.png"},
        {"", "UI/Avatars/Council01.png"},
        {nullptr, "UI/Avatars/Council01.png"},
        {"SomePack|x", "UI/Avatars/Council01.png"},
        // Not the pack "A|B": the value is cut at its first separator.
        {"A|B|1", "UI/Avatars/Council01.png"},
        {"SomePack|7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avatar ? c.avatar : "none");
        GameRecord record;
        // A null case writes no avatar attribute at all, so an absent attribute is tested apart
        // from an empty one.
        const std::string avatar =
            c.avatar ? std::string(" avatar='") + c.avatar + "'" : std::string();
        ASSERT_TRUE(readGame(record, "<Game><players><player" + avatar + "/></players></Game>"));
        EXPECT_EQ(record.mPlayers[0]->mAvatar, c.path);
    }
}

TEST_F(GameRecordReaderTest, ABadChatTimeFailsAndListsAreReplacedWhole) {
    GameRecord record;
    // One unreadable chat time fails the read of the whole Game element.
    EXPECT_FALSE(readGame(record, "<Game><chats><c sent_datetime='soon'/></chats></Game>"));

    GameRecord kept;
    ASSERT_TRUE(readGame(kept, "<Game turn_count='3'><players><a name='x'/><b name='y'/>"
                               "</players><chats><c>one</c><c>two</c></chats></Game>"));
    // Reading a second element into the same record replaces its player and chat lists instead of
    // appending to them: one player is left, and the empty chats element empties the list.
    // turn_count, absent here, keeps the 3 read before.
    ASSERT_TRUE(readGame(kept, "<Game><players><a name='z'/></players><chats/></Game>"));
    ASSERT_EQ(kept.mPlayers.size(), 1u);
    EXPECT_EQ(kept.mPlayers[0]->mName, "z");
    EXPECT_TRUE(kept.mChats.empty());
    EXPECT_EQ(kept.mTurnCount, 3);
}

TEST_F(GameRecordReaderTest, AStateDecodesWholeAndAnotherReadWithoutOneKeepsIt) {
    // i * 7 with odd 7 runs through all 256 byte values in each 256 bytes, and the i / 251 term
    // shifts that cycle, so the data is not one short repeat.
    std::string bytes(150000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    const std::string text = encode(bytes);
    // 150000 bytes are 50000 whole groups of 3, and each group makes 4 characters: 200000.
    ASSERT_EQ(text.size(), 200000u);

    GameRecord record;
    // The newlines around the text inside state must be skipped by the decoder.
    ASSERT_TRUE(readGame(record, "<Game id='3'><state>\n" + text + "\n</state></Game>"));
    ASSERT_EQ(record.mStateSize, 150000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.mStateData.get()),
                          static_cast<size_t>(record.mStateSize)),
              bytes);

    // A later element with no state keeps the decoded data while still updating the attributes it
    // has.
    ASSERT_TRUE(readGame(record, "<Game id='3' turn_count='8'/>"));
    EXPECT_EQ(record.mStateSize, 150000);
    EXPECT_EQ(record.mTurnCount, 8);

    // An empty state element clears the data to null and the size to 0.
    ASSERT_TRUE(readGame(record, "<Game id='3'><state/></Game>"));
    EXPECT_EQ(record.mStateData, nullptr);
    EXPECT_EQ(record.mStateSize, 0);
}

// The text written in place after what a reply already holds is the
// encoder's, byte for byte, at every length that ends a group, a line or a
// chunk of the encoder, and reads back whole.
TEST_F(GameRecordReaderTest, Base64WrittenInPlaceIsTheEncodersText) {
    // Size 0 checks that empty input appends nothing and decodes back to empty.
    for (const size_t size : {0u, 1u, 2u, 3u, 53u, 54u, 55u, 65535u, 65536u, 65537u, 200001u}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        // out starts with text, so appendBase64 must add after what is already there and leave the
        // prefix intact.
        std::string out = "<state>";
        appendBase64(out, bytes);
        EXPECT_EQ(out, "<state>" + encodeBase64(bytes));
        // "<state>" is 7 characters, so substr(7) hands the decoder only the appended text.
        const std::vector<uint8_t> back = decodeBase64(std::string_view(out).substr(7));
        EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
    }
}

TEST_F(GameRecordReaderTest, ANullElementFailsEveryReader) {
    GameRecord record;
    PlayerRecord player;
    ChatRecord chat;
    // Each reader is given a null element and must return false rather than fill its output.
    EXPECT_FALSE(parseGameRecord(record, nullptr, "alice"));
    EXPECT_FALSE(parsePlayerList(nullptr, record, "alice"));
    EXPECT_FALSE(parseChatList(nullptr, record));
    EXPECT_FALSE(parsePlayerRecord(player, nullptr, 0, "alice"));
    EXPECT_FALSE(parseChatRecord(chat, nullptr));
}
