#include "tools/server/TurnRecordReader.h"

#include "rules/archive/ServerTurn.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Sizes of boost's binary archive entries in a pointer's entry: the class id
// (class_id_type) and the object id (object_id_type).
constexpr size_t cClassIdSize = 2;
constexpr size_t cObjectIdSize = 4;
// The record's fixed fields after the build number: player, taunt, turn,
// complete flag.
constexpr size_t cFieldsSize = 8 + 4 * 4;

// Offset of the first byte in which two archives differ.
size_t firstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

// Where our writer puts each part of a record, found by writing records
// that differ in one field and seeing where their bytes part.
struct Layout {
    std::string empty;   // a record without commands
    size_t fieldsAt = 0; // the build number
    size_t countAt = 0;  // the command count
    std::string commandClass;   // the first command's class id entry
    std::string commandInfo;    // the tracking and version entry after it
    std::string slotInfo;       // the target square's version entry
};

const Layout& layout() {
    static const Layout shape = [] {
        Layout found;
        ServerTurn none;
        found.empty = none.toArchive();
        ServerTurn otherBuild;
        otherBuild.mBuildNumber = ~none.mBuildNumber;
        found.fieldsAt = firstDifference(found.empty, otherBuild.toArchive());

        ServerGameCommand command(1, 1, GridSlot(1, 1));
        ServerTurn one;
        one.mCommands = {&command};
        const std::string oneBytes = one.toArchive();
        found.countAt = firstDifference(found.empty, oneBytes);

        ServerGameCommand otherEntity(2, 1, GridSlot(1, 1));
        one.mCommands = {&otherEntity};
        const size_t entityAt = firstDifference(oneBytes, one.toArchive());
        ServerGameCommand otherTarget(1, 1, GridSlot(2, 1));
        one.mCommands = {&otherTarget};
        const size_t targetAt = firstDifference(oneBytes, one.toArchive());

        const size_t commandAt = found.empty.size();
        found.commandClass = oneBytes.substr(commandAt, cClassIdSize);
        found.commandInfo = oneBytes.substr(commandAt + cClassIdSize,
                                            entityAt - commandAt - cClassIdSize - cObjectIdSize);
        found.slotInfo = oneBytes.substr(entityAt + 8, targetAt - entityAt - 8);
        return found;
    }();
    return shape;
}

// Reads the bytes in order; every read past the end fails and stays failed.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : mBytes(bytes) {}

    bool expect(std::string_view fixed) {
        if (!mGood || mBytes.size() - mAt < fixed.size() ||
            mBytes.compare(mAt, fixed.size(), fixed) != 0)
            return mGood = false;
        mAt += fixed.size();
        return true;
    }
    template <class T> T read() {
        T value{};
        if (!mGood || mBytes.size() - mAt < sizeof value) {
            mGood = false;
            return value;
        }
        std::memcpy(&value, mBytes.data() + mAt, sizeof value);
        mAt += sizeof value;
        return value;
    }
    bool good() const { return mGood; }
    size_t at() const { return mAt; }
    size_t left() const { return mBytes.size() - mAt; }

private:
    std::string_view mBytes;
    size_t mAt = 0;
    bool mGood = true;
};

} // namespace

std::optional<TurnRecord> readTurnRecord(std::string_view bytes) {
    const Layout& shape = layout();
    const std::string_view empty = shape.empty;
    Cursor in(bytes);
    TurnRecord record;
    in.expect(empty.substr(0, shape.fieldsAt));
    record.mBuildNumber = in.read<uint64_t>();
    record.mPlayer = in.read<int32_t>();
    record.mTaunt = in.read<int32_t>();
    record.mTurn = in.read<int32_t>();
    record.mComplete = in.read<int32_t>();
    const size_t fieldsEnd = shape.fieldsAt + cFieldsSize;
    in.expect(empty.substr(fieldsEnd, shape.countAt - fieldsEnd));
    const uint64_t count = in.read<uint64_t>();
    in.expect(empty.substr(shape.countAt + sizeof count));
    // Each command takes at least its class and object ids.
    if (!in.good() || count > in.left() / (cClassIdSize + cObjectIdSize))
        return std::nullopt;

    // The commands read so far, by object id, and the record's list of them.
    std::vector<std::unique_ptr<ServerGameCommand>> objects;
    std::vector<ServerGameCommand*> listed;
    listed.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count && in.good(); ++i) {
        in.expect(shape.commandClass);
        if (i == 0)
            in.expect(shape.commandInfo);
        const uint32_t id = in.read<uint32_t>();
        if (!in.good())
            break;
        if (id < objects.size()) {
            listed.push_back(objects[id].get());
            continue;
        }
        if (id != objects.size())
            return std::nullopt;
        auto command = std::make_unique<ServerGameCommand>();
        command->mEntityId = in.read<int32_t>();
        command->mGridType = in.read<int32_t>();
        if (objects.empty())
            in.expect(shape.slotInfo);
        command->mTarget.x = in.read<int32_t>();
        command->mTarget.y = in.read<int32_t>();
        listed.push_back(command.get());
        objects.push_back(std::move(command));
    }
    if (!in.good() || in.left() != 0)
        return std::nullopt;

    // What our writer makes of the record read must be the bytes themselves.
    ServerTurn turn;
    turn.mBuildNumber = record.mBuildNumber;
    turn.mPlayer = record.mPlayer;
    turn.mTaunt = record.mTaunt;
    turn.mTurn = record.mTurn;
    turn.mComplete = record.mComplete;
    turn.mCommands = listed;
    if (turn.toArchive() != bytes)
        return std::nullopt;
    for (const ServerGameCommand* command : listed)
        record.mCommands.push_back(*command);
    return record;
}
