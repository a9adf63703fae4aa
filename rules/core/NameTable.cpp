/*
 * Finds a name's position in a list, or -1 when it is absent. Two lookups scan the list in order,
 * and a hashed index serves the lookup that ignores case.
 */
#include "rules/core/NameTable.h"

#include "rules/core/NoCase.h"

#include <vector>

int32_t findNameNoCase(std::span<const std::string_view> names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (equalsNoCase(names[i], name))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t findNameExact(std::span<const std::string_view> names, std::string_view name) {
    // Empty list entries are skipped, so an empty name never matches.
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && names[i] == name)
            return static_cast<int32_t>(i);
    return -1;
}

NoCaseNameIndex::NoCaseNameIndex(std::span<const std::string_view> names) {
    std::vector<NameIndex<int32_t, NameCase::Ignored>::Entry> entries;
    entries.reserve(names.size());
    // Each value is the name's list position. A repeated name keeps its first position, as the
    // scan would. The names' bytes are not copied, so the list must outlive the index.
    for (size_t i = 0; i < names.size(); ++i)
        entries.push_back({names[i], static_cast<int32_t>(i)});
    mIndex.assign(entries);
}

int32_t NoCaseNameIndex::find(std::string_view name) const {
    const auto* found = mIndex.find(name);
    return found ? found->value : -1;
}
