/*
 * Turns a text and a style into a buffer of RGBA bytes. wrap splits the text into paragraphs and
 * lines, and renderUncached shrinks the font size until the lines fit the box. It then stamps each
 * line's glyph coverage, and its outlined glyphs, into float masks, blurs their union for a
 * shadow, and composites shadow, outline and fill with a straight-alpha "over". render keys each
 * request by everything that decides its pixels, and serves repeats from one process-wide cache of
 * the latest results, guarded by a mutex and bounded in entries and bytes.
 */
#include "platform/render/CCTextRaster.h"

#include "platform/render/CCFontTable.h"
#include "platform/render/CCLabelTTF.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace cocos2d {

namespace {

int textWidth(TTF_Font* font, const std::string& text) {
    int width = 0;
    int height = 0;
    // An empty text and a failed measurement both count as zero width.
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0)
        return 0;
    return width;
}

// Splits one paragraph at blanks so that each line fits the width; a word
// wider than the width is cut between characters (and wordCut set).
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int width,
                   std::vector<std::string>& lines, bool& wordCut) {
    // A non-positive width means no wrapping, and a paragraph that already fits comes back as one
    // line.
    if (width <= 0 || textWidth(font, paragraph) <= width) {
        lines.push_back(paragraph);
        return;
    }
    std::string line;
    size_t pos = 0;
    // The bound includes size() so that the last word, the one after the last blank, is handled;
    // pos = end + 1 then passes size() and ends the loop.
    while (pos <= paragraph.size()) {
        size_t end = paragraph.find(' ', pos);
        if (end == std::string::npos)
            end = paragraph.size();
        std::string word = paragraph.substr(pos, end - pos);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (textWidth(font, candidate) <= width) {
            line = candidate;
        } else {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            // Cut an over-long word at UTF-8 character boundaries.
            while (textWidth(font, word) > width) {
                wordCut = true;
                size_t cut = 0;
                size_t next = 0;
                // Steps one UTF-8 character at a time, skipping continuation bytes (10xxxxxx),
                // while the prefix still fits; cut is the last boundary that fitted. For example,
                // with "abcd" where only "ab" fits, cut ends at 2.
                do {
                    cut = next;
                    next = cut + 1;
                    while (next < word.size() &&
                           (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80)
                        ++next;
                } while (next <= word.size() && textWidth(font, word.substr(0, next)) <= width);
                // When even the first character is wider than the width, taking it anyway keeps
                // the loop moving instead of spinning.
                if (cut == 0)
                    cut = next; // at least one character per line
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            // The uncut remainder of the word starts the next line.
            line = word;
        }
        pos = end + 1;
    }
    // The line being built is always pushed, so each wrapped paragraph yields at least one line.
    lines.push_back(line);
}

// A coverage mask of the canvas, 0..1.
struct Mask {
    // Values are row-major. at() reads zero outside the canvas, which lets the blur and the shadow
    // offset read past the edges as clear coverage.
    Mask(int width, int height) : width(width), height(height), value(size_t(width) * height) {}
    float at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : value[size_t(y) * width + x];
    }
    int width;
    int height;
    std::vector<float> value;
};

// Stamps the alpha of a rendered line into the mask at (x, y).
void stamp(Mask& mask, SDL_Surface* rendered, int x, int y) {
    // ARGB8888 packs alpha into the top byte of each 32-bit pixel, which the loop reads with >>
    // 24.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!surface)
        return;
    SDL_LockSurface(surface);
    for (int row = 0; row < surface->h; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= mask.height)
            continue;
        const auto* pixels = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(surface->pixels) + size_t(row) * surface->pitch);
        for (int col = 0; col < surface->w; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= mask.width)
                continue;
            float& cell = mask.value[size_t(ty) * mask.width + tx];
            // Taking the maximum rather than the sum keeps coverage at most 1 where two stamped
            // surfaces overlap.
            cell = std::max(cell, float(pixels[col] >> 24) / 255.0f);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
}

// Two passes of a box blur of that radius, each horizontal then vertical.
Mask blurred(Mask result, int radius) {
    if (radius <= 0)
        return result;
    Mask scratch(result.width, result.height);
    const float norm = 1.0f / float(2 * radius + 1);
    // Each pass goes horizontally from result into scratch, then vertically back into result. For
    // radius 2, norm is 1/5, so one full pixel spreads as 0.2 over five neighbours in each
    // direction.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < result.height; ++y) {
            for (int x = 0; x < result.width; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += result.at(x + k, y);
                scratch.value[size_t(y) * result.width + x] = sum * norm;
            }
        }
        for (int y = 0; y < result.height; ++y) {
            for (int x = 0; x < result.width; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += scratch.at(x, y + k);
                result.value[size_t(y) * result.width + x] = sum * norm;
            }
        }
    }
    return result;
}

struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};

// Straight-alpha "over".
void over(Pixel& under, float r, float g, float b, float a) {
    if (a <= 0)
        return;
    // The early return keeps outA positive for the division. Over a clear pixel (under.a 0), the
    // output is simply the new colour at alpha a.
    const float outA = a + under.a * (1 - a);
    under.r = (r * a + under.r * under.a * (1 - a)) / outA;
    under.g = (g * a + under.g * under.a * (1 - a)) / outA;
    under.b = (b * a + under.b * under.a * (1 - a)) / outA;
    under.a = outA;
}

uint8_t toByte(float value) {
    // Rounds to the nearest step, and clamps values outside 0..1 to 0 or 255.
    return uint8_t(std::clamp(std::lround(value * 255.0f), 0L, 255L));
}

} // namespace

std::vector<std::string> CCTextRaster::wrap(const std::string& text, const std::string& fontName,
                                            int pixelSize, int width, bool* wordCut) {
    std::vector<std::string> lines;
    bool cut = false;
    TTF_Font* font = CCFontTable::fontForName(fontName, pixelSize);
    // Without a font the result is empty and *wordCut is left untouched.
    if (!font)
        return lines;
    size_t pos = 0;
    while (true) {
        const size_t end = text.find('\n', pos);
        // With no newline left, substr(pos, npos) takes the rest of the text; a trailing newline
        // therefore adds an empty last paragraph.
        wrapParagraph(font, text.substr(pos, end == std::string::npos ? end : end - pos), width,
                      lines, cut);
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    if (wordCut != nullptr)
        *wordCut = cut;
    return lines;
}

namespace {

// Everything that decides a text's pixels: the text, the font's name and
// the file it stands for, and each value of the style.
std::string rasterKey(const std::string& text, const CCTextRaster::Style& style) {
    std::string key;
    // Each value is appended as its raw bytes.
    auto add = [&key](const auto& value) {
        char bytes[sizeof(value)];
        std::memcpy(bytes, &value, sizeof(value));
        key.append(bytes, sizeof(value));
    };
    // Strings carry their length first, so "ab" followed by "c" and "a" followed by "bc" give
    // different keys.
    auto addString = [&key, &add](const std::string& value) {
        add(value.size());
        key += value;
    };
    addString(text);
    addString(style.fontName);
    // The font's file is part of the key, so a name that maps to another file gives another key.
    addString(CCFontTable::fileForName(style.fontName));
    add(style.pixelSize);
    add(style.minPixelSize);
    add(style.box.width);
    add(style.box.height);
    add(style.alignment);
    // The presence flag comes before the optional fields, so a style without a shadow never
    // matches one with a shadow.
    add(style.shadow != nullptr);
    if (const DropShadowInfo* shadow = style.shadow) {
        add(shadow->offsetX);
        add(shadow->offsetY);
        add(shadow->alpha);
        add(shadow->brightness);
        add(shadow->blur);
    }
    add(style.outlineFill != nullptr);
    if (const OutlineFillInfo* fill = style.outlineFill) {
        add(fill->outlineColor);
        add(fill->outlineWidth);
        add(fill->fillColor);
        add(fill->gradient.getStops().size());
        for (const GradientInfo::Stop& stop : fill->gradient.getStops()) {
            add(stop.color);
            add(stop.pos);
        }
    }
    return key;
}

// The texts rendered last, by key, the latest first: a label made again
// with the same text and style (a tooltip rebuilt as the pointer moves, a
// scene's labels made anew for the next turn) takes its pixels from here.
// Bounded in entries and in bytes.
class RasterCache {
public:
    bool find(const std::string& key, CCTextRaster::Result& result) {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mIndex.find(key);
        if (found == mIndex.end())
            return false;
        // A hit moves to the front, as the most recently used entry, and its result is copied out
        // while the lock is held.
        mEntries.splice(mEntries.begin(), mEntries, found->second);
        result = found->second->second;
        return true;
    }

    void add(std::string key, const CCTextRaster::Result& result) {
        const size_t bytes = result.pixels.size();
        // Results over an eighth of the byte bound (2 MiB of 16 MiB) are never kept; this check
        // needs no lock.
        if (bytes > cMostBytes / 8)
            return;
        const std::lock_guard<std::mutex> lock(mMutex);
        // A key already present keeps its entry and its place.
        if (mIndex.count(key) != 0)
            return;
        mEntries.emplace_front(std::move(key), result);
        mIndex.emplace(mEntries.front().first, mEntries.begin());
        mBytes += bytes;
        // Eviction takes the least recently used entries from the back until both bounds hold. The
        // new entry, at most 2 MiB and at the front, is never the one removed.
        while (mEntries.size() > cMostEntries || mBytes > cMostBytes) {
            mBytes -= mEntries.back().second.pixels.size();
            mIndex.erase(mEntries.back().first);
            mEntries.pop_back();
        }
    }

private:
    static constexpr size_t cMostEntries = 256;
    static constexpr size_t cMostBytes = size_t(16) << 20;
    using Entry = std::pair<std::string, CCTextRaster::Result>;
    std::mutex mMutex;
    std::list<Entry> mEntries;
    std::unordered_map<std::string, std::list<Entry>::iterator> mIndex;
    size_t mBytes = 0;
};

RasterCache& rasterCache() {
    // A function-local static, built on first use; C++ makes that first construction happen once
    // even across threads.
    static RasterCache cache;
    return cache;
}

} // namespace

CCTextRaster::Result CCTextRaster::render(const std::string& text, const Style& style) {
    // The key is built on every call, including the font-file lookup, before the cache is asked.
    const std::string key = rasterKey(text, style);
    Result result;
    if (rasterCache().find(key, result))
        return result;
    result = renderUncached(text, style);
    // Nothing drawn (no font yet, an empty text) is not kept.
    if (!result.pixels.empty())
        rasterCache().add(key, result);
    return result;
}

CCTextRaster::Result CCTextRaster::renderUncached(const std::string& text, const Style& style) {
    Result result;
    // A non-positive box width or height means no bound in that direction.
    const int boxWidth = int(std::lround(style.box.width));
    const int boxHeight = int(std::lround(style.box.height));
    int size = std::max(1, int(std::lround(style.pixelSize)));
    // Without a minimum, minSize equals size, so the loop below stops after its first pass.
    const int minSize =
        style.minPixelSize > 0 ? std::max(1, int(std::lround(style.minPixelSize))) : size;

    // Shrink until the wrapped text fits the box (or the smallest size is
    // reached): every word whole on its line, and the lines within the box.
    std::vector<std::string> lines;
    TTF_Font* font = nullptr;
    // For example, at size 20 with a minimum of 12, a word cut at 20 retries at 19, and so on; the
    // loop stops at the first size that fits, or at 12 even when that still does not fit.
    while (true) {
        font = CCFontTable::fontForName(style.fontName, size);
        // With no font the result keeps zero size and no pixels, which render does not cache.
        if (!font)
            break;
        bool wordCut = false;
        lines = wrap(text, style.fontName, size, boxWidth, &wordCut);
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, textWidth(font, line));
        // A cut word counts as not fitting, even when every line is within the width.
        const bool fitsWidth = boxWidth <= 0 || (widest <= boxWidth && !wordCut);
        const bool fitsHeight =
            boxHeight <= 0 || int(lines.size()) * TTF_FontLineSkip(font) <= boxHeight;
        if ((fitsWidth && fitsHeight) || size <= minSize)
            break;
        --size;
    }
    result.pixelSize = float(size);
    if (!font)
        return result;

    const OutlineFillInfo* fill = style.outlineFill;
    const int outline = fill ? std::max(0, int(std::ceil(fill->outlineWidth))) : 0;
    // A shadow with no alpha is treated as absent; the outline width and the blur round up to
    // whole pixels.
    const DropShadowInfo* shadow = style.shadow && style.shadow->alpha > 0 ? style.shadow : nullptr;
    const int blur = shadow ? std::max(0, int(std::ceil(shadow->blur))) : 0;
    const int shadowX = shadow ? int(std::lround(shadow->offsetX)) : 0;
    const int shadowY = shadow ? int(std::lround(shadow->offsetY)) : 0;

    const int lineSkip = TTF_FontLineSkip(font);
    int widest = 0;
    std::vector<int> widths;
    for (const std::string& line : lines) {
        widths.push_back(textWidth(font, line));
        widest = std::max(widest, widths.back());
    }
    const int blockHeight = int(lines.size()) * lineSkip;

    // Without a box the canvas grows by the outline and the shadow.
    const int marginLeft = boxWidth > 0 || !shadow ? 0 : std::max(0, blur - shadowX);
    const int marginRight = boxWidth > 0 || !shadow ? 0 : std::max(0, blur + shadowX);
    const int marginTop = boxHeight > 0 || !shadow ? 0 : std::max(0, blur - shadowY);
    const int marginBottom = boxHeight > 0 || !shadow ? 0 : std::max(0, blur + shadowY);
    const int width = boxWidth > 0 ? boxWidth : widest + 2 * outline + marginLeft + marginRight;
    const int height =
        boxHeight > 0 ? boxHeight : blockHeight + 2 * outline + marginTop + marginBottom;
    result.width = width;
    result.height = height;
    if (width <= 0 || height <= 0)
        return result;

    // The low nibble picks the horizontal alignment (1 left, 2 right, otherwise centred); the next
    // nibble picks the vertical one (1 top, 2 bottom, otherwise middle).
    const int horizontal = style.alignment & 0x0F;
    const int vertical = (style.alignment >> 4) & 0x0F;
    int top = 0;
    if (vertical == 1)
        top = marginTop + outline;
    else if (vertical == 2)
        top = height - marginBottom - outline - blockHeight;
    else
        top = (height - blockHeight) / 2;

    // A layer the style leaves out keeps an empty mask (no coverage).
    Mask fillMask(width, height);
    // Without an outline this mask is empty: at() reads zero everywhere and the union loop below
    // runs no times.
    Mask outlineMask(outline > 0 ? width : 0, outline > 0 ? height : 0);
    std::vector<int> lineTops;
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        const int y = top + int(i) * lineSkip;
        // Empty lines still record their top, so the gradient's line lookup stays aligned with the
        // lines.
        lineTops.push_back(y);
        if (lines[i].empty())
            continue;
        int x = 0;
        if (horizontal == 1)
            x = marginLeft + outline;
        else if (horizontal == 2)
            x = width - marginRight - outline - widths[i];
        else
            x = (width - widths[i]) / 2;
        // Glyphs are rendered white because only their alpha is stamped; colour comes from the
        // style during compositing.
        if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white)) {
            stamp(fillMask, glyphs, x, y);
            SDL_FreeSurface(glyphs);
        }
        if (outline > 0) {
            // The outline is set on the shared font object and reset to 0 afterwards. The outlined
            // surface grows by the outline on each side, hence the −outline offset.
            TTF_SetFontOutline(font, outline);
            if (SDL_Surface* rim = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white)) {
                stamp(outlineMask, rim, x - outline, y - outline);
                SDL_FreeSurface(rim);
            }
            TTF_SetFontOutline(font, 0);
        }
    }

    Mask shadowMask(0, 0);
    if (shadow) {
        // The shadow's shape is the union of fill and outline coverage. The offset is applied when
        // it is sampled, not here.
        Mask shape = fillMask;
        for (size_t i = 0; i < outlineMask.value.size(); ++i)
            shape.value[i] = std::max(shape.value[i], outlineMask.value[i]);
        shadowMask = blurred(std::move(shape), blur);
    }

    const ccColor4B fillColor = fill ? fill->fillColor : ccc4(255, 255, 255, 255);
    const bool gradient = fill && !fill->gradient.getStops().empty();
    result.pixels.resize(size_t(width) * height * 4);
    size_t line = 0;
    for (int y = 0; y < height; ++y) {
        // The current line advances as y passes the next line's top. The gradient position is the
        // fraction through that line: 5 rows below a top with lineSkip 20 gives 0.25.
        while (line + 1 < lineTops.size() && y >= lineTops[line + 1])
            ++line;
        ccColor4B color = fillColor;
        if (gradient && !lineTops.empty())
            color = fill->gradient.colorAt(float(y - lineTops[line]) / float(lineSkip));
        for (int x = 0; x < width; ++x) {
            const float shadowCover = shadow ? shadowMask.at(x - shadowX, y - shadowY) : 0.0f;
            const float outlineCover = outlineMask.at(x, y);
            const float fillCover = fillMask.at(x, y);
            // A pixel no layer covers stays clear, as the canvas starts.
            if (shadowCover <= 0 && outlineCover <= 0 && fillCover <= 0)
                continue;
            Pixel pixel;
            // The layers compose from bottom to top (shadow, then outline, then fill), each over
            // what lies beneath it.
            if (shadow) {
                const float grey = std::clamp(shadow->brightness, 0.0f, 1.0f);
                over(pixel, grey, grey, grey, std::clamp(shadow->alpha, 0.0f, 1.0f) * shadowCover);
            }
            if (outline > 0) {
                const ccColor4B& o = fill->outlineColor;
                over(pixel, o.r / 255.0f, o.g / 255.0f, o.b / 255.0f, o.a / 255.0f * outlineCover);
            }
            over(pixel, color.r / 255.0f, color.g / 255.0f, color.b / 255.0f,
                 color.a / 255.0f * fillCover);
            // The output is straight-alpha RGBA with rows running from the top.
            uint8_t* out = &result.pixels[(size_t(y) * width + x) * 4];
            out[0] = toByte(pixel.r);
            out[1] = toByte(pixel.g);
            out[2] = toByte(pixel.b);
            out[3] = toByte(pixel.a);
        }
    }
    return result;
}

} // namespace cocos2d
