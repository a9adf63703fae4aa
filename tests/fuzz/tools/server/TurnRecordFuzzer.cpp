// Reads arbitrary bytes as the turn record of the second submit form, as the
// loopback server reads a player's "serverTurn"; a record that reads must
// list no more commands than its bytes can hold.

#include "tools/server/TurnRecordReader.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<TurnRecord> record =
        readTurnRecord(std::string_view(reinterpret_cast<const char*>(data), size));
    if (record && record->mCommands.size() > size)
        std::abort();
    return 0;
}
