#pragma once

// The server's reading of a turn record that a player sent with the second
// submit form ("serverTurn"). The record is the client's boost binary
// archive of a ServerTurn (rules/archive/ServerTurn.h); its bytes come from outside,
// so they are never handed to the archive's own loader, which trusts counts,
// class ids and object references. They are read field by field against the
// layout our own writer produces (the header, the class and version entries,
// the command count and each command's pointer entry) and accepted only when
// writing the record read gives the same bytes back.

#include "rules/archive/ServerGameCommand.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct TurnRecord {
    uint64_t mBuildNumber = 0;
    int32_t mPlayer = -1;
    int32_t mTaunt = 0;
    int32_t mTurn = 0;
    int32_t mComplete = 0;
    // In the record's order; a command the record lists twice appears twice.
    std::vector<ServerGameCommand> mCommands;
};

// The record in bytes; none when they are not exactly a turn record's
// archive.
std::optional<TurnRecord> readTurnRecord(std::string_view bytes);
