#pragma once

// The effect files the action playback and the board's views play by name,
// whatever the content says: puppets ("data/<name>.Puppet") and the hits'
// impact groups ("data/<name>.EffectGroup"). The content check and the
// sample art take the names from here, so every one of them ships. Header
// only, without dependencies.

#include <array>

namespace playback_effects {

inline constexpr const char* cWraithSpawn = "Effects/WraithSpawn01";
inline constexpr const char* cActionPointSpawn = "Civ/KX4/Effects/APSpawn01";
inline constexpr const char* cGearUpgrade = "Effects/GearUpgrade01";
inline constexpr const char* cTeleport = "Effects/Teleport01";
inline constexpr const char* cTyphoon = "Civ/Orcs/Effects/Typhoon01";
inline constexpr const char* cCorpseStomp = "Effects/CorpseStomp01";
inline constexpr const char* cCorpseStompBloodrage = "Civ/Orcs/Effects/CorpseStompBR01";
inline constexpr const char* cCorpseStompActionPoint = "Civ/KX4/Effects/CorpseStompAP01";
inline constexpr const char* cCrystalDestruction = "Effects/CrystalDestruction01";
inline constexpr const char* cMeleeSlash = "Effects/MeleeSlash01";
inline constexpr const char* cMeleeSlashBig = "Effects/MeleeSlashBig01";
inline constexpr const char* cSoulLeech = "Effects/SoulLeech01";
inline constexpr const char* cSpikeDamage = "Civ/Orcs/Effects/SpikeDamage01";
inline constexpr const char* cCorpseExplosion = "Civ/Orcs/Effects/WitchCorpseExplosion01";
inline constexpr const char* cCorpseExplosionBig = "Civ/Orcs/Effects/WitchCorpseExplosionBig01";
inline constexpr const char* cArmorBuster = "Civ/Dwarf/Effects/ArmorBuster01";
inline constexpr const char* cChestDoor = "Effects/Door01";
inline constexpr const char* cChestDoorKx4 = "Effects/DoorKX401";

// Every puppet above.
inline constexpr std::array cPuppets = {
    cWraithSpawn,
    cActionPointSpawn,
    cGearUpgrade,
    cTeleport,
    cTyphoon,
    cCorpseStomp,
    cCorpseStompBloodrage,
    cCorpseStompActionPoint,
    cCrystalDestruction,
    cMeleeSlash,
    cMeleeSlashBig,
    cSoulLeech,
    cSpikeDamage,
    cCorpseExplosion,
    cCorpseExplosionBig,
    cArmorBuster,
    cChestDoor,
    cChestDoorKx4,
};

// The impact groups of a hit: physical, physical big, magic, magic big,
// ranged, ranged big.
inline constexpr std::array cImpactGroups = {
    "Effects/FX-Impact01",         "Effects/FX-ImpactBig01",    "Effects/FX-ImpactMagic01",
    "Effects/FX-ImpactMagicBig01", "Effects/FX-ImpactRanged01", "Effects/FX-ImpactRangedBig01",
};

} // namespace playback_effects
