#pragma once

// The proto ids of one saved game, resolved by name: a saved id maps to the
// position of the proto of the same name in the loaded database (-1 when the
// name is gone). Ids without an entry are positions already. Each loaded game
// keeps its own, so loading one game never changes what another's ids name.

#include <cstddef>
#include <cstdint>
#include <vector>

class ProtoEntity;

class ProtoRemap {
public:
    // Saved ids at or above this are not remapped (a saved game names none).
    static constexpr int32_t cMaxSavedId = 1 << 16;

    // Makes a saved id name the proto at position; nothing for an id outside
    // [0, cMaxSavedId).
    void set(int32_t savedId, int32_t position);
    void clear() { mPositions.clear(); }
    bool empty() const { return mPositions.empty(); }
    // The database position a saved id names.
    int32_t positionOf(int32_t id) const {
        return id >= 0 && id < static_cast<int32_t>(mPositions.size())
                   ? mPositions[static_cast<size_t>(id)]
                   : id;
    }
    // The proto a saved id names; null when it names none.
    ProtoEntity* getProto(int32_t id) const;

private:
    // By saved id; an id without an entry holds itself.
    std::vector<int32_t> mPositions;
};
