#pragma once

// Conversion of the page's pixels (cairo's premultiplied BGRA, 32 bits a
// pixel in native byte order, rows top first) into the page texture's RGBA
// rows, bottom row first. The page is opaque: alpha becomes 255 and the
// colours stay as premultiplied, i.e. the page over black.

#include "platform/browser/PageQuad.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle of the page drawn anew: its pixels (stride bytes a row, the
// rectangle's top-left pixel first) and the size of the page it belongs to.
struct PagePaint {
    const uint8_t* argb = nullptr;
    int stride = 0;
    PageRect rect;
    int pageWidth = 0;
    int pageHeight = 0;
};

// Converts the paint's rectangle into its place in pixels, the whole page's
// texture rows (pageWidth x pageHeight x 4 bytes, bottom row first; grown
// to that size when smaller, never shrunk). False, and nothing written,
// when the rectangle is empty or does not lie within the page.
bool copyPaintFlipped(const PagePaint& paint, std::vector<uint8_t>& pixels);
