/*
 * Converts a freshly painted rectangle of cairo pixels into the page texture's RGBA rows, bottom
 * row first: copyPaintFlipped checks that the rectangle fits the page, grows the buffer when
 * needed, and hands each row to convertRow, which reorders the bytes and sets alpha to 255.
 */
#include "platform/browser/PagePixels.h"

#include <bit>
#include <cstring>

namespace {

// One row of count native-endian 0xAARRGGBB words into the bytes R, G, B, 255.
void convertRow(const uint8_t* in, uint8_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, in + size_t(i) * 4, 4);
        if constexpr (std::endian::native == std::endian::little) {
            // In memory the word 0x80112233 is 33 22 11 80; swapping its low and high colour bytes
            // gives 0xFF332211, stored as 11 22 33 FF, i.e. R, G, B, 255.
            const uint32_t rgba = 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) |
                                  ((pixel >> 16) & 0xFFu);
            std::memcpy(out + size_t(i) * 4, &rgba, 4);
        } else {
            const uint8_t rgba[4] = {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel),
                                     255};
            std::memcpy(out + size_t(i) * 4, rgba, 4);
        }
    }
}

} // namespace

bool copyPaintFlipped(const PagePaint& paint, std::vector<uint8_t>& pixels) {
    const PageRect& rect = paint.rect;
    // Comparing with pageWidth - left rather than left + width keeps the sum from overflowing.
    if (paint.argb == nullptr || rect.width <= 0 || rect.height <= 0 || rect.left < 0 ||
        rect.top < 0 || paint.pageWidth <= 0 || paint.pageHeight <= 0 ||
        rect.width > paint.pageWidth - rect.left || rect.height > paint.pageHeight - rect.top ||
        int64_t(paint.stride) < int64_t(rect.width) * 4)
        return false;
    const size_t rowBytes = size_t(paint.pageWidth) * 4;
    if (pixels.size() < rowBytes * size_t(paint.pageHeight))
        pixels.resize(rowBytes * size_t(paint.pageHeight));
    for (int row = 0; row < rect.height; ++row) {
        const uint8_t* in = paint.argb + size_t(row) * size_t(paint.stride);
        // Flips the page vertically: on a page 100 high, rectangle row 0 at top 10 lands in
        // texture row 89.
        uint8_t* out = pixels.data() + size_t(paint.pageHeight - 1 - (rect.top + row)) * rowBytes +
                       size_t(rect.left) * 4;
        convertRow(in, out, rect.width);
    }
    return true;
}
