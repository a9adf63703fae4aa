#pragma once

// A game of the loaded content one crystal attack from its end, orcs
// against humans: not every game comes to such a moment, so the first of a
// few seeds that does, as tarnwick-cli endgame looks for it (seed 18 on, as
// the two-player road asks it). Its blob is empty when none does.

#include "content/settings/ProtoCiv.h"
#include "content/settings/SettingsManager.h"
#include "rules/game/SelfPlay.h"

inline SelfPlayEnding firstSampleEnding() {
    const SettingsManager& settings = SettingsManager::instance();
    const ProtoCiv* orcs = settings.civForName("orcs");
    const ProtoCiv* humans = settings.civForName("humans");
    SelfPlayEnding ending;
    if (orcs == nullptr || humans == nullptr)
        return ending;
    SelfPlayOptions options;
    options.mCivs = {orcs->mId, humans->mId};
    for (options.mSeed = 18; options.mSeed < 28 && ending.mBlob.empty(); ++options.mSeed)
        ending = SelfPlay(options).findEnding();
    return ending;
}
