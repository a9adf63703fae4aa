/*
 * Reads buff definitions from XML and applies them during play. BuffInfo::load walks an element's
 * children, handing flag elements to a key index built from cBuffFlagKeys, ConsumeType and Aura to
 * name lookups, and each Effect child to a BuffEffect that is kept only if it loads. A BuffEffect
 * turns its attributes into positions in the name tables below and its text into mValue.
 * applyStatEffects folds matching effects into a value, and the two collect calls refill
 * per-thread lists that linkedAttachProtos and unequipProtos return, so each accessor must be read
 * after its collect on the same thread.
 */
#include "content/protos/BuffInfo.h"

#include "content/protos/AuraType.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoFields.h"
#include "rules/core/NameTable.h"

#include <cstdio>

// The position at which findNameExact finds a type attribute's text is stored as mType, so this
// order is the numbering that mType is compared against.
const std::array<std::string_view, 12> cBuffEffectTypeNames = {
    "modifyStat",
    "heal",
    "redirect",
    "physicalEvasion",
    "rangeIncrease",
    "addShields",
    "barrier",
    "terminateAOE",
    "untargettable",
    "untargettableAtRange",
    "attachProtoToLinkedUnits",
    "UnequipProto",
};

// Positions here are the stat numbers stored in mTarget and matched by applyStatEffects, so
// entries keep their places.
const std::array<std::string_view, 17> cBuffStatNames = {
    "Hitpoints",        "MaxHitpoints", "Power",        "Defense",         "Resist",
    "Charge",           "RoleBonus",    "TeamBonus",    "PremiumBonus",    "Shields",
    "PhysicalWeakness", "Spikes",       "RangedSpikes", "SplashReduction", "NonVictoryDamage",
    "" /* a proto */,   "MoveRange",
};

// The position found here becomes mConsumeType.
const std::array<std::string_view, 13> cBuffConsumeTypeNames = {
    "Use",         "Action",          "Damaged",      "Triggered",      "PowerUsingAction",
    "ZeroShields", "DamagedPhysical", "ActionOrMove", "ActionOrDamage", "ActionOrMoveOrDamage",
    "EndOfTurn",   "EndOfEnemyTurn",  "Move",
};

namespace {

using P = BuffInfo;
using K = FieldKind;

// Child elements named here are read into the member beside them before the named children in
// BuffInfo::load are tried.
const FieldKey<P> cBuffFlagKeys[] = {
    {"OnePerCaster", K::Presence, &P::mOnePerCaster},
    {"DiesWithCaster", K::Presence, &P::mDiesWithCaster},
    {"ConsumesAllOthers", K::Presence, &P::mConsumesAllOthers},
    {"UpgradesPuppet", K::Presence, &P::mUpgradesPuppet},
    {"UnequipWithOngoingEnd", K::Presence, &P::mUnequipWithOngoingEnd},
    {"EquipWithOngoingBegin", K::Presence, &P::mEquipWithOngoingBegin},
};

// The two collect operations' lists, each thread's own: the rules play on
// several threads at once, each reading its list right after its call.
thread_local std::vector<int32_t> gLinkedAttachProtos;
thread_local std::vector<int32_t> gUnequipProtos;

// Prints the message and returns false, so a load can report and stop in one statement.
bool fail(const char* message) {
    std::printf("**> %s\n", message);
    return false;
}

} // namespace

BuffEffect::~BuffEffect() = default;

bool BuffEffect::load(const XmlNode* element) {
    if (!element)
        return false;
    // mValue comes from the element's text, read before any attribute.
    mValue = parseFloatText(xmlText(element));
    for (const XmlAttribute* attribute = element->first_attribute(); attribute;
         attribute = attribute->next_attribute()) {
        const std::string value = xmlText(attribute);
        if (xmlNameEquals(attribute, "type")) {
            mType = findNameExact(cBuffEffectTypeNames, value);
            if (mType < 0)
                return fail("invalid buff effect type");
        } else if (xmlNameEquals(attribute, "target")) {
            // The target branch tests mType, so a proto target is accepted only when the type
            // attribute comes before the target attribute in the file; otherwise it fails as an
            // invalid target.
            const int32_t stat = findNameExact(cBuffStatNames, value);
            if (stat >= 0) {
                mTarget = stat;
            } else if (mType == cBuffAttachProtoToLinkedUnits || mType == cBuffUnequipProto) {
                // The target is a proto; one that does not resolve matches nothing.
                mTargetProto = Database::getProtoIdByName(value);
                if (mTargetProto >= 0)
                    mTarget = cStatProto;
            } else {
                return fail("invalid buff target type");
            }
        } else if (xmlNameEquals(attribute, "relativity")) {
            // Relativity names are matched exactly, with case.
            if (value == "multiply")
                mRelativity = cRelativityMultiply;
            else if (value == "absolute")
                mRelativity = cRelativityAbsolute;
            else if (value == "increaseTo")
                mRelativity = cRelativityIncreaseTo;
            else
                return fail("invalid buff relativity type");
        } else if (xmlNameEquals(attribute, "attachProto")) {
            // The id is stored as returned, with no check that the name resolved.
            mAttachProto = Database::getProtoIdByName(value);
        }
    }
    // An effect whose type is still negative after the walk is refused, naming the element.
    if (mType < 0) {
        const std::string name(element->name(), element->name_size());
        std::printf("**> improperly specified buff effect for %s\n", name.c_str());
        return false;
    }
    return true;
}

BuffInfo::~BuffInfo() = default;

bool BuffInfo::load(const XmlNode* element) {
    if (!element)
        return false;
    // Range is read only when the attribute is present.
    if (const XmlAttribute* range = xmlFindAttribute(element, "Range"))
        readFieldValue(range, FieldKind::Int, mRange);
    // Built once, on the first load, and shared by later calls.
    static const FieldKeyIndex<BuffInfo> flagKeys(cBuffFlagKeys);
    for (const XmlNode* child = element->first_node(); child; child = child->next_sibling()) {
        // Comments and other non-element children are skipped.
        if (child->type() != rapidxml::node_element)
            continue;
        if (flagKeys.read(*this, child))
            continue;
        if (xmlNameEquals(child, "ConsumeType")) {
            // An unknown consume type is ignored and the earlier value kept, unlike a bad effect,
            // which is reported.
            const int32_t consume = findNameExact(cBuffConsumeTypeNames, xmlText(child));
            if (consume >= 0)
                mConsumeType = consume;
        } else if (xmlNameEquals(child, "Effect")) {
            auto effect = std::make_unique<BuffEffect>();
            // An effect that fails to load is dropped while the buff still loads: this method
            // returns true for any non-null element.
            if (effect->load(child))
                mEffects.push_back(std::move(effect));
        } else if (xmlNameEquals(child, "Aura")) {
            mAuraType = auraTypeFromName(xmlText(child));
        }
    }
    return true;
}

// Effects apply in file order, each with amount mValue × factor: starting at 10 with multiply 2
// then absolute 5 gives 25, while the reverse order gives 30.
void BuffInfo::applyStatEffects(int32_t effectType, int32_t stat, float& value,
                                float factor) const {
    for (const auto& effect : mEffects) {
        if (!effect || effect->mType != effectType || effect->mTarget != stat)
            continue;
        const float amount = effect->mValue * factor;
        switch (effect->mRelativity) {
        case cRelativityMultiply:
            value *= amount;
            break;
        case cRelativityAbsolute:
            value += amount;
            break;
        case cRelativityIncreaseTo:
            if (value < amount) // an unordered compare leaves the value
                value = amount;
            break;
        // An unrecognised relativity leaves the value unchanged.
        default:
            break;
        }
    }
}

// An effect whose target proto is negative is collected for every protoId; each call replaces the
// list of the previous one.
int32_t BuffInfo::collectLinkedAttachProtos(int32_t protoId) const {
    gLinkedAttachProtos.clear();
    for (const auto& effect : mEffects)
        if (effect && effect->mType == cBuffAttachProtoToLinkedUnits &&
            (effect->mTargetProto < 0 || effect->mTargetProto == protoId))
            gLinkedAttachProtos.push_back(effect->mAttachProto);
    return static_cast<int32_t>(gLinkedAttachProtos.size());
}

// Every unequip effect's target proto is collected, negative ids included.
int32_t BuffInfo::collectUnequipProtos() const {
    gUnequipProtos.clear();
    for (const auto& effect : mEffects)
        if (effect && effect->mType == cBuffUnequipProto)
            gUnequipProtos.push_back(effect->mTargetProto);
    return static_cast<int32_t>(gUnequipProtos.size());
}

bool BuffInfo::hasEffectOfType(int32_t effectType) const {
    for (const auto& effect : mEffects)
        if (effect && effect->mType == effectType)
            return true;
    return false;
}

// The list filled by this thread's latest collect call; a later call on the same thread changes
// what the reference shows.
const std::vector<int32_t>& BuffInfo::linkedAttachProtos() {
    return gLinkedAttachProtos;
}

const std::vector<int32_t>& BuffInfo::unequipProtos() {
    return gUnequipProtos;
}
