/*
 * Reads a game record from parsed XML. parseGameRecord first rejects the record when any state
 * child is not base64 text. It then reads the attributes, and after them the players, chats and
 * state children in document order. It stops at the first part that fails and leaves what was read
 * so far in the record. Player and chat lists are cleared and rebuilt through readList, with one
 * owned record per child element. The libb64 helpers that encode and decode state bytes are
 * defined here too.
 */
#include "service/GameRecordReader.h"

#include "service/ServiceReply.h"
#include "service/WebService.h"

#include "content/AvatarPack.h"
#include "content/TimeTexts.h"

extern "C" {
#include <b64/cdecode.h>
}
// The stream encoder declares the C encoder in its own namespace.
#include <b64/encode.h>

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <limits>
#include <sstream>
#include <streambuf>

namespace {

// The libb64 calls take int lengths, so longer input is fed in pieces. The decode and encode state
// carries over from one piece to the next.
constexpr size_t cDecodeChunk = 65536;
constexpr int cEncodeChunk = 65536;

// Reads bytes in place as a stream, for the stream encoder.
class ByteSource : public std::streambuf {
public:
    // Points the get area at the bytes without copying. The const_cast only satisfies setg; the
    // area is only ever read.
    explicit ByteSource(std::string_view bytes) {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

std::string_view valueOf(const XmlBase* node) {
    return {node->value(), node->value_size()};
}

// A time attribute; false when it does not read.
bool readTime(const XmlAttribute* attribute, int64_t& out) {
    return parseServerTime(valueOf(attribute), out);
}

bool readAttribute(GameRecord& record, const XmlAttribute* attribute) {
    if (xmlNameEquals(attribute, "id"))
        return xmlValueInt64(attribute, record.mGameID);
    if (xmlNameEquals(attribute, "turn_count"))
        return xmlValueInt(attribute, record.mTurnCount);
    if (xmlNameEquals(attribute, "was_matchmade"))
        return xmlValueInt(attribute, record.mWasMatchmade);
    if (xmlNameEquals(attribute, "is_complete"))
        return xmlValueBool(attribute, record.mIsComplete);
    if (xmlNameEquals(attribute, "creation_datetime"))
        return readTime(attribute, record.mCreationTime);
    // An empty value means no last turn and leaves mHasLastTurnTime as it is. A non-empty value
    // must read as a time, or the record fails.
    if (xmlNameEquals(attribute, "last_turn_datetime")) {
        if (attribute->value_size() == 0)
            return true;
        if (!readTime(attribute, record.mLastTurnTime))
            return false;
        record.mHasLastTurnTime = true;
        return true;
    }
    if (xmlNameEquals(attribute, "state_version")) {
        // A version that does not read is none: nothing is compared.
        int64_t version = 0;
        // Zero and negative versions are ignored too, leaving any earlier mStateVersion in place.
        if (xmlValueInt64(attribute, version) && version > 0)
            record.mStateVersion = version;
        return true;
    }
    // These text attributes, and any unknown attribute, never fail the record.
    if (xmlNameEquals(attribute, "creation_player"))
        record.mCreationPlayer = valueOf(attribute);
    else if (xmlNameEquals(attribute, "creation_method"))
        record.mCreationMethod = valueOf(attribute);
    else if (xmlNameEquals(attribute, "current_turn_player"))
        record.mCurrentTurnPlayer = valueOf(attribute);
    return true;
}

bool readState(GameRecord& record, const XmlNode* element) {
    // Cleared first, so a state that fails the size check leaves the record with no state rather
    // than an older one.
    record.setState(nullptr, 0);
    const std::vector<uint8_t> bytes = decodeBase64(valueOf(element));
    // setState takes an int32_t size, so longer data fails the record.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return false;
    record.setState(bytes.data(), static_cast<int32_t>(bytes.size()));
    return true;
}

// An optional decimal attribute; absent or unreadable leaves out as it is.
void readOptionalInt(const XmlNode* element, const char* name, int32_t& out) {
    const XmlAttribute* attribute = xmlFindAttribute(element, name);
    if (attribute != nullptr)
        xmlValueInt(attribute, out);
}

std::string attributeText(const XmlNode* element, const char* name) {
    const XmlAttribute* attribute = xmlFindAttribute(element, name);
    return attribute != nullptr ? std::string(valueOf(attribute)) : std::string();
}

// Appends a record read by read from every child element, in order; false
// for a null element or at the first child that fails (which is dropped).
template <class Record, class Read>
bool readList(const XmlNode* element, std::vector<std::unique_ptr<Record>>& list, Read read) {
    if (element == nullptr)
        return false;
    // Text and comment nodes between elements are skipped. On failure, the records appended before
    // the failing child stay in the list.
    for (const XmlNode* child = element->first_node(); child != nullptr;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element)
            continue;
        auto record = std::make_unique<Record>();
        if (!read(*record, child))
            return false;
        list.push_back(std::move(record));
    }
    return true;
}

} // namespace

std::string encodeBase64(std::string_view bytes) {
    // libb64's stream encoder: chunks of 65536 bytes in, lines of 72
    // characters out, each ended by a line break.
    ByteSource source(bytes);
    std::istream in(&source);
    std::ostringstream out;
    base64::encoder(cEncodeChunk).encode(in, out);
    return std::move(out).str();
}

void appendBase64(std::string& out, std::string_view bytes) {
    // Four characters a group of three bytes, a line break after every 72
    // characters (54 bytes) and one at the end.
    const size_t at = out.size();
    // Makes room for the worst case, which is trimmed after encoding. Example: 100 bytes need (102
    // / 3) * 4 = 136 characters, plus 100 / 54 = 1 inner line break and 2 spare, so room is made
    // for 139. The final resize keeps only what was written.
    out.resize(at + (bytes.size() + 2) / 3 * 4 + bytes.size() / 54 + 2);
    char* written = out.data() + at;
    base64::encoder encoder;
    // One encoder serves every chunk, so partial groups and the line position carry across calls.
    for (size_t from = 0; from < bytes.size(); from += static_cast<size_t>(cEncodeChunk)) {
        const int length = static_cast<int>(
            std::min<size_t>(static_cast<size_t>(cEncodeChunk), bytes.size() - from));
        written += encoder.encode(bytes.data() + from, length, written);
    }
    // encode_end writes the last partial group with its padding and the final line break.
    written += encoder.encode_end(written);
    out.resize(static_cast<size_t>(written - out.data()));
}

namespace {

// Decodes text into out (room for text.size() / 4 * 3 + 3 bytes); the bytes
// written.
size_t decodeBase64Into(std::string_view text, char* out) {
    base64_decodestate state;
    base64_init_decodestate(&state);
    size_t written = 0;
    for (size_t at = 0; at < text.size(); at += cDecodeChunk) {
        const size_t length = std::min(cDecodeChunk, text.size() - at);
        written += static_cast<size_t>(
            base64_decode_block(text.data() + at, static_cast<int>(length), out + written, &state));
    }
    return written;
}

} // namespace

std::vector<uint8_t> decodeBase64(std::string_view text) {
    // Example: 10 characters give 10 / 4 * 3 + 3 = 9 bytes of room, at least the 7 bytes they can
    // decode to. The resize keeps only the decoded count.
    std::vector<uint8_t> bytes(text.size() / 4 * 3 + 3);
    bytes.resize(decodeBase64Into(text, reinterpret_cast<char*>(bytes.data())));
    return bytes;
}

void decodeBase64(std::string_view text, std::string& out) {
    out.resize(text.size() / 4 * 3 + 3);
    out.resize(decodeBase64Into(text, out.data()));
}

bool isBase64Text(std::string_view text) {
    // Whitespace is skipped, so the encoder's line breaks pass. At most two '=' may follow the
    // symbols, and no symbol may come after an '='.
    size_t symbols = 0;
    size_t padding = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (alphabet && padding == 0)
            ++symbols;
        else if (c == '=' && padding < 2)
            ++padding;
        else
            return false;
    }
    // Padding only completes a group: "xx==" or "xxx=".
    if (padding > 0)
        return (symbols + padding) % 4 == 0 && symbols % 4 != 1;
    // A single leftover symbol holds no whole byte. Examples: "QUI=" has 3 symbols and 1 pad, 4 in
    // all, and is accepted; "QQ" is accepted; "Q" and "Q===" are refused; empty text is accepted.
    return symbols % 4 != 1;
}

bool gameStatesAreBase64(const XmlNode* element) {
    // With no element there is nothing to reject; parseGameRecord checks for null itself before
    // calling.
    if (element == nullptr)
        return true;
    // Only direct state children are checked, and this happens before anything in the record is
    // changed.
    for (const XmlNode* child = element->first_node(); child != nullptr;
         child = child->next_sibling())
        if (child->type() == rapidxml::node_element && xmlNameEquals(child, "state") &&
            !isBase64Text(valueOf(child)))
            return false;
    return true;
}

bool parseGameRecord(GameRecord& record, const XmlNode* element, std::string_view nickname) {
    if (element == nullptr || !gameStatesAreBase64(element))
        return false;
    // Attributes are read before the children, so state_version is already set when a state child
    // copies it into mStateDataVersion.
    for (const XmlAttribute* attribute = element->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
        if (!readAttribute(record, attribute))
            return false;
    for (const XmlNode* child = element->first_node(); child != nullptr;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element)
            continue;
        if (xmlNameEquals(child, "players")) {
            if (!parsePlayerList(child, record, nickname))
                return false;
        } else if (xmlNameEquals(child, "chats")) {
            if (!parseChatList(child, record))
                return false;
        } else if (xmlNameEquals(child, "state")) {
            if (!readState(record, child))
                return false;
            // Records which state version the decoded bytes belong to.
            record.mStateDataVersion = record.mStateVersion;
        }
    }
    return true;
}

bool parsePlayerList(const XmlNode* element, GameRecord& record, std::string_view nickname) {
    clearPlayerList(record);
    // The position is the list size before the player is appended. The first player gets 0 and
    // reads home_color; the others read away_color.
    return readList(element, record.mPlayers, [&](PlayerRecord& player, const XmlNode* child) {
        return parsePlayerRecord(player, child, static_cast<int32_t>(record.mPlayers.size()),
                                 nickname);
    });
}

bool parseChatList(const XmlNode* element, GameRecord& record) {
    clearChatList(record);
    return readList(element, record.mChats, &parseChatRecord);
}

bool parsePlayerRecord(PlayerRecord& player, const XmlNode* element, int32_t position,
                       std::string_view nickname) {
    if (element == nullptr)
        return false;
    xmlAttrString(element, "name", player.mName);
    // An exact comparison with the nickname marks the local player.
    player.mIsLocal = player.mName == nickname;
    xmlAttrString(element, "civ_name", player.mCivName);
    player.mStatus = gameStatusFromString(attributeText(element, "status"));
    player.mSubstatus = playerSubstatusFromString(attributeText(element, "substatus"));
    // Reset before the optional reads, so an absent attribute gives 0 rather than an older value.
    player.mNewChatCount = 0;
    player.mPlayTaunt = 0;
    player.mBuildVersion = 0;
    readOptionalInt(element, "new_chat_count", player.mNewChatCount);
    readOptionalInt(element, "play_taunt", player.mPlayTaunt);
    readOptionalInt(element, "build_ver", player.mBuildVersion);
    player.mColor = 0;
    readOptionalInt(element, position == 0 ? "home_color" : "away_color", player.mColor);

    // The pack id and index of "id|index"; the fallback pack's first avatar
    // otherwise. Not parseAvatarString, which cuts at the last "|".
    std::string packId;
    int32_t index = 0;
    if (!readAvatarValue(attributeText(element, "avatar"), packId, index)) {
        packId = cFallbackAvatar;
        index = 0;
    }
    player.mAvatar = AvatarPack::getAvatarInPack(packId, index);
    // Always true for a non-null element, so no player stops the list.
    return true;
}

bool parseChatRecord(ChatRecord& chat, const XmlNode* element) {
    if (element == nullptr)
        return false;
    // The text is trimmed of surrounding whitespace. A sent_datetime that does not read fails the
    // chat, and with it the chat list and the record.
    chat.mText = boost::algorithm::trim_copy(std::string(valueOf(element)));
    for (const XmlAttribute* attribute = element->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute()) {
        if (xmlNameEquals(attribute, "from"))
            chat.mFrom = valueOf(attribute);
        else if (xmlNameEquals(attribute, "sent_datetime") && !readTime(attribute, chat.mSentTime))
            return false;
    }
    return true;
}

void clearPlayerList(GameRecord& record) {
    // The owned records are destroyed with the list.
    record.mPlayers.clear();
}

void clearChatList(GameRecord& record) {
    record.mChats.clear();
}
