/*
 * Tests of the scheduler as the director drives it: per-frame updates ordered by priority, and
 * interval selectors that unschedule or reschedule themselves from inside their own callback. They
 * also cover time scaling, pausing a target, and the time left to the next interval timer. Each
 * test schedules a target, drops its own reference so that only the scheduler's hold keeps it
 * alive, then steps frames with tick. It checks the shared ProbeNode::events log that Timed and
 * Updater write, where Timed's "destroyed" marks the moment the scheduler lets go of it.
 */
#include "EngineTest.h"

#include "platform/engine/CCScheduler.h"

#include <limits>

using namespace cocos2d;

namespace {

using Events = std::vector<std::string>;

// A model object (not a node) that schedules its own callbacks, as the
// game does.
class Timed : public CCObject {
public:
    ~Timed() override { ProbeNode::events.push_back("destroyed"); }
    // Runs once: from inside its own callback it unschedules itself and schedules later at a
    // one-second interval.
    void once(ccTime) {
        ProbeNode::events.push_back("once");
        CCScheduler* scheduler = CCScheduler::sharedScheduler();
        scheduler->unscheduleSelector(schedule_selector(Timed::once), this);
        scheduler->scheduleSelector(schedule_selector(Timed::later), this, 1.0f, false);
    }
    // std::to_string prints six decimals, so a one-second elapsed logs as "later 1.000000"; the
    // unschedule makes each scheduling fire at most once.
    void later(ccTime elapsed) {
        ProbeNode::events.push_back("later " + std::to_string(elapsed));
        CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(Timed::later), this);
    }
    void every(ccTime) { ProbeNode::events.push_back("every"); }
};

// Records its update under a name.
class Updater : public CCObject {
public:
    explicit Updater(std::string name) : mName(std::move(name)) {}
    void update(ccTime) override { ProbeNode::events.push_back(mName); }
    std::string mName;
};

class SchedulerTest : public EngineTest {
protected:
    CCScheduler* scheduler() { return director()->getScheduler(); }
};

} // namespace

TEST_F(SchedulerTest, UpdatesRunInAscendingPriorityThenInSchedulingOrder) {
    // b1 and c1 share priority 1, so their order shows that ties keep scheduling order: -5, then
    // 0, then b1 before c1.
    const std::pair<const char*, int> entries[] = {{"b1", 1}, {"a-5", -5}, {"c1", 1}, {"d0", 0}};
    for (const auto& [name, priority] : entries) {
        auto* updater = new Updater(name);
        scheduler()->scheduleUpdateForTarget(updater, priority, false);
        updater->release(); // the scheduler keeps it
    }
    tick(0.1f);
    EXPECT_EQ(ProbeNode::events, (Events{"a-5", "d0", "b1", "c1"}));
}

TEST_F(SchedulerTest, ASelectorMayUnscheduleItselfAndScheduleAnother) {
    auto* timed = new Timed();
    scheduler()->scheduleSelector(schedule_selector(Timed::once), timed, 0.5f, false);
    timed->release(); // kept alive by the scheduler while it has callbacks
    // The 0.5 s interval is reached on the second 0.25 s frame, so once fires there.
    tick(0.25f, 2);
    EXPECT_EQ(ProbeNode::events, Events{"once"});
    // later was scheduled inside that frame, so three more frames count only 0.75 s of its 1.0 s.
    tick(0.25f, 3);
    EXPECT_EQ(ProbeNode::events, Events{"once"})
        << "the new schedule counts from the frame after it was made";
    // The fourth frame completes 1.0 s: later fires, unschedules itself, and nothing keeps timed.
    tick(0.25f);
    EXPECT_EQ(ProbeNode::events, (Events{"once", "later 1.000000", "destroyed"}))
        << "released at the end of the frame once nothing is scheduled";
}

TEST_F(SchedulerTest, IntervalsRunInScaledTimeAndPausedTargetsHold) {
    auto* timed = new Timed();
    scheduler()->scheduleSelector(schedule_selector(Timed::every), timed, 0.0f, false);
    scheduler()->scheduleSelector(schedule_selector(Timed::later), timed, 1.0f, false);
    scheduler()->scheduleSelector(schedule_selector(Timed::later), timed, 0.5f, false);
    tick(0.25f);
    EXPECT_EQ(ProbeNode::events, Events{"every"}) << "every frame; one later, interval updated";
    // At scale 0.5 this 0.5 s tick counts as 0.25 s; added to the first 0.25 it reaches later's
    // 0.5 interval.
    scheduler()->setTimeScale(0.5f);
    tick(0.5f);
    EXPECT_EQ(ProbeNode::events, (Events{"every", "every", "later 0.500000"}));
    scheduler()->pauseTarget(timed);
    EXPECT_TRUE(scheduler()->isTargetPaused(timed));
    tick(0.5f);
    EXPECT_EQ(ProbeNode::events.size(), 3u);
    scheduler()->resumeTarget(timed);
    // every runs again, but later unscheduled itself when it fired, so one event is added.
    tick(0.5f);
    EXPECT_EQ(ProbeNode::events.size(), 4u);
    // With no selectors left and the test's own reference released, the next frame destroys timed.
    scheduler()->unscheduleAllSelectorsForTarget(timed);
    EXPECT_FALSE(scheduler()->isSelectorScheduled(schedule_selector(Timed::every), timed));
    timed->release();
    tick(0.5f);
    EXPECT_EQ(ProbeNode::events.back(), "destroyed");
}

TEST_F(SchedulerTest, TheNextTimerCountsSelectorsWithAnIntervalOnly) {
    // Infinity stands for no pending timer.
    const double none = std::numeric_limits<double>::infinity();
    EXPECT_EQ(scheduler()->secondsToNextTimer(), none);
    auto* updater = new Updater("frame");
    scheduler()->scheduleUpdateForTarget(updater, 0, false);
    updater->release();
    auto* timed = new Timed();
    scheduler()->scheduleSelector(schedule_selector(Timed::every), timed, 0.0f, false);
    EXPECT_EQ(scheduler()->secondsToNextTimer(), none) << "the frames' own work";
    scheduler()->scheduleSelector(schedule_selector(Timed::later), timed, 2.0f, false);
    timed->release();
    EXPECT_DOUBLE_EQ(scheduler()->secondsToNextTimer(), 2.0);
    tick(0.5f);
    // 0.5 s into the 2.0 s interval, 1.5 s remain.
    EXPECT_NEAR(scheduler()->secondsToNextTimer(), 1.5, 1e-6);
    scheduler()->setTimeScale(0.5f);
    // At scale 0.5 the remaining 1.5 scaled seconds take 3.0 real ones.
    EXPECT_NEAR(scheduler()->secondsToNextTimer(), 3.0, 1e-6) << "slow motion";
    scheduler()->setTimeScale(1.0f);
    scheduler()->pauseTarget(timed);
    // A paused target's timers are left out of the count.
    EXPECT_EQ(scheduler()->secondsToNextTimer(), none);
    scheduler()->resumeTarget(timed);
    tick(1.5f);
    EXPECT_EQ(scheduler()->secondsToNextTimer(), none) << "fired and unscheduled itself";
}
