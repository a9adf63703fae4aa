#include "platform/render/CCFrameDamage.h"

#include <algorithm>
#include <unordered_map>

namespace cocos2d {

namespace {

// Two rectangles are joined when their union is at most this many pixels
// larger than both together: a pass of its own costs about as much.
constexpr long long kJoinSlack = 64 * 64;

// Marks, in each list, the draws the other list has too: the first
// occurrences of each signature, as many as both have.
void matchDraws(const std::vector<ccDrawSignature>& a, const std::vector<ccDrawSignature>& b,
                std::vector<bool>& aMatched, std::vector<bool>& bMatched) {
    std::unordered_map<uint64_t, size_t> inB;
    for (const ccDrawSignature& draw : b)
        ++inB[draw.hash];
    std::unordered_map<uint64_t, size_t> matched;
    aMatched.assign(a.size(), false);
    for (size_t i = 0; i < a.size(); ++i) {
        const auto found = inB.find(a[i].hash);
        if (found != inB.end() && found->second > 0) {
            --found->second;
            ++matched[a[i].hash];
            aMatched[i] = true;
        }
    }
    bMatched.assign(b.size(), false);
    for (size_t i = 0; i < b.size(); ++i) {
        const auto found = matched.find(b[i].hash);
        if (found != matched.end() && found->second > 0) {
            --found->second;
            bMatched[i] = true;
        }
    }
}

} // namespace

bool ccPixelRect::intersects(const ccPixelRect& other) const {
    return !empty() && !other.empty() && x < other.x + other.width && other.x < x + width &&
           y < other.y + other.height && other.y < y + height;
}

ccPixelRect ccPixelRect::intersected(const ccPixelRect& other) const {
    if (!intersects(other))
        return ccPixelRect{};
    const int left = std::max(x, other.x);
    const int bottom = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int top = std::min(y + height, other.y + other.height);
    return ccPixelRect{left, bottom, right - left, top - bottom};
}

ccPixelRect ccPixelRect::united(const ccPixelRect& other) const {
    if (empty())
        return other;
    if (other.empty())
        return *this;
    const int left = std::min(x, other.x);
    const int bottom = std::min(y, other.y);
    const int right = std::max(x + width, other.x + other.width);
    const int top = std::max(y + height, other.y + other.height);
    return ccPixelRect{left, bottom, right - left, top - bottom};
}

ccFrameDamage ccCompareFrames(const std::vector<ccDrawSignature>& last,
                              const std::vector<ccDrawSignature>& next) {
    std::vector<bool> lastMatched;
    std::vector<bool> nextMatched;
    matchDraws(last, next, lastMatched, nextMatched);
    // The shared draws must keep their order.
    size_t j = 0;
    for (size_t i = 0; i < next.size(); ++i) {
        if (!nextMatched[i])
            continue;
        while (j < last.size() && !lastMatched[j])
            ++j;
        if (j == last.size() || last[j].hash != next[i].hash)
            return ccFrameDamage{true, {}};
        ++j;
    }
    ccFrameDamage damage;
    for (size_t i = 0; i < last.size(); ++i)
        if (!lastMatched[i] && !last[i].box.empty())
            damage.rects.push_back(last[i].box);
    for (size_t i = 0; i < next.size(); ++i)
        if (!nextMatched[i] && !next[i].box.empty())
            damage.rects.push_back(next[i].box);
    return damage;
}

void ccMergeRects(std::vector<ccPixelRect>& rects, size_t maxRects) {
    rects.erase(std::remove_if(rects.begin(), rects.end(),
                               [](const ccPixelRect& rect) { return rect.empty(); }),
                rects.end());
    const auto joinable = [](const ccPixelRect& a, const ccPixelRect& b) {
        return a.intersects(b) || a.united(b).area() <= a.area() + b.area() + kJoinSlack;
    };
    // Pairs are joined in order: always the first joinable pair (by its
    // first rectangle, then its second) into its first. No pair of a
    // rectangle before i is joinable; after a join only the grown rectangle
    // can make one, so only it is checked against those before it, rather
    // than every pair again (which cost a frame of many moving parts
    // noticeably).
    size_t i = 0;
    while (i < rects.size()) {
        size_t k = i + 1;
        while (k < rects.size() && !joinable(rects[i], rects[k]))
            ++k;
        if (k == rects.size()) {
            ++i;
            continue;
        }
        rects[i] = rects[i].united(rects[k]);
        rects.erase(rects.begin() + std::ptrdiff_t(k));
        for (size_t before = 0; before < i;) {
            if (!joinable(rects[before], rects[i])) {
                ++before;
                continue;
            }
            rects[before] = rects[before].united(rects[i]);
            rects.erase(rects.begin() + std::ptrdiff_t(i));
            i = before;
            before = 0;
        }
    }
    if (rects.size() > maxRects) {
        ccPixelRect all;
        for (const ccPixelRect& rect : rects)
            all = all.united(rect);
        rects.assign(1, all);
    }
}

} // namespace cocos2d
