#pragma once

// Copies of texts in large blocks, each followed by a '\0', kept until the
// arena is cleared: a few allocations for thousands of short texts, none of
// which is freed on its own. Blocks never move, so a kept text stays valid.

#include "content/protos/ProtoText.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // A kept copy of text; the empty text takes no room.
    ProtoText keep(std::string_view text) {
        if (text.empty())
            return {};
        const size_t needed = text.size() + 1;
        if (needed > mRoom)
            grow(needed);
        char* copy = mNext;
        text.copy(copy, text.size());
        copy[text.size()] = '\0';
        mNext += needed;
        mRoom -= needed;
        return ProtoText::ofKeptBytes(copy, text.size());
    }

    // Frees every block: every text kept so far is gone.
    void clear();

private:
    void grow(size_t needed);

    std::vector<std::unique_ptr<char[]>> mBlocks;
    char* mNext = nullptr;
    size_t mRoom = 0;
};
