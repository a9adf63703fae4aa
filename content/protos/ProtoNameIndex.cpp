/*
 * Builds an open-addressing table with linear probing over a power-of-two slot array. Each
 * distinct name is copied once into mBytes, and its slot records the name's offset and size there.
 */
#include "content/protos/ProtoNameIndex.h"

#include <limits>

void ProtoNameIndex::assign(std::span<const std::string_view> names) {
    clear();
    size_t byteCount = 0;
    for (const std::string_view name : names)
        byteCount += name.size();
    // Offsets and sizes are 32 bits: no data file we read holds 4 GB of names.
    if (byteCount > std::numeric_limits<uint32_t>::max())
        return;
    mBytes.reserve(byteCount);
    // With 5 names the size stays 8; with 5000 it doubles up to 16384. An empty slot always
    // remains, so every probe ends.
    size_t size = 8;
    while (size < names.size() * 2) // at most half full
        size *= 2;
    mSlots.assign(size, Slot{});
    const size_t mask = size - 1;
    for (size_t position = 0; position < names.size(); ++position) {
        const std::string_view name = names[position];
        const uint64_t hash = hashOf(name);
        const uint32_t tag = tagOf(hash);
        size_t i = hash & mask;
        for (;; i = (i + 1) & mask) {
            const Slot& slot = mSlots[i];
            if (slot.tag == 0)
                break;
            if (slot.tag == tag && Names::sameName({mBytes.data() + slot.offset, slot.size}, name))
                break;
        }
        // A filled slot here means an earlier position already holds this name, so that position
        // is kept.
        if (mSlots[i].tag != 0)
            continue; // a later duplicate
        mSlots[i] = {tag, static_cast<int32_t>(position), static_cast<uint32_t>(mBytes.size()),
                     static_cast<uint32_t>(name.size())};
        mBytes += name;
    }
}

void ProtoNameIndex::clear() {
    mBytes.clear();
    mSlots.clear();
}
