/*
 * Delivers game events to the puzzle's top-level triggers and carries out restarts that results
 * ask for. Each public event goes through deliver and runEvent: runEvent counts nesting depth, and
 * only at the end of the outermost event does a pending restart run. The restart runs at once, or
 * on the next frame through a DeferredRestart ticket when the outermost event came from inside an
 * action. A section change is stored by setPendingSection and applied after each delivery has
 * reached every trigger. Restart guards make the script stop when its own start keeps asking for
 * another restart.
 */
#include "puzzle/PuzzleScriptRuntime.h"

#include "puzzle/PuzzleDialogManager.h"
#include "puzzle/PuzzleScriptTrigger.h"

#include "scene/GameScene.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"

#include "platform/engine/CCScheduler.h"

#include <cstdio>

// Calls the runtime's restart on the next frame, unless cancelled first.
class DeferredRestart : public cocos2d::CCObject {
public:
    // A zero interval runs fire on the next scheduler tick, and it repeats until it is
    // unscheduled.
    explicit DeferredRestart(PuzzleScriptRuntime* runtime) : mRuntime(runtime) {
        cocos2d::CCScheduler::sharedScheduler()->scheduleSelector(
            schedule_selector(DeferredRestart::fire), this, 0.0f, false);
    }
    void cancel() {
        // Clearing the runtime pointer means a tick that still arrives after cancel does nothing.
        mRuntime = nullptr;
        cocos2d::CCScheduler::sharedScheduler()->unscheduleSelector(
            schedule_selector(DeferredRestart::fire), this);
    }

private:
    void fire(cocos2d::ccTime /*dt*/);

    PuzzleScriptRuntime* mRuntime;
};

std::unique_ptr<PuzzleScriptRuntime>
PuzzleScriptRuntime::create(const PuzzleScriptNodeList* nodes) {
    // A null list gives no script; an empty list gives a script with no triggers.
    if (!nodes)
        return nullptr;
    auto script = std::make_unique<PuzzleScriptRuntime>();
    for (const PuzzleScriptNode* node : *nodes)
        if (std::unique_ptr<PuzzleScriptTrigger> trigger = PuzzleScriptTrigger::create(node))
            script->mTriggers.push_back(std::move(trigger));
    return script;
}

PuzzleScriptRuntime::PuzzleScriptRuntime() = default;

void DeferredRestart::fire(cocos2d::ccTime /*dt*/) {
    PuzzleScriptRuntime* runtime = mRuntime;
    // Unscheduled before the restart runs, so the ticket fires at most once; runDeferredRestart
    // then releases it.
    cancel();
    if (runtime != nullptr)
        runtime->runDeferredRestart();
}

PuzzleScriptRuntime::~PuzzleScriptRuntime() {
    if (mDeferredRestart != nullptr) {
        // Cancelled before release, so the scheduler never calls back into a destroyed runtime.
        mDeferredRestart->cancel();
        mDeferredRestart->release();
        mDeferredRestart = nullptr;
    }
    mTriggers.clear();
    mPendingSection.clear();
}

template <class Body> void PuzzleScriptRuntime::runEvent(Body body, bool insideAction) {
    if (mStopped)
        return;
    // Only the outermost event decides whether a restart waits for the next frame; nested events
    // keep its choice.
    if (mEventDepth == 0)
        mOutermostInsideAction = insideAction;
    ++mEventDepth;
    body();
    --mEventDepth;
    // During restart(), start's own event ends at depth 0 with mRestarting set, so it returns here
    // instead of restarting again.
    if (mEventDepth != 0 || !mRestartPending || mRestarting)
        return;
    if (mOutermostInsideAction)
        deferRestart();
    else
        restart();
}

template <class Event> void PuzzleScriptRuntime::deliver(Event event, bool insideAction) {
    runEvent(
        [this, &event] {
            for (const std::unique_ptr<PuzzleScriptTrigger>& trigger : mTriggers)
                event(*trigger);
            // Applied once, after every trigger has heard the event, so all sections switch
            // together.
            applyPendingSection();
        },
        insideAction);
}

void PuzzleScriptRuntime::requestRestart() {
    if (mStopped)
        return;
    mRestartPending = true;
    // Outside any event the restart runs now; inside one, runEvent runs it when the outermost
    // event ends.
    if (mEventDepth == 0 && !mRestarting)
        restart();
}

void PuzzleScriptRuntime::deferRestart() {
    // A second deferral in the same frame reuses the existing ticket.
    if (mDeferredRestart == nullptr)
        mDeferredRestart = new DeferredRestart(this);
}

void PuzzleScriptRuntime::runDeferredRestart() {
    DeferredRestart* ticket = mDeferredRestart;
    mDeferredRestart = nullptr;
    // The conditions are checked again, because a restart may already have run, or the script may
    // have stopped, since the ticket was made.
    if (mRestartPending && !mStopped && mEventDepth == 0 && !mRestarting)
        restart();
    if (ticket != nullptr)
        ticket->release();
}

void PuzzleScriptRuntime::restart() {
    // A restart running now makes any waiting ticket useless.
    if (mDeferredRestart != nullptr) {
        mDeferredRestart->cancel();
        mDeferredRestart->release();
        mDeferredRestart = nullptr;
    }
    mRestarting = true;
    mRestartPending = false;
    // The turn's undo is an event of its own; a restart it asks for is this
    // one.
    if (auto* scene = dynamic_cast<GameScene*>(gGameScene))
        scene->onActionPointsTapped(true);
    // Cleared again because the undo's own events may ask for a restart, and this restart already
    // covers it.
    mRestartPending = false;
    for (const std::unique_ptr<PuzzleScriptTrigger>& trigger : mTriggers)
        trigger->reset();
    if (PuzzleDialogManager* dialogs = PuzzleDialogManager::current())
        dialogs->hideAllDialogs();
    start();
    mRestarting = false;
    // Set only if start asked for another restart; running it would loop, so the script stops for
    // good.
    if (mRestartPending) {
        mRestartPending = false;
        mStopped = true;
        std::printf("The puzzle's script restarts itself every time it starts; it stops.\n");
    }
}

void PuzzleScriptRuntime::applyPendingSection() {
    if (mPendingSection.empty())
        return;
    // The name is copied out first, so a trigger that sets a new pending section during the loop
    // starts a fresh request instead of altering this one. The clear leaves the moved-from string
    // empty.
    const std::string name = std::move(mPendingSection);
    mPendingSection.clear();
    for (const std::unique_ptr<PuzzleScriptTrigger>& trigger : mTriggers)
        trigger->setSection(name);
}

void PuzzleScriptRuntime::start() {
    deliver([](PuzzleScriptTrigger& trigger) { trigger.onStart(); });
}

void PuzzleScriptRuntime::sendTag(const std::string& tag) {
    // Only nested tags are counted: with nesting 0 the chain resets, and each deeper send adds 1
    // until 256 have been sent or 32 levels are running.
    if (mTagNesting == 0)
        mChainedTags = 0;
    else if (mTagNesting >= cMaxTagNesting || mChainedTags >= cMaxChainedTags)
        return;
    else
        ++mChainedTags;
    ++mTagNesting;
    deliver([&tag](PuzzleScriptTrigger& trigger) { trigger.onNamedTag(tag); });
    --mTagNesting;
}

void PuzzleScriptRuntime::onActionPerformed(CandidateAction* action) {
    if (!gCurrentGame || !action)
        return;
    // The KO, stomp and action calls run inside one insideAction event, so a restart they ask for
    // is deferred.
    runEvent([this, action] { actionPerformed(action); }, true);
}

void PuzzleScriptRuntime::actionPerformed(CandidateAction* action) {
    for (const ActionResultInfo* record : action->mResults) {
        Entity* entity = record ? gCurrentGame->getEntity(record->mEntityID) : nullptr;
        if (!entity)
            continue;
        float before = 0.0f;
        float after = 0.0f;
        const bool knockOut =
            recordHitPoints(*record, *entity, before, after) && before > 0.0f && after <= 0.0f;
        const bool stomp = record->mKilled;
        // KO and stomp are called directly, not through deliver, so a section change they ask for
        // takes effect only after onUnitAction.
        for (const std::unique_ptr<PuzzleScriptTrigger>& trigger : mTriggers) {
            if (knockOut)
                trigger->onKO(entity);
            if (stomp)
                trigger->onStomp(entity);
        }
    }
    deliver([action](PuzzleScriptTrigger& trigger) { trigger.onUnitAction(action); });
}

void PuzzleScriptRuntime::onUnitSelected(Entity* entity) {
    deliver([entity](PuzzleScriptTrigger& trigger) { trigger.onUnitSelected(entity); });
}

void PuzzleScriptRuntime::onUnitDeselected() {
    deliver([](PuzzleScriptTrigger& trigger) { trigger.onUnitDeselected(); });
}

void PuzzleScriptRuntime::onAPRemaining(Player* player) {
    // Reported from inside an action, so a restart it asks for is deferred.
    deliver([player](PuzzleScriptTrigger& trigger) { trigger.onAPRemaining(player); }, true);
}

void PuzzleScriptRuntime::onUndo(bool wholeTurn) {
    deliver([wholeTurn](PuzzleScriptTrigger& trigger) { trigger.onUndo(wholeTurn); });
}

void PuzzleScriptRuntime::onSubmit() {
    deliver([](PuzzleScriptTrigger& trigger) { trigger.onSubmit(); });
}

void PuzzleScriptRuntime::setPendingSection(const std::string& name) {
    mPendingSection = name;
}
