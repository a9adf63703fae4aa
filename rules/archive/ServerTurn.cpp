/*
 * Builds the compact record of the game's current turn and writes it as a boost binary archive.
 * serialize sets one field order that both writing and reading use. The explicit instantiations at
 * the end are the only archive types these templates are built for.
 */
#include "rules/archive/ServerTurn.h"

#include "rules/archive/GameArchive.h"
#include "rules/seams/GameRecord.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/vector.hpp>

#include <sstream>

ServerTurn::ServerTurn(const Game& game)
    : mPlayer(game.mCurrentPlayer), mTaunt(game.countTaunts(game.mCurrentPlayer) > 0 ? 1 : 0),
      mTurn(game.mTurnCount) {
    const GameRecord* record = game.getGameRecord();
    mComplete = record != nullptr && record->mIsComplete ? 1 : 0;
    // Only raw pointers to the game's commands are listed. This turn must not be archived after
    // the game frees or replaces those commands.
    mCommands.reserve(game.mCommands.size());
    for (const auto& command : game.mCommands)
        mCommands.push_back(command.get());
}

std::string ServerTurn::toArchive() const {
    std::ostringstream bytes(std::ios::binary);
    {
        boost::archive::binary_oarchive archive(bytes);
        archive << *this;
    }
    return std::move(bytes).str();
}

template <class Archive> void ServerTurn::serialize(Archive& ar, unsigned /*version*/) {
    // Writing and reading both follow this order, so changing it makes older archives unreadable.
    ar& mBuildNumber;
    ar& mPlayer;
    ar& mTaunt;
    ar& mTurn;
    ar& mComplete;
    ar& mCommands;
}

template <class Archive> void ServerGameCommand::serialize(Archive& ar, unsigned /*version*/) {
    ar& mEntityId;
    ar& mGridType;
    ar& mTarget;
}

template void ServerTurn::serialize(boost::archive::binary_oarchive&, unsigned);
template void ServerTurn::serialize(boost::archive::binary_iarchive&, unsigned);
template void ServerGameCommand::serialize(boost::archive::binary_oarchive&, unsigned);
template void ServerGameCommand::serialize(boost::archive::binary_iarchive&, unsigned);
