/*
 * Runs two kinds of callback: per-frame updates in a priority-sorted list, and interval timers
 * grouped in one record per target, each found through a map from target to entry. While tick runs
 * callbacks, mTicking is set: new updates wait in mNewUpdates, new timers are marked fresh, and
 * removals only mark entries dead, so the loops' indices stay valid. tidy, at the end of tick,
 * erases the dead entries and admits the waiting ones.
 */
#include "platform/engine/CCScheduler.h"

#include "platform/engine/CCDirector.h"

#include <algorithm>
#include <limits>

namespace cocos2d {

CCScheduler* CCScheduler::sharedScheduler() {
    return CCDirector::sharedDirector()->getScheduler();
}

CCScheduler::~CCScheduler() {
    unscheduleAllSelectors();
}

void CCScheduler::tick(ccTime dt) {
    // Scaled once here, so updates and timers all see the same scaled time.
    dt *= mTimeScale;
    mTicking = true;
    runUpdates(dt);
    runTimers(dt);
    mTicking = false;
    tidy();
}

void CCScheduler::runUpdates(ccTime dt) {
    // Entries scheduled meanwhile wait in mNewUpdates, so indices hold.
    for (size_t i = 0; i < mUpdates.size(); ++i) {
        UpdateEntry* entry = mUpdates[i].get();
        if (entry->dead || entry->paused)
            continue;
        CCObject* target = entry->target;
        // Held across the call so the target lives even if its update lets go of its last other
        // reference.
        target->retain();
        target->update(dt);
        target->release();
    }
}

void CCScheduler::runTimers(ccTime dt) {
    // Target records added by a callback lie beyond count and wait for the next frame.
    const size_t count = mTimerTargets.size();
    for (size_t i = 0; i < count; ++i) {
        TimerTarget* record = mTimerTargets[i].get();
        if (record->dead || record->paused)
            continue;
        CCObject* target = record->target;
        target->retain();
        // A callback may append timers (reallocating the list): index only.
        for (size_t j = 0; j < record->timers.size(); ++j) {
            Timer& timer = record->timers[j];
            // fresh marks a timer added to this record during the frame; it starts counting in the
            // next one.
            if (timer.dead || timer.fresh)
                continue;
            timer.elapsed += dt;
            if (timer.elapsed < timer.interval)
                continue;
            const ccTime elapsed = timer.elapsed;
            const SEL_SCHEDULE selector = timer.selector;
            // The overshoot is dropped: with an interval of 1 and frames of 0.6, the selector
            // fires with 1.2 on the second frame and counts from 0 again.
            timer.elapsed = 0.0f;
            (target->*selector)(elapsed);
            // A callback that paused or unscheduled its own target stops the rest of that target's
            // timers for this frame.
            if (record->dead || record->paused)
                break;
        }
        target->release();
    }
}

double CCScheduler::secondsToNextTimer() const {
    double next = std::numeric_limits<double>::infinity();
    if (mTimeScale <= 0.0f)
        return next;
    for (const auto& record : mTimerTargets) {
        if (record->dead || record->paused)
            continue;
        for (const Timer& timer : record->timers) {
            if (timer.dead || timer.interval <= 0.0f)
                continue;
            const double left = std::max(0.0, double(timer.interval) - double(timer.elapsed));
            // For example an interval of 0.5 with 0.2 elapsed at time scale 2 gives 0.3 / 2 = 0.15
            // unscaled seconds.
            next = std::min(next, left / double(mTimeScale));
        }
    }
    return next;
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, ccTime interval,
                                   bool paused) {
    if (!selector || !target)
        return;
    TimerTarget* record = nullptr;
    if (auto found = mTimerIndex.find(target); found != mTimerIndex.end()) {
        record = found->second;
        for (Timer& timer : record->timers) {
            if (timer.selector == selector && !timer.dead) {
                // Rescheduling keeps the elapsed time and only changes the interval.
                timer.interval = interval;
                return;
            }
        }
    } else {
        auto created = std::make_unique<TimerTarget>();
        record = created.get();
        record->target = target;
        // paused is read only here, for a new record; an existing record keeps its own state.
        record->paused = paused;
        target->retain();
        mTimerTargets.push_back(std::move(created));
        mTimerIndex[target] = record;
    }
    Timer timer;
    timer.selector = selector;
    timer.interval = interval;
    // A timer added inside tick is skipped until tidy clears the flag.
    timer.fresh = mTicking;
    record->timers.push_back(timer);
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target) {
    auto found = mTimerIndex.find(target);
    if (found == mTimerIndex.end())
        return;
    TimerTarget* record = found->second;
    for (Timer& timer : record->timers) {
        if (timer.selector == selector)
            timer.dead = true;
    }
    // During tick the dead timers stay in place, and tidy erases them.
    if (!mTicking)
        std::erase_if(record->timers, [](const Timer& t) { return t.dead; });
    // No live timer left, an empty list included, ends the record and autoreleases the target.
    if (std::all_of(record->timers.begin(), record->timers.end(),
                    [](const Timer& t) { return t.dead; }))
        killTimerTarget(record);
}

void CCScheduler::killTimerTarget(TimerTarget* record) {
    record->dead = true;
    record->timers.clear();
    mTimerIndex.erase(record->target);
    // The record stays in mTimerTargets, marked dead, until tidy frees it; scheduling the target
    // again makes a new record.
    record->target->autorelease();
}

void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused) {
    // A target that already has an update is ignored, keeping its first priority and paused state.
    if (!target || mUpdateIndex.count(target))
        return;
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    target->retain();
    mUpdateIndex[target] = entry.get();
    if (mTicking)
        mNewUpdates.push_back(std::move(entry));
    else
        insertUpdate(std::move(entry));
}

void CCScheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    // upper_bound places the entry after all of equal priority: with priorities 0, 0, 5, a new 0
    // goes to index 2.
    auto place = std::upper_bound(
        mUpdates.begin(), mUpdates.end(), entry->priority,
        [](int priority, const std::unique_ptr<UpdateEntry>& e) { return priority < e->priority; });
    mUpdates.insert(place, std::move(entry));
}

void CCScheduler::unscheduleUpdateForTarget(CCObject* target) {
    auto found = mUpdateIndex.find(target);
    if (found == mUpdateIndex.end())
        return;
    found->second->dead = true;
    mUpdateIndex.erase(found);
    // With the index entry gone, scheduling again at once adds a second entry while the dead one
    // still waits in the list.
    target->autorelease();
    // The dead entry leaves the list at the end of the next frame.
}

void CCScheduler::unscheduleAllSelectorsForTarget(CCObject* target) {
    if (auto found = mTimerIndex.find(target); found != mTimerIndex.end())
        killTimerTarget(found->second);
    unscheduleUpdateForTarget(target);
}

void CCScheduler::unscheduleAllSelectors() {
    // Targets are collected first because unscheduling erases from the maps being walked; a target
    // in both maps appears twice, and the second call finds nothing.
    std::vector<CCObject*> targets;
    for (const auto& [target, record] : mTimerIndex)
        targets.push_back(target);
    for (const auto& [target, entry] : mUpdateIndex)
        targets.push_back(target);
    for (CCObject* target : targets)
        unscheduleAllSelectorsForTarget(target);
}

void CCScheduler::pauseTarget(CCObject* target) {
    if (auto found = mTimerIndex.find(target); found != mTimerIndex.end())
        found->second->paused = true;
    if (auto found = mUpdateIndex.find(target); found != mUpdateIndex.end())
        found->second->paused = true;
}

void CCScheduler::resumeTarget(CCObject* target) {
    if (auto found = mTimerIndex.find(target); found != mTimerIndex.end())
        found->second->paused = false;
    if (auto found = mUpdateIndex.find(target); found != mUpdateIndex.end())
        found->second->paused = false;
}

bool CCScheduler::isTargetPaused(CCObject* target) const {
    if (auto found = mTimerIndex.find(target); found != mTimerIndex.end())
        return found->second->paused;
    if (auto found = mUpdateIndex.find(target); found != mUpdateIndex.end())
        return found->second->paused;
    return false;
}

bool CCScheduler::isSelectorScheduled(SEL_SCHEDULE selector, CCObject* target) const {
    auto found = mTimerIndex.find(target);
    if (found == mTimerIndex.end())
        return false;
    return std::any_of(found->second->timers.begin(), found->second->timers.end(),
                       [selector](const Timer& t) { return t.selector == selector && !t.dead; });
}

void CCScheduler::tidy() {
    std::erase_if(mUpdates, [](const std::unique_ptr<UpdateEntry>& e) { return e->dead; });
    std::vector<std::unique_ptr<UpdateEntry>> fresh;
    fresh.swap(mNewUpdates);
    for (auto& entry : fresh) {
        // Updates scheduled and unscheduled in the same frame are dropped here instead of
        // inserted.
        if (!entry->dead)
            insertUpdate(std::move(entry));
    }
    for (const auto& record : mTimerTargets) {
        std::erase_if(record->timers, [](const Timer& t) { return t.dead; });
        for (Timer& timer : record->timers)
            timer.fresh = false;
    }
    // Dead records go last; their targets were autoreleased when they died.
    std::erase_if(mTimerTargets, [](const std::unique_ptr<TimerTarget>& r) { return r->dead; });
}

} // namespace cocos2d
