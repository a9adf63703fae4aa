#pragma once

// Where one drawn frame differs from the last, from what each drew: every
// draw of a frame has a signature (a hash of all that decides its pixels:
// texture version, blend, colours, corners, texture coordinates) and the box
// of window pixels it may touch. A pixel outside the boxes of the draws
// that only one of the two frames made is drawn by the same draws, in the
// same order, in both, so it keeps its value; the frames differ at most
// inside those boxes. When the draws the frames share come in another order,
// the whole frame counts as changed.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cocos2d {

// Window pixels, origin bottom-left as GL counts them.
struct ccPixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool intersects(const ccPixelRect& other) const;
    ccPixelRect intersected(const ccPixelRect& other) const;
    ccPixelRect united(const ccPixelRect& other) const;
    long long area() const { return empty() ? 0 : (long long)width * height; }
    bool operator==(const ccPixelRect&) const = default;
};

struct ccDrawSignature {
    uint64_t hash = 0;
    ccPixelRect box;
};

struct ccFrameDamage {
    // The frames may differ anywhere.
    bool whole = false;
    // Otherwise only inside these (none: the frames look the same).
    std::vector<ccPixelRect> rects;
};

// Where a frame that drew next differs from one that drew last.
ccFrameDamage ccCompareFrames(const std::vector<ccDrawSignature>& last,
                              const std::vector<ccDrawSignature>& next);

// Joins rectangles that overlap or lie so close that drawing their union
// costs little more than drawing both, until none do; more than maxRects
// left become their bounding box.
void ccMergeRects(std::vector<ccPixelRect>& rects, size_t maxRects);

} // namespace cocos2d
