#pragma once

// A text of a proto (art, sounds, puppet names): a view of null-terminated
// bytes that outlive it, either a literal or a copy kept by the database
// until it is cleared. Protos are read thousands at a time and their texts
// never change afterwards, so each text is copied once into a large shared
// block rather than into a heap string of its own.

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class ProtoText {
public:
    constexpr ProtoText() = default;
    // A literal, for defaults and tests; any other text is kept by a
    // TextArena.
    consteval ProtoText(const char* literal)
        : mData(literal), mSize(std::char_traits<char>::length(literal)) {}

    // size bytes at data followed by a '\0', which stay as they are for the
    // life of the text.
    static ProtoText ofKeptBytes(const char* data, size_t size) { return ProtoText(data, size); }

    const char* c_str() const { return mData; }
    const char* data() const { return mData; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    std::string_view view() const { return {mData, mSize}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(mData, mSize); }

    friend bool operator==(const ProtoText& a, const ProtoText& b) { return a.view() == b.view(); }
    friend bool operator==(const ProtoText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ProtoText& a, const char* b) { return a.view() == b; }
    // A list of texts against a list of strings, element by element.
    friend bool operator==(const std::vector<ProtoText>& texts,
                           const std::vector<std::string>& strings) {
        return std::equal(texts.begin(), texts.end(), strings.begin(), strings.end());
    }
    friend std::ostream& operator<<(std::ostream& out, const ProtoText& text);

private:
    constexpr ProtoText(const char* data, size_t size) : mData(data), mSize(size) {}

    const char* mData = "";
    size_t mSize = 0;
};
