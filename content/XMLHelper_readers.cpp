// The typed readers of element and attribute names and values.

#include "content/XMLHelper.h"

#include "rules/core/NoCase.h"
#include "content/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace {

// A null node reads as an empty view, so every reader treats a missing node exactly like an empty
// value.
std::string_view valueOf(const XmlBase* node) {
    return node ? std::string_view(node->value(), node->value_size()) : std::string_view();
}

// The value's leading decimal number; false only when it is out of range.
bool readNumber(const XmlBase* node, long long& out) {
    // errno is cleared first so that a stale ERANGE left by an earlier call cannot fail an
    // in-range value; only ERANGE counts, so text with no digits still succeeds.
    errno = 0;
    out = strtollText(valueOf(node));
    return errno != ERANGE;
}

// The reader runs only when the attribute exists, so a missing attribute leaves out untouched,
// just as a failed read does.
template <typename T>
bool readAttribute(const XmlNode* element, const char* name, T& out,
                   bool (*reader)(const XmlBase*, T&)) {
    const XmlAttribute* attribute = xmlFindAttribute(element, name);
    return attribute && reader(attribute, out);
}

// out is written even when the range check fails; callers pass a local here so their own output
// stays untouched.
bool readInRange(const XmlBase* node, long long low, long long high, long long& out) {
    return readNumber(node, out) && out >= low && out <= high;
}

} // namespace

XmlAttribute* xmlFindAttribute(const XmlNode* element, const char* name) {
    // rapidxml's lookup with size 0 measures name itself, and true makes the match case-sensitive.
    return element ? element->first_attribute(name, 0, true) : nullptr;
}

void xmlFindAttributes(const XmlNode* element, std::span<const std::string_view> names,
                       std::span<const XmlAttribute*> found) {
    // Cleared first so that names with no attribute stay null, and all stay null for a null
    // element.
    std::fill(found.begin(), found.end(), nullptr);
    if (!element)
        return;
    for (const XmlAttribute* attribute = element->first_attribute(); attribute;
         attribute = attribute->next_attribute()) {
        const std::string_view name(attribute->name(), attribute->name_size());
        for (size_t i = 0; i < names.size(); ++i) {
            // The !found[i] test keeps the first attribute of each name; the break lets one
            // attribute fill at most one slot.
            if (!found[i] && names[i] == name) {
                found[i] = attribute;
                break;
            }
        }
    }
}

bool xmlValueInt(const XmlBase* node, int32_t& out) {
    long long value = 0;
    // readNumber gives a long long, so int32 limits are checked here: "3000000000" reads without
    // ERANGE but is refused.
    if (!readInRange(node, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                     value))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool xmlValueInt64(const XmlBase* node, int64_t& out) {
    long long value = 0;
    if (!readNumber(node, value))
        return false;
    out = value;
    return true;
}

bool xmlValueByte(const XmlBase* node, uint8_t& out) {
    long long value = 0;
    // For example "300" reads as 300, fails the 0..255 check and leaves out as it was.
    if (!readInRange(node, 0, 255, value))
        return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool xmlValueFloat(const XmlBase* node, float& out) {
    errno = 0;
    const double value = strtodText(valueOf(node));
    if (errno == ERANGE)
        return false;
    // A value inside double's range can still overflow float: "1e39" becomes infinite and is
    // refused, while text that is already infinite passes.
    const float narrowed = static_cast<float>(value);
    if (std::isinf(narrowed) && !std::isinf(value))
        return false;
    out = narrowed;
    return true;
}

bool xmlValueBool(const XmlBase* node, bool& out) {
    const std::string_view text = valueOf(node);
    // "1" and "0" must match exactly, so " 1" or "01" are not booleans; only the words ignore
    // case.
    if (text == "1" || equalsNoCase(text, "true"))
        out = true;
    else if (text == "0" || equalsNoCase(text, "false"))
        out = false;
    else
        return false;
    return true;
}

bool xmlAttrString(const XmlNode* element, const char* name, std::string& out) {
    const XmlAttribute* attribute = xmlFindAttribute(element, name);
    if (!attribute)
        return false;
    // The value is copied, so out stays valid after the holder is cleared; a present but empty
    // attribute gives "" and true.
    out = valueOf(attribute);
    return true;
}

bool xmlAttrInt(const XmlNode* element, const char* name, int32_t& out) {
    return readAttribute(element, name, out, xmlValueInt);
}

bool xmlAttrFloat(const XmlNode* element, const char* name, float& out) {
    return readAttribute(element, name, out, xmlValueFloat);
}

bool xmlAttrBool(const XmlNode* element, const char* name, bool& out) {
    return readAttribute(element, name, out, xmlValueBool);
}

bool xmlAttrByte(const XmlNode* element, const char* name, uint8_t& out) {
    return readAttribute(element, name, out, xmlValueByte);
}
