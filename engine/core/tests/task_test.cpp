// The task list and animation tasks: removal during a pass, ownership and scheduling.
#include "engine/core/anim_task.h"
#include "engine/core/clock.h"
#include "engine/core/task_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

uint32_t gNow = 0;
uint32_t FakeNow() { return gNow; }

class Tasks : public testing::Test {
protected:
    void SetUp() override {
        gNow = 1000;
        SetApplicationTimeSource(FakeNow);
    }
    void TearDown() override { SetApplicationTimeSource(nullptr); }
};

// A task that records its runs and does what the test tells it to inside Run.
struct ScriptedTask : TTask {
    ScriptedTask(std::string taskName, std::vector<std::string>* runLog, int* deleteCount)
        : name(std::move(taskName)), log(runLog), deletes(deleteCount) {}
    ~ScriptedTask() override { ++*deletes; }
    bool IsReady(TaskKind) override { return ready; }
    bool Run() override {
        log->push_back(name);
        if (action)
            action();
        return keep;
    }
    std::string name;
    std::vector<std::string>* log;
    int* deletes;
    std::function<void()> action;
    bool ready = true;
    bool keep = true;
};

struct CountingAnim : TAnimTask {
    explicit CountingAnim(TClock* clock = nullptr) : TAnimTask(clock) {}
    bool Animate() override {
        ++steps;
        return steps < stopAfter;
    }
    int steps = 0;
    int stopAfter = 1000000;
};

}  // namespace

TEST_F(Tasks, RemovedDuringThePassIsSkippedAndUnlinkedAfter) {
    std::vector<std::string> log;
    int deletes = 0;
    TTaskList list;
    auto* a = new ScriptedTask("a", &log, &deletes);
    auto* b = new ScriptedTask("b", &log, &deletes);
    auto* c = new ScriptedTask("c", &log, &deletes);
    list.Add(a);
    list.Add(b);
    list.Add(c);
    a->action = [&] {
        EXPECT_TRUE(list.Remove(b));
        EXPECT_EQ(list.Count(), 3);  // still linked while running
    };
    list.Run(TaskKind::kDue);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(deletes, 0);  // removal hands the task back
    EXPECT_FALSE(list.Remove(b));
    delete b;
    EXPECT_EQ(deletes, 1);
}

TEST_F(Tasks, FinishedTaskIsDeletedOnceEvenWhenClearedInThePass) {
    std::vector<std::string> log;
    int deletes = 0;
    {
        TTaskList list;
        auto* a = new ScriptedTask("a", &log, &deletes);
        auto* b = new ScriptedTask("b", &log, &deletes);
        list.Add(a);
        list.Add(b);
        a->action = [&] { list.Clear(); };
        a->keep = false;  // finishes in the same pass that cleared it
        list.Run(TaskKind::kDue);
        EXPECT_EQ(deletes, 2);
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(log, (std::vector<std::string>{"a"}));  // b was cleared before its turn
    }
    EXPECT_EQ(deletes, 2);
}

TEST_F(Tasks, TasksAddedDuringThePassRunUnlessAddedByTheLast) {
    std::vector<std::string> log;
    int deletes = 0;
    TTaskList list;
    auto* a = new ScriptedTask("a", &log, &deletes);
    list.Add(a);
    a->action = [&] {  // a is the last task: what it appends waits for the next pass
        list.Add(new ScriptedTask("fromA", &log, &deletes));
        a->action = nullptr;
    };
    list.Run(TaskKind::kDue);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();

    auto* b = new ScriptedTask("b", &log, &deletes);
    list.Add(b);
    a->action = [&] {  // now a has successors, so the new task is reached in this pass
        list.Add(new ScriptedTask("again", &log, &deletes));
        a->action = nullptr;
    };
    list.Run(TaskKind::kDue);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "fromA", "b", "again"}));
}

TEST_F(Tasks, NotReadyTasksAreSkippedAndTheListDeletesWhatItOwns) {
    std::vector<std::string> log;
    int deletes = 0;
    {
        TTaskList list;
        auto* a = new ScriptedTask("a", &log, &deletes);
        a->ready = false;
        auto* self = new ScriptedTask("self", &log, &deletes);
        self->action = [&] { list.Remove(self); };
        self->keep = false;  // removes itself and finishes: deleted once, not left pending
        list.Add(a);
        list.Add(self);
        list.Run(TaskKind::kDue);
        EXPECT_EQ(log, (std::vector<std::string>{"self"}));
        EXPECT_EQ(deletes, 1);
    }
    EXPECT_EQ(deletes, 2);
}

TEST_F(Tasks, AnimTaskIsDueAtOnceAndAnswersDoneAtDrawTime) {
    CountingAnim task;
    EXPECT_EQ(task.GetDueTime(), 1000);
    EXPECT_TRUE(task.IsReady(TaskKind::kDue));
    EXPECT_FALSE(task.IsReady(TaskKind::kDraw));
    task.SetDone(true);
    EXPECT_TRUE(task.IsReady(TaskKind::kDraw));
    task.Cancel();
    EXPECT_FALSE(task.IsReady(TaskKind::kDue));
    EXPECT_FALSE(task.IsReady(TaskKind::kDraw));  // cancel clears the done flag
    EXPECT_EQ(task.GetTimeSinceDue(), -1);
    task.SetDone(true);
    EXPECT_TRUE(task.IsReady(TaskKind::kDraw));  // whatever the schedule
}

TEST_F(Tasks, AnimTaskCatchesUpAtMostOneSecond) {
    struct Case {
        uint32_t behind;
        int expectedSteps, dueAfter;
    };
    const Case cases[] = {
        {100, 5, 1120},   // 20 ms steps: five to catch up
        {1500, 1, 2540},  // too far behind: re-based to now
        {0, 1, 1040},
    };
    for (const Case& c : cases) {
        gNow = 1000;
        CountingAnim task;
        task.Schedule(20, true, false, true);  // due 1020
        EXPECT_FALSE(task.IsReady(TaskKind::kDue));
        gNow = 1020 + c.behind;
        ASSERT_TRUE(task.IsReady(TaskKind::kDue));
        EXPECT_TRUE(task.Run());
        EXPECT_EQ(task.steps, c.expectedSteps) << "behind " << c.behind;
        EXPECT_EQ(task.GetDueTime(), c.dueAfter) << "behind " << c.behind;
    }
}

TEST_F(Tasks, AnimTaskScheduleFromNowOrFromTheLastDueTime) {
    CountingAnim task;  // due 1000
    gNow = 1005;
    task.Schedule(50, true, false, false);  // from the due time
    EXPECT_EQ(task.GetDueTime(), 1050);
    task.Schedule(50, true, true, false);  // from now
    EXPECT_EQ(task.GetDueTime(), 1055);
    gNow = 1060;
    task.Run();
    EXPECT_EQ(task.GetDueTime(), 1110);  // from now again: 1060 + 50
    EXPECT_EQ(task.steps, 1);

    // A one-shot catch-up schedule runs once instead of looping forever.
    CountingAnim once;
    once.Schedule(0, false, false, true);
    gNow = 1500;
    once.Run();
    EXPECT_EQ(once.steps, 1);
}

TEST_F(Tasks, AnimTaskFinishingIsDeletedByItsList) {
    TTaskList list;
    auto* task = new CountingAnim;
    task->stopAfter = 2;
    task->Schedule(10, true, false, false);
    list.Add(task);
    gNow = 1010;
    list.Run(TaskKind::kDue);
    EXPECT_EQ(list.Count(), 1);
    gNow = 1020;
    list.Run(TaskKind::kDue);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(Tasks, AnimTaskSetClockKeepsTheTimeRemaining) {
    TClock clock;
    clock.Start();                          // shows 0 at application time 1000
    gNow = 1300;                            // the clock shows 300
    CountingAnim task;                      // application clock: due 1300
    task.Schedule(40, false, true, false);  // due 1340
    task.SetClock(&clock);
    EXPECT_EQ(task.GetDueTime(), 340);
    EXPECT_EQ(task.Now(), 300);
}

TEST_F(Tasks, ClockPausesAndResumesFromTheHeldValue) {
    TClock clock;
    EXPECT_EQ(clock.GetTime(), 0u);  // never started
    gNow = 5000;
    EXPECT_EQ(clock.GetTime(), 0u);
    gNow = 1000;
    clock.Start();
    gNow = 1500;
    EXPECT_FALSE(clock.Pause());
    EXPECT_EQ(clock.GetTime(), 500u);
    EXPECT_TRUE(clock.Pause());  // already paused
    gNow = 2500;
    EXPECT_EQ(clock.GetTime(), 500u);
    clock.Start();
    EXPECT_EQ(clock.GetTime(), 500u);
    gNow = 2600;
    EXPECT_EQ(clock.GetTime(), 600u);
    clock.Stop();
    EXPECT_EQ(clock.GetTime(), 0u);
    clock.Start();  // a later start resumes from the held 0
    gNow = 2650;
    EXPECT_EQ(clock.GetTime(), 50u);
}

TEST_F(Tasks, ClockSurvivesTheApplicationClockWrapping) {
    gNow = 0xfffffff0u;
    TClock clock;
    clock.Start();
    gNow = 0x10u;  // wrapped
    EXPECT_EQ(clock.GetTime(), 0x20u);
    CountingAnim task;                      // due 0x10
    task.Schedule(20, false, true, false);  // due 0x24
    gNow = 0x30;
    EXPECT_TRUE(task.IsReady(TaskKind::kDue));
}
