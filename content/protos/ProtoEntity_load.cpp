// ProtoEntity::load: the walk over an entity element's children.

#include "content/protos/ProtoEntity.h"

#include "content/BConfig.h"
#include "content/LocalizedStrings.h"
#include "content/RegisteredOptions.h"
#include "content/protos/Database.h"
#include "content/protos/ImpactType.h"
#include "content/protos/ProtoFields.h"
#include "puppet/PuppetRegistry.h"
#include "rules/core/EntityState.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using P = ProtoEntity;
using K = FieldKind;

// The children read straight into one member.
const FieldKey<P> cEntityKeys[] = {
    {"Art", K::Text, &P::mArt},
    {"Art2", K::Text, &P::mArt2},
    {"Portrait", K::Text, &P::mPortrait},
    {"LargePortrait", K::Text, &P::mLargePortrait},
    {"Class", K::Text, &P::mClassName},
    {"Hitpoints", K::Int, &P::mHitPoints},
    {"Defense", K::Int, &P::mDefense},
    {"Resist", K::Int, &P::mResist},
    {"Power", K::Int, &P::mPower},
    {"MoveRange", K::Int, &P::mMoveRange},
    {"MinRange", K::Int, &P::mMinRange},
    {"MaxRange", K::Int, &P::mMaxRange},
    {"AOERadius", K::Int, &P::mAOERadius},
    {"MaxCharge", K::Int, &P::mMaxCharge},
    {"DeployCost", K::Int, &P::mDeployCost},
    {"RoleBonus", K::Float, &P::mRoleBonus},
    {"TeamBonus", K::Float, &P::mTeamBonus},
    {"PremiumBonus", K::Float, &P::mPremiumBonus},
    {"HealingDrain", K::Float, &P::mHealingDrain},
    {"TransferToAllies", K::Float, &P::mTransferToAllies},
    {"HealRangeMultiplier", K::Float, &P::mHealRangeMultiplier},
    {"BigAttackMultiplierThreshold", K::Float, &P::mBigAttackMultiplierThreshold},
    {"RaiseDead", K::ProtoRef, &P::mRaiseDeadProto},
    {"EquipAnim", K::Anim, &P::mEquipAnim},
    {"UnequipAnim", K::Anim, &P::mUnequipAnim},
    {"BlendAnimFromEquip", K::Anim, &P::mBlendAnimFromEquip},
    {"DeploySound", K::Text, &P::mDeploySound},
    {"SelectSound", K::Text, &P::mSelectSound},
    {"PickUpSound", K::Text, &P::mPickUpSound},
    // Stand-alone flags: their presence sets or clears the bit.
    {"KeepsPlayerInGame", K::Presence, &P::mKeepsPlayerInGame},
    {"NotSelectable", K::Clear, &P::mSelectable},
    {"NotHealable", K::Clear, &P::mHealable},
    {"NotKnockbackable", K::Clear, &P::mKnockbackable},
    {"CantTeleportWith", K::Clear, &P::mCanTeleportWith},
    {"NotEquippable", K::Clear, &P::mEquippable},
    {"VictoryUnit", K::Presence, &P::mVictoryUnit},
    {"SoulLeech", K::Presence, &P::mSoulLeech},
    {"DiesOnKnockOut", K::Presence, &P::mDiesOnKnockOut},
    {"CanDualWield", K::Presence, &P::mCanDualWield},
    {"CanBeDeployedTo", K::Presence, &P::mCanBeDeployedTo},
    {"Vaporize", K::Presence, &P::mVaporize},
    {"AutoStomp", K::Presence, &P::mAutoStomp},
    {"OverrideEquippableFlag", K::Presence, &P::mOverrideEquippableFlag},
    {"ReplaceEquip", K::Presence, &P::mReplaceEquip},
    {"MultiEquip", K::Presence, &P::mMultiEquip},
    {"ShowMeleeSlashEffect", K::Presence, &P::mShowMeleeSlashEffect},
    {"Bloodrage", K::Presence, &P::mBloodrage},
    {"IgnoresEquipClassRestrictions", K::Presence, &P::mIgnoresEquipClassRestrictions},
    {"CannotStomp", K::Clear, &P::mCanStomp},
    {"TriggersStrongerBloodrage", K::Presence, &P::mTriggersStrongerBloodrage},
    {"AutoKnockback", K::Presence, &P::mAutoKnockback},
    {"CanTargetStealthedUnits", K::Presence, &P::mCanTargetStealthedUnits},
    {"CanRespawn", K::Presence, &P::mCanRespawn},
    {"APForStomp", K::Presence, &P::mAPForStomp},
};

// CanHeal's attributes, read by canHealKeys.readAttributes. The two ProtoRef entries store the id
// of the proto with exactly that name, or -1 when there is none. Because pass 1 of the database
// assigns every id first, a reference to a proto later in the file also resolves.
const FieldKey<P> cCanHealKeys[] = {
    {"AttachHealProto", K::ProtoRef, &P::mHealAttachProto},
    {"LinkedFullHealthAttachProtoID", K::ProtoRef, &P::mLinkedFullHealthAttachProto},
    {"allowCrystalHealing", K::Bool, &P::mAllowCrystalHealing},
    {"bindingHeal", K::Float, &P::mBindingHeal},
    {"AllowFullHealthTarget", K::Bool, &P::mAllowFullHealthTarget},
    {"AllowFullHealthLinkedTarget", K::Bool, &P::mAllowFullHealthLinkedTarget},
    {"HealStructuresOnly", K::Bool, &P::mHealStructuresOnly},
};

// CanRevive's attributes. RespawnRevive is a Presence key, so the attribute sets the flag whatever
// its value is.
const FieldKey<P> cCanReviveKeys[] = {
    {"hpMultiplier", K::Float, &P::mReviveHPMultiplier},
    {"RespawnRevive", K::Presence, &P::mRespawnRevive},
};

// Ongoing's attributes. The StopOn flags default to true, so only an explicit false value clears
// them.
const FieldKey<P> cOngoingKeys[] = {
    {"Attack", K::Bool, &P::mOngoingAttack},
    {"Heal", K::Bool, &P::mOngoingHeal},
    {"Range", K::Int, &P::mOngoingRange},
    {"StopOnMove", K::Bool, &P::mStopOnMove},
    {"StopOnAttack", K::Bool, &P::mStopOnAttack},
    {"StopOnDamage", K::Bool, &P::mStopOnDamage},
    {"DontStopOnLinkTarget", K::Bool, &P::mDontStopOnLinkTarget},
    {"LinkArt", K::Text, &P::mLinkArt},
    {"LinkArt2", K::Text, &P::mLinkArt2},
    {"OngoingMultiplier", K::Float, &P::mOngoingMultiplier},
};

// AutoAttach's attributes. The AutoAttach handler resets mAutoAttachProto to -1 before these are
// read.
const FieldKey<P> cAutoAttachKeys[] = {
    {"attachProto", K::ProtoRef, &P::mAutoAttachProto},
    {"endOfMyTurn", K::Bool, &P::mAutoAttachAtEndOfMyTurn},
    {"endOfOpponentTurn", K::Bool, &P::mAutoAttachAtEndOfOpponentTurn},
};

// The children read by a handler of their own.
enum class Child {
    Type,
    DeployEffect,
    Atlas,
    Puppet,
    DamageType,
    AttackInfo,
    ProjectileInfo,
    HelperIconInfo,
    BuffInfo,
    AllyAbility,
    DeployInfo,
    AnchorPoint,
    CanHeal,
    CanRevive,
    BonusRange,
    DeployToEntityState,
    EquipCategory,
    EffectOverride,
    Ongoing,
    AutoAttach,
};

// The names of the children that have handlers. Each name here and each key in cEntityKeys go into
// the one index built from childReadEntries, so a name belongs in only one of the two tables.
const std::pair<std::string_view, Child> cChildNames[] = {
    {"Type", Child::Type},
    {"DeployEffect", Child::DeployEffect},
    {"Atlas", Child::Atlas},
    {"Puppet", Child::Puppet},
    {"DamageType", Child::DamageType},
    {"AttackInfo", Child::AttackInfo},
    {"ProjectileInfo", Child::ProjectileInfo},
    {"HelperIconInfo", Child::HelperIconInfo},
    {"BuffInfo", Child::BuffInfo},
    {"AllyAbility", Child::AllyAbility},
    {"DeployInfo", Child::DeployInfo},
    {"AnchorPoint", Child::AnchorPoint},
    {"CanHeal", Child::CanHeal},
    {"CanRevive", Child::CanRevive},
    {"BonusRange", Child::BonusRange},
    {"DeployToEntityState", Child::DeployToEntityState},
    {"EquipCategory", Child::EquipCategory},
    {"EffectOverride", Child::EffectOverride},
    {"Ongoing", Child::Ongoing},
    {"AutoAttach", Child::AutoAttach},
};

// Every child name of an entity: a key read straight into its member, or a
// child read by its handler. One look-up per child.
struct ChildRead {
    // Points into the static array cEntityKeys, so the pointer stays valid for as long as the
    // index is used.
    const FieldKey<P>* key; // null for a child with a handler
    Child child;
};

// Builds the entries in two runs: first the keyed members, then the handled children. A keyed
// entry carries Child::Type only as filler, because load checks key before it reads child.
std::vector<NameIndex<ChildRead>::Entry> childReadEntries() {
    std::vector<NameIndex<ChildRead>::Entry> entries;
    for (const FieldKey<P>& key : cEntityKeys)
        entries.push_back({key.name, {&key, Child::Type}});
    // A handled child has a null key, which sends load to the switch.
    for (const auto& [name, child] : cChildNames)
        entries.push_back({name, {nullptr, child}});
    return entries;
}

// A new part with its defaults reads the child and replaces the proto's part;
// a part that refuses its element is dropped.
template <class Part> void loadPart(std::unique_ptr<Part>& part, const XmlNode* child) {
    // Every occurrence of the child replaces the part with a new one that has its defaults. If a
    // later occurrence refuses its element, the proto ends up with no part at all, even when an
    // earlier occurrence had loaded.
    part = std::make_unique<Part>();
    if (!part->load(child))
        part.reset();
}

// Reads the config option each time it is called; loadPuppet calls it once for each Puppet child.
bool preloadPuppets() {
    return BConfig::instance().isSetById(cOptPreloadPuppets);
}

} // namespace

// One walk over the children in document order. A key that is met again overwrites the earlier
// value. Order matters for AttackInfo, which only a preceding Type of unit or power makes room
// for. A refused AttackInfo stops the walk at once, and the localized texts are then not read.
bool ProtoEntity::load(const XmlNode* element) {
    if (!element)
        return false;
    // Built on the first call and reused for every proto after that. childEntries must outlive
    // children, so it is also static.
    static const std::vector<NameIndex<ChildRead>::Entry> childEntries = childReadEntries();
    static const NameIndex<ChildRead> children(childEntries);
    static const FieldKeyIndex<ProtoEntity> canHealKeys(cCanHealKeys);
    static const FieldKeyIndex<ProtoEntity> canReviveKeys(cCanReviveKeys);
    static const FieldKeyIndex<ProtoEntity> ongoingKeys(cOngoingKeys);
    static const FieldKeyIndex<ProtoEntity> autoAttachKeys(cAutoAttachKeys);
    for (const XmlNode* child = element->first_node(); child; child = child->next_sibling()) {
        // Text, comment and other non-element nodes are skipped.
        if (child->type() != rapidxml::node_element)
            continue;
        // Names match exactly. A child whose name is not in either table is ignored without any
        // message.
        const auto* entry = children.find(std::string_view(child->name(), child->name_size()));
        if (!entry)
            continue;
        // A plain key reads the child's value into its member and needs nothing more.
        if (entry->value.key) {
            readKeyedValue(*this, *entry->value.key, child);
            continue;
        }
        switch (entry->value.child) {
        case Child::Type:
            loadType(child);
            break;
        case Child::DeployEffect:
            // The name is kept in the database's text store. The attribute's presence alone sets
            // the flag, and nothing here ever clears it again.
            mDeployEffect = Database::keepText(xmlValueView(child));
            if (xmlFindAttribute(child, "alternateAnimVersusCrystal"))
                mAlternateAnimVersusCrystal = true;
            break;
        case Child::Atlas:
            // Unlike loadPart, the result of load is not checked, so the atlas stays attached
            // whatever load returned.
            mAtlas = std::make_unique<AtlasInfo>();
            mAtlas->load(child);
            break;
        case Child::Puppet:
            loadPuppet(child);
            break;
        case Child::DamageType:
            // The words are compared exactly, "physical" in lower case and "Magic" with a capital.
            // Any other word leaves mDamageType as it was, so -1 by default.
            if (xmlValueEquals(child, "physical"))
                mDamageType = cDamagePhysical;
            else if (xmlValueEquals(child, "Magic"))
                mDamageType = cDamageMagic;
            break;
        case Child::AttackInfo:
            // mAttackInfo exists only once a Type of unit or power has been read. An AttackInfo
            // placed before its Type, or in any other kind of proto, is reported and skipped. A
            // refusal returns false at once.
            if (!mAttackInfo)
                std::printf("**> AttackInfo of '%s' ignored: the proto has no attack part\n",
                            mName.c_str());
            else if (!mAttackInfo->load(child))
                return false;
            break;
        case Child::ProjectileInfo:
            loadPart(mProjectileInfo, child);
            break;
        case Child::HelperIconInfo:
            loadPart(mHelperIconInfo, child);
            break;
        case Child::BuffInfo:
            loadPart(mBuffInfo, child);
            break;
        case Child::AllyAbility:
            loadPart(mAllyAbility, child);
            break;
        case Child::DeployInfo:
            loadPart(mDeployInfo, child);
            break;
        case Child::AnchorPoint:
            // The two coordinates are read independently of each other.
            xmlAttrFloat(child, "x", mAnchorPoint.x);
            xmlAttrFloat(child, "y", mAnchorPoint.y);
            break;
        case Child::CanHeal:
            // The element's presence alone turns healing on, even when it has no attributes.
            mCanHeal = true;
            canHealKeys.readAttributes(*this, child);
            break;
        case Child::CanRevive:
            mCanRevive = true;
            canReviveKeys.readAttributes(*this, child);
            break;
        case Child::BonusRange:
            xmlAttrInt(child, "X", mBonusRangeX);
            xmlAttrInt(child, "Y", mBonusRangeY);
            break;
        case Child::DeployToEntityState:
            mDeployToEntityState = entityStateFromName(xmlValueView(child));
            break;
        case Child::EquipCategory:
            mEquipCategory = PuppetRegistry::categoryIndex(xmlValueView(child));
            break;
        case Child::EffectOverride:
            loadEffectOverride(child);
            break;
        case Child::Ongoing:
            // Unlike CanHeal and CanRevive, no flag is set by presence: only the attributes that
            // are given change anything.
            ongoingKeys.readAttributes(*this, child);
            break;
        case Child::AutoAttach:
            // The reset means a second AutoAttach without attachProto drops the earlier proto. The
            // two turn flags are not reset, so earlier values of those carry over.
            mAutoAttachProto = -1;
            autoAttachKeys.readAttributes(*this, child);
            break;
        }
    }
    // Runs after every child has been read. It depends on mName, which the database set before it
    // called load.
    loadLocalizedTexts();
    return true;
}

void ProtoEntity::loadType(const XmlNode* child) {
    // A name that is not a known type gives -1.
    mType = entityTypeFromName(xmlValueView(child));
    // A unit or power gets a fresh attack part, and that replaces any AttackInfo data read before.
    // Any other type leaves an existing part in place.
    if (mType == cEntityUnit || mType == cEntityPower)
        mAttackInfo = std::make_unique<ProtoAttackInfo>();
}

void ProtoEntity::loadPuppet(const XmlNode* child) {
    // With preloading on, the handle is loaded now and the name is not kept. Otherwise only the
    // name is kept, and the handle stays -1 until first use.
    const bool preload = preloadPuppets();
    if (preload)
        mPuppetHandle = PuppetRegistry::loadPuppet(xmlText(child));
    else
        mPuppetName = Database::keepText(xmlValueView(child));
    loadUpgrades(child, preload);
}

void ProtoEntity::loadUpgrades(const XmlNode* puppet, bool preload) {
    // Visits only the children named Upgrade, in document order.
    for (const XmlNode* upgrade = puppet->first_node("Upgrade"); upgrade;
         upgrade = upgrade->next_sibling("Upgrade")) {
        // The -1 keeps mUpgradePuppetHandles the same length as mUpgradePuppetNames, so index i of
        // one matches index i of the other.
        if (!preload) {
            mUpgradePuppetNames.push_back(Database::keepText(xmlValueView(upgrade)));
            mUpgradePuppetHandles.push_back(-1);
            continue;
        }
        const int32_t handle = PuppetRegistry::loadPuppet(xmlText(upgrade));
        // The first upgrade that fails to load ends the list. For example, if the third of four
        // upgrades fails, only two handles are stored.
        if (handle < 0)
            break;
        mUpgradePuppetHandles.push_back(handle);
    }
}

void ProtoEntity::loadEffectOverride(const XmlNode* child) {
    // found[i] is the attribute named cNames[i], or null when it is absent. The indexes used below
    // depend on this order.
    static constexpr std::string_view cNames[] = {"category", "timeOffset", "offsetZ", "rotate",
                                                  "damagedOnly"};
    const XmlAttribute* found[std::size(cNames)];
    xmlFindAttributes(child, cNames, found);
    // The record is appended before anything is parsed, so each EffectOverride child adds exactly
    // one record, even with an unknown category. findEffectOverride returns the first record that
    // matches.
    EffectOverride& record = mEffectOverrides.emplace_back();
    // A missing category attribute is passed on as an empty view.
    record.mImpactType = impactTypeFromName(xmlValueView(found[0]));
    record.mEffectName = Database::keepText(xmlValueView(child));
    if (found[1])
        xmlValueFloat(found[1], record.mTimeOffset);
    if (found[2])
        xmlValueInt(found[2], record.mOffsetZ);
    if (found[3])
        xmlValueBool(found[3], record.mRotate);
    if (found[4])
        xmlValueBool(found[4], record.mDamagedOnly);
}

void ProtoEntity::loadLocalizedTexts() {
    // The keys "Entity_<name>_<field>" of one proto sit together in the sorted
    // table: one search finds the first, and a walk reads them all. A field
    // without its key is empty.
    constexpr std::string_view cEntity = "Entity_";
    char buffer[128];
    std::string heapPrefix;
    // For example, the name "Knight" gives "Entity_Knight_": 7 + 6 + 1 = 14 characters, which fits
    // in the stack buffer. Only a prefix longer than 128 characters is built in a heap string.
    const size_t prefixSize = cEntity.size() + mName.size() + 1;
    char* key = buffer;
    if (prefixSize > sizeof buffer) {
        heapPrefix.resize(prefixSize);
        key = heapPrefix.data();
    }
    cEntity.copy(key, cEntity.size());
    mName.copy(key + cEntity.size(), mName.size());
    // The trailing underscore stops keys such as "Entity_Knight2_..." from matching "Knight". Keys
    // of a proto named "Knight_X" still fall under the prefix, but their remainder "X_DisplayName"
    // matches no field name, so they are ignored.
    key[prefixSize - 1] = '_';
    const std::string_view prefix(key, prefixSize);
    std::string* const fields[] = {
        &mDisplayName,
        &mShortHelp,
        &mDetailedHelp,
        &mPowerAttackDisplayName,
        &mAltPowerAttackDisplayName,
        &mClassDisplayName,
    };
    static constexpr std::string_view cFieldNames[] = {
        "DisplayName",
        "ShortHelp",
        "DetailedHelp",
        "PowerAttackDisplayName",
        "AltPowerAttackDisplayName",
        "ClassDisplayName",
    };
    // Clearing first makes every field without a key end up empty. That includes mShortHelp, whose
    // placeholder default is therefore never kept.
    for (std::string* field : fields)
        field->clear();
    const LocalizedStringTable& strings = localizedStrings();
    // The walk stops at the first key that no longer starts with the prefix. Every key of this
    // proto comes before that point.
    for (auto entry = strings.lower_bound(prefix);
         entry != strings.end() && entry->first.starts_with(prefix); ++entry) {
        const std::string_view field = std::string_view(entry->first).substr(prefix.size());
        // The rest of the key is compared exactly against the six field names. Any other suffix is
        // ignored.
        for (size_t i = 0; i < std::size(cFieldNames); ++i)
            if (field == cFieldNames[i])
                *fields[i] = entry->second;
    }
}
