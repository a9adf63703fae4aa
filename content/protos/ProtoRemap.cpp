/*
 * set first grows the table with identity entries and then overwrites one. For example, set(3, 9)
 * on an empty table stores 0, 1, 2, 9.
 */
#include "content/protos/ProtoRemap.h"

#include "content/protos/Database.h"

void ProtoRemap::set(int32_t savedId, int32_t position) {
    if (savedId < 0 || savedId >= cMaxSavedId)
        return;
    const auto index = static_cast<size_t>(savedId);
    for (auto id = static_cast<int32_t>(mPositions.size()); id <= savedId; ++id)
        mPositions.push_back(id);
    mPositions[index] = position;
}

ProtoEntity* ProtoRemap::getProto(int32_t id) const {
    return Database::getProto(positionOf(id));
}
