#pragma once

// Proto names to list positions. This is the one index that grows with the
// content, and every reference by name probes it at a random place while a
// load streams through the whole document. Each slot is 16 bytes (a tag from
// the name's hash, the position, and where the name lies in one block of
// copies), so that the index of tens of thousands of protos stays small
// enough to be found in the cache. Names compare exactly; the first position
// of a name wins.

#include "rules/core/NameIndex.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ProtoNameIndex {
public:
    // Indexes names by their position in the span, in place of what was
    // indexed before.
    void assign(std::span<const std::string_view> names);
    void clear();

    // The position of the first name equal to name, or -1.
    int32_t find(std::string_view name) const {
        if (mSlots.empty())
            return -1;
        const uint64_t hash = hashOf(name);
        const uint32_t tag = tagOf(hash);
        const size_t mask = mSlots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = mSlots[i];
            if (slot.tag == 0)
                return -1;
            if (slot.tag == tag && Names::sameName({mBytes.data() + slot.offset, slot.size}, name))
                return slot.position;
        }
    }

private:
    // tag is 0 in an empty slot only.
    struct Slot {
        uint32_t tag = 0;
        int32_t position = -1;
        uint32_t offset = 0;
        uint32_t size = 0;
    };

    using Names = NameIndex<int32_t>;
    static uint64_t hashOf(std::string_view name) { return Names::hashOf(name); }
    // The hash's high half, never 0; the low bits pick the slot.
    static uint32_t tagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32) | 1; }

    std::string mBytes; // the names, one after another
    std::vector<Slot> mSlots;
};
