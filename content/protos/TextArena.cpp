#include "content/protos/TextArena.h"

#include <algorithm>

namespace {
// Large enough that a database of thousands of protos takes a few dozen
// blocks, small enough that a handful of protos wastes little.
constexpr size_t cBlockSize = 64 * 1024;
} // namespace

void TextArena::clear() {
    mBlocks.clear();
    mNext = nullptr;
    mRoom = 0;
}

void TextArena::grow(size_t needed) {
    // A text longer than a block gets a block of its own size.
    const size_t size = std::max(needed, cBlockSize);
    mBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    mNext = mBlocks.back().get();
    mRoom = size;
}
