// Player in the saved-state archive (class version 8). Fields an older
// archive lacks get the values the format fixes for them.

#include "rules/archive/GameArchive.h"

// Ties boost's registered class version to cArchiveVersion, so changing only one of them fails to
// compile.
static_assert(boost::serialization::version<Player>::value == Player::cArchiveVersion);

template <class Archive> void Player::serialize(Archive& ar, unsigned version) {
    constexpr bool loading = Archive::is_loading::value;
    checkClassVersion(version, boost::serialization::version<Player>::value);
    version = fieldVersion(ar, cArchivePlayer, version);
    if constexpr (loading)
        mReadVersion = version;
    // The order of these fields is the format itself; a new field goes at the end behind a version
    // test.
    ar& mGame;
    ar& mIndex;
    ar& mScore;
    ar& mTileRack;
    ar& mActionPoints;
    if (version >= 1)
        ar& mGraveyard;
    if (version >= 2)
        ar& mArchiveValue;
    if (version >= 3)
        ar& mLastTurn;
    if (version >= 4)
        ar& mVictoryUnitIds;
    if (version >= 5)
        ar& mCivId;
    else if constexpr (loading)
        mCivId = 0;
    if (version >= 6)
        ar& mCivAssigned;
    else if constexpr (loading)
        mCivAssigned = true;
    if (version >= 7)
        ar& mTileChest;
    if (version >= 8)
        ar& mHasFinishedTurn;
}

template void Player::serialize<GameIArchive>(GameIArchive&, unsigned);
template void Player::serialize<GameOArchive>(GameOArchive&, unsigned);
