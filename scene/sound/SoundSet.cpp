/*
 * Keeps a process-wide registry of sound sets. Each set is a weighted list of file variants with
 * volume and pitch ranges, plus a minimum interval between plays. Sets enter the registry from a
 * list file through loadSoundSets, or by name from a "sound/<name>" set file in find, and keep
 * their index until clear. Playing a set picks an entry by cumulative weight and plays its file
 * through SoundPlayback. It then sets the drawn volume and pitch on the started effect. The
 * interval check reads a replaceable clock.
 */
#include "scene/sound/SoundSet.h"

#include "scene/sound/SoundPlayback.h"

#include "content/DataPath.h"
#include "rules/core/RNG.h"

#include "platform/audio/SimpleAudioEngine.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unordered_map>

namespace {

struct Registry {
    std::vector<std::unique_ptr<SoundSet>> sets;
    // Maps each name to its index in sets. find consults this map before registering, so the first
    // set of a name wins and a later one under the same name is ignored.
    std::unordered_map<std::string, int32_t> byName;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SoundClock& soundClock() {
    static SoundClock current = steadySeconds;
    return current;
}

int32_t registerSet(const std::string& name, const XmlNode* element) {
    auto set = std::make_unique<SoundSet>();
    set->load(element);
    Registry& sets = registry();
    const auto index = static_cast<int32_t>(sets.sets.size());
    sets.sets.push_back(std::move(set));
    sets.byName.emplace(name, index);
    return index;
}

// Volume, then pitch, each drawn within its range.
std::pair<float, float> drawVolumeAndPitch(const SoundSetEntry& entry) {
    const auto volume =
        static_cast<float>(entry.mVolumeMin + gRng.rand() * (entry.mVolumeMax - entry.mVolumeMin));
    const auto pitch =
        static_cast<float>(entry.mPitchMin + gRng.rand() * (entry.mPitchMax - entry.mPitchMin));
    return {volume, pitch};
}

// Sets the drawn volume and pitch of an effect that started.
bool applyToEffect(bool started, int32_t id, std::pair<float, float> volumeAndPitch) {
    if (!started)
        return false;
    auto* engine = CocosDenshion::SimpleAudioEngine::sharedEngine();
    engine->setEffectVolume(static_cast<unsigned int>(id), volumeAndPitch.first);
    engine->setEffectPitch(static_cast<unsigned int>(id), volumeAndPitch.second);
    return true;
}

} // namespace

void SoundSetEntry::load(const XmlNode* element) {
    xmlAttrString(element, "filename", mFilename);
    xmlAttrInt(element, "weight", mWeight);
    float both = 0.0f;
    // A plain "volume" sets both bounds. volumeMin or volumeMax are read afterwards and override
    // one side, so an element may combine both forms.
    if (xmlAttrFloat(element, "volume", both))
        mVolumeMin = mVolumeMax = both;
    xmlAttrFloat(element, "volumeMin", mVolumeMin);
    xmlAttrFloat(element, "volumeMax", mVolumeMax);
    if (xmlAttrFloat(element, "pitch", both))
        mPitchMin = mPitchMax = both;
    xmlAttrFloat(element, "pitchMin", mPitchMin);
    xmlAttrFloat(element, "pitchMax", mPitchMax);
}

bool SoundSetEntry::play(int32_t& outId) const {
    const auto volumeAndPitch = drawVolumeAndPitch(*this);
    int32_t id = -1;
    const bool started = playSoundFile(mFilename, &id, false);
    // Only a started effect gets the drawn volume and pitch; otherwise outId is left untouched,
    // keeping the caller's -1 preset.
    if (!applyToEffect(started, id, volumeAndPitch))
        return false;
    outId = id;
    return true;
}

bool SoundSetEntry::playPanned(const cocos2d::CCPoint& position, int32_t& outId) const {
    const auto volumeAndPitch = drawVolumeAndPitch(*this);
    int32_t id = -1;
    const bool started = playSoundFilePanned(mFilename, position, &id, false);
    if (!applyToEffect(started, id, volumeAndPitch))
        return false;
    outId = id;
    return true;
}

int32_t SoundSet::find(const std::string& name, const XmlNode* element) {
    Registry& sets = registry();
    if (const auto found = sets.byName.find(name); found != sets.byName.end())
        return found->second;
    if (element != nullptr)
        return registerSet(name, element);
    // A name without a set file of its own is a sound file's: asking is no
    // fault, so a missing set file is not reported.
    const std::string setName = "sound/" + name;
    std::string path;
    dataFilePath(setName, path, "SoundSet");
    std::error_code error;
    if (!std::filesystem::exists(resolvePath(path), error))
        return -1;
    XMLHelper holder;
    XmlNode* root = nullptr;
    if (!loadXmlFile(setName, root, holder, "SoundSet") || root == nullptr)
        return -1;
    // A set file that loads is registered, so later lookups hit the map. A missing or unreadable
    // file is not remembered, and each later call checks the disk again.
    return registerSet(name, root);
}

bool SoundSet::play(int32_t index, int32_t* outId) {
    SoundSet* set = get(index);
    if (set == nullptr)
        return false;
    int32_t id = -1;
    if (const SoundSetEntry* entry = set->pickEntry();
        entry != nullptr && entry->play(id) && outId != nullptr)
        *outId = id;
    // True whenever the index names a set, even when nothing played: no entries, still within the
    // interval, or the file failed to start.
    return true;
}

bool SoundSet::playPanned(int32_t index, int32_t* outId, const cocos2d::CCPoint& position) {
    SoundSet* set = get(index);
    if (set == nullptr)
        return false;
    int32_t id = -1;
    if (const SoundSetEntry* entry = set->pickEntry();
        entry != nullptr && entry->playPanned(position, id) && outId != nullptr)
        *outId = id;
    return true;
}

SoundSet* SoundSet::get(int32_t index) {
    const Registry& sets = registry();
    if (index < 0 || index >= count())
        return nullptr;
    return sets.sets[static_cast<size_t>(index)].get();
}

int32_t SoundSet::count() {
    return static_cast<int32_t>(registry().sets.size());
}

void SoundSet::clear() {
    registry().sets.clear();
    registry().byName.clear();
}

void SoundSet::load(const XmlNode* element) {
    xmlAttrFloat(element, "minTimeBetweenPlays", mMinTimeBetweenPlays);
    for (const XmlNode* child = element->first_node(); child != nullptr;
         child = child->next_sibling()) {
        // Only element children named Sound become entries; text, comments and other elements are
        // skipped.
        if (child->type() != rapidxml::node_element || !xmlNameEquals(child, "Sound"))
            continue;
        auto entry = std::make_unique<SoundSetEntry>();
        entry->load(child);
        mEntries.push_back(std::move(entry));
    }
    // Cumulative weights; the sum stops at the largest int32_t.
    int64_t sum = 0;
    for (const auto& entry : mEntries) {
        // Weights 3, 0 and 5 become 3, 4 and 9. A weight below 1 counts as 1 so each entry keeps a
        // chance, and the capped sum still fits in int32_t.
        sum = std::min<int64_t>(sum + std::max(entry->mWeight, 1), INT32_MAX);
        entry->mWeight = static_cast<int32_t>(sum);
    }
}

const SoundSetEntry* SoundSet::pickEntry() {
    if (mEntries.empty())
        return nullptr;
    const double now = soundClockNow();
    // A pick within the minimum interval of the last one plays nothing and leaves the last play
    // time where it was.
    if (mMinTimeBetweenPlays > now - mLastPlayTime)
        return nullptr;
    mLastPlayTime = now;
    const int32_t total = mEntries.back()->mWeight;
    const auto r = static_cast<int32_t>(gRng.randInt(static_cast<uint32_t>(total - 1))) + 1;
    // The first entry whose cumulative weight reaches r is chosen: with cumulative 3, 4 and 9 and
    // r 4, the second entry plays. The last entry covers any r left over.
    for (const auto& entry : mEntries)
        if (entry->mWeight >= r)
            return entry.get();
    return mEntries.back().get();
}

bool loadSoundSets(std::string_view listName) {
    XMLHelper holder;
    XmlNode* root = nullptr;
    if (!loadXmlFile(listName, root, holder, "xml") || root == nullptr)
        return false;
    // Children that are not SoundSet elements, or have no name, are skipped; the list still counts
    // as loaded even if it names no set.
    for (const XmlNode* child = root->first_node(); child != nullptr;
         child = child->next_sibling()) {
        std::string name;
        if (child->type() == rapidxml::node_element && xmlNameEquals(child, "SoundSet") &&
            xmlAttrString(child, "name", name))
            SoundSet::find(name, child);
    }
    return true;
}

void setSoundClock(SoundClock clock) {
    // An empty clock restores the steady clock rather than leaving soundClock uncallable.
    soundClock() = clock ? std::move(clock) : SoundClock(steadySeconds);
}

double soundClockNow() {
    return soundClock()();
}
