// Tasks and primitives: defaults, copies, the task record, primitive texts, the advances of "do",
// "repeat" and "stop", starting, stepping and finishing, and the two learning rules.

#include <gtest/gtest.h>

#include "kernel/stimulus.h"
#include "kernel/task.h"
#include "species_testing.h"
#include "text/errors.h"

namespace {

// Blanks are normalized before the split, so a test can write a record body as a plain string and
// hand the tokens straight to readTaskAttributes or readPrimitives.
TStringList tokensOf(const std::string& body) { return splitTokens(normalizeBlanks(body)); }

// An EInOutError from parsePrimitive passes through to the caller; the tests of rejected texts
// rely on that.
TPrimitive parsed(const std::string& text) {
    TPrimitive primitive;
    primitive.parsePrimitive(text);
    return primitive;
}

std::string written(const TTask& task, bool withPrimitives) {
    return writtenText([&](TTextWriter& out) { task.writeTask(out, withPrimitives); });
}

class TaskTest : public ::testing::Test {
protected:
    // primitiveNames must be filled before a text is parsed, because a primitive's kind is its
    // index in that list. This runs before each test, so repeated calls must leave the same eleven
    // names and not append to them.
    void SetUp() override { createPrimitiveNames(); }
};

}  // namespace

// The order matters beyond looks: a name's position is the kind stored in TPrimitive. "follow"
// stands at 5 here and PrimitiveTexts expects kind 5, so a name added ahead of it shifts that
// number.
TEST_F(TaskTest, PrimitiveNamesInAscendingOrderWithoutRegardToCase) {
    EXPECT_EQ(primitiveNames, (TStringList{"carry", "carryOne", "cure", "eat", "feed", "follow", "kill", "mature",
                                            "move", "putDown", "reproduce"}));
    EXPECT_EQ(primitiveIndex("PUTDOWN"), 9);
    EXPECT_EQ(primitiveIndex("jump"), -1);
}

TEST_F(TaskTest, CreationDefaultsAndTheDefaultTaskRule) {
    // The second number is the weight and the third the threshold, which also becomes
    // initialThreshold.
    TTask task("forage", 2, 5);
    EXPECT_EQ(task.weight, 2.0f);
    EXPECT_EQ(task.threshold, 5.0f);
    EXPECT_EQ(task.initialThreshold, 5.0f);
    EXPECT_EQ(task.activityLevel, 0.0f);
    EXPECT_EQ(task.weightIncrement, 0.1f);
    EXPECT_EQ(task.thresholdIncrement, 1.0f);
    EXPECT_EQ(task.thresholdDecrement, 0.5f);
    EXPECT_EQ(task.activityLevelDecrement, 1.0f);
    EXPECT_EQ(task.activationLevel, 0.0f);
    EXPECT_TRUE(task.primitives.empty());
    EXPECT_EQ(task.stopPrimitive, nullptr);
    EXPECT_EQ(task.execMark, 0);
    // The name is compared with its case: just "default" gets a decrement of 0, so decayActivity
    // takes nothing from its activity. "Default" is an ordinary task and loses 1 per decay.
    EXPECT_EQ(TTask("default", 0, 0).activityLevelDecrement, 0.0f);
    EXPECT_EQ(TTask("Default", 0, 0).activityLevelDecrement, 1.0f);
}

TEST_F(TaskTest, AttributesAreReadWithKeysInAnyCase) {
    struct Case {
        const char* body;
        float weight, threshold, initialThreshold;
        int32_t execMark;
    };
    // Reading "threshold" sets initialThreshold too, so the order of keys counts: threshold 5 then
    // initialthreshold 3 leaves 5 and 3, while the reverse order overwrites the 3 with 5. The
    // execmark rows show halves rounded to even, 2.5 to 2 and 3.5 to 4. A word that is no number
    // reads as 0, an unknown key is skipped with its value, and a last key without a value sets
    // nothing.
    const Case cases[] = {
        {"threshold 5 initialthreshold 3", 0, 5, 3, 0},
        {"initialthreshold 3 threshold 5", 0, 5, 5, 0},
        {"THRESHOLD 4 Weight 2.5", 2.5f, 4, 4, 0},
        {"weight abc", 0, 0, 0, 0},
        {"execmark 2.5", 0, 0, 0, 2},
        {"execmark 3.5", 0, 0, 0, 4},
        {"EXECMARK 7", 0, 0, 0, 7},
        {"execmark -3", 0, 0, 0, 0},  // a position in the sequence is never negative
        {"bogus 3 threshold", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TTask task("t", 0, 0);
        task.readTaskAttributes(tokensOf(c.body));
        EXPECT_EQ(task.weight, c.weight) << c.body;
        EXPECT_EQ(task.threshold, c.threshold) << c.body;
        EXPECT_EQ(task.initialThreshold, c.initialThreshold) << c.body;
        EXPECT_EQ(task.execMark, c.execMark) << c.body;
    }
    // Each value differs from the constructor's default, so a key that was not read would show up
    // as the default.
    TTask all("t", 0, 0);
    all.readTaskAttributes(tokensOf(
        "activitylevel 1.5 weightincrement 0.2 thresholdincrement 2 thresholddecrement 0.7 "
        "activityleveldecrement 0.25 activationlevel 9"));
    EXPECT_EQ(all.activityLevel, 1.5f);
    EXPECT_EQ(all.weightIncrement, 0.2f);
    EXPECT_EQ(all.thresholdIncrement, 2.0f);
    EXPECT_EQ(all.thresholdDecrement, 0.7f);
    EXPECT_EQ(all.activityLevelDecrement, 0.25f);
    EXPECT_EQ(all.activationLevel, 9.0f);
}

TEST_F(TaskTest, PrimitiveTexts) {
    struct Case {
        const char* text;
        const char* canonical;
        int argCount;
    };
    // An empty canonical text marks a row that must throw. Without a closing parenthesis the
    // argument is dropped but the primitive still stands, as in "carryOne(brood". Ten arguments
    // are the most that are accepted.
    const Case cases[] = {
        {"move()", "move()", 0},
        {"Move", "move()", 0},
        {"do move(x)", "", 0},  // the sequence keyword is not part of a primitive
        {"move(x)", "move()", 0},  // one character between the parentheses gives no argument
        {"move(xy)", "move(xy)", 1},
        {"follow( a  -b )", "follow(a -b)", 2},
        {"follow(food -light)", "follow(food -light)", 2},
        {"carryOne(brood", "carryOne()", 0},
        {"kill  (worker)", "kill(worker)", 1},
        {"follow(a b c d e f g h i j)", "follow(a b c d e f g h i j)", 10},
    };
    for (const Case& c : cases) {
        if (std::string(c.canonical).empty()) {
            EXPECT_THROW(parsed(c.text), EInOutError) << c.text;
            continue;
        }
        TPrimitive primitive = parsed(c.text);
        EXPECT_EQ(primitive.primitiveText(), c.canonical) << c.text;
        EXPECT_EQ(primitive.argCount, c.argCount) << c.text;
    }
    // The minus is taken off the name and kept in signs: "-b" becomes "b" with -1, a plain "a"
    // gets 1. argumentsText puts the minus back and joins the arguments with single blanks.
    TPrimitive follow = parsed("follow( a  -b )");
    EXPECT_EQ(follow.kind, 5);
    EXPECT_EQ(follow.args[0], "a");
    EXPECT_EQ(follow.signs[0], 1);
    EXPECT_EQ(follow.args[1], "b");
    EXPECT_EQ(follow.signs[1], -1);
    EXPECT_EQ(follow.argumentsText(), "a -b");
    // The name is written as primitiveNames spells it, not as the text did.
    EXPECT_EQ(parsed("putdown()").primitiveText(), "putDown()");

    // Kind 0 is also the index of "carry", so a fresh primitive cannot be told from a parsed one
    // by its kind. A sign of 0 marks a slot that no argument has filled.
    TPrimitive fresh;
    EXPECT_EQ(fresh.kind, 0);
    EXPECT_EQ(fresh.argCount, 0);
    EXPECT_FALSE(fresh.isRepeat);
    EXPECT_EQ(fresh.signs[0], 0);
    EXPECT_EQ(fresh.args[9], "");
}

TEST_F(TaskTest, UnknownNamesAndAnEleventhArgumentAreErrorsNamingTheText) {
    // The message is compared as well as the type, hence try and catch instead of EXPECT_THROW.
    // FAIL is needed because the test would otherwise pass when nothing is thrown.
    try {
        parsed("jump(high)");
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.message, "unknown primitive \"jump(high)\"");
    }
    try {
        parsed("follow(a b c d e f g h i j k)");
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.message, "more than 10 arguments in primitive \"follow(a b c d e f g h i j k)\"");
    }
}

TEST_F(TaskTest, SecondGroupReplacesTheSequenceAndKeepsTheStopPrimitive) {
    TTask task("forage", 1, 5);
    // Three reads follow on the same task. Each one starts the sequence afresh, while the stop
    // primitive changes only when the new group brings one.
    task.readPrimitives(tokensOf("repeat follow(food -light) do carryOne(food) stop putDown()"));
    ASSERT_EQ(task.primitives.size(), 2u);
    EXPECT_TRUE(task.primitives[0]->isRepeat);
    EXPECT_FALSE(task.primitives[1]->isRepeat);
    ASSERT_NE(task.stopPrimitive, nullptr);
    EXPECT_EQ(task.stopPrimitive->primitiveText(), "putDown()");
    EXPECT_FALSE(task.stopPrimitive->isRepeat);

    task.readPrimitives(tokensOf("do move() Do eat(food) repeat"));  // "Do" is no keyword; "repeat" has nothing after it
    ASSERT_EQ(task.primitives.size(), 1u);
    EXPECT_EQ(task.primitives[0]->primitiveText(), "move()");
    EXPECT_EQ(task.stopPrimitive->primitiveText(), "putDown()");

    // With neither "do" nor "repeat" in the group the sequence ends up empty rather than staying
    // as it was, and of two stop primitives the later one wins.
    task.readPrimitives(tokensOf("stop move() stop eat(food)"));
    EXPECT_TRUE(task.primitives.empty());
    EXPECT_EQ(task.stopPrimitive->primitiveText(), "eat(food)");

    // An error stops the read where it stands: what came before it is kept.
    EXPECT_THROW(task.readPrimitives(tokensOf("do move() do jump() do eat(x1)")), EInOutError);
    ASSERT_EQ(task.primitives.size(), 1u);
    EXPECT_EQ(task.primitives[0]->primitiveText(), "move()");
}

TEST_F(TaskTest, TaskRecordWithAndWithoutPrimitives) {
    TTask task("forage", 1, 5);
    task.readPrimitives(tokensOf("repeat follow(food -light) do carryOne(food) stop putDown()"));
    // The constructor's whole numbers for weight and threshold are written bare, while the fields
    // after them carry three decimals even when whole.
    EXPECT_EQ(written(task, true),
              crlf({"task forage {weight 1 threshold 5 initialthreshold 5.000 activitylevel 0.000 weightincrement "
                    "0.100 thresholdincrement 1.000 thresholddecrement 0.500 activityleveldecrement 1.000 "
                    "activationlevel 0.000 execmark 0}",
                    "{repeat follow(food -light)", "do carryOne(food)", "stop putDown()", "}"}));
    task.weight = 0.25f;
    task.threshold = -2.5f;
    task.execMark = 3;
    // Weight and threshold now have fractions and are written with four decimals, padded to eight
    // characters. Without primitives the record still ends in an empty group, so a reader that
    // expects a group after the attributes finds one.
    EXPECT_EQ(written(task, false),
              crlf({"task forage {weight   0.2500 threshold  -2.5000 initialthreshold 5.000 activitylevel 0.000 "
                    "weightincrement 0.100 thresholdincrement 1.000 thresholddecrement 0.500 activityleveldecrement "
                    "1.000 activationlevel 0.000 execmark 3}",
                    "{}"}));
    TTask bare("rest", 0, 0);
    // The text after the first line break is compared, the 2 skipping "\r\n". A task with no
    // primitives at all gives the same "{}" even when they are asked for.
    EXPECT_EQ(written(bare, true).substr(written(bare, true).find("\r\n") + 2), "{}\r\n");

    // Read back, the record gives the same task.
    TTextReader file = TTextReader::fromText(written(task, true), "task.spc");
    std::string header;
    file.readLine(header);
    TTask again(recordName(header), 0, 0);
    // The attributes must be read before the group, since both come from the same reader. The key
    // order in the record matters too: threshold -2.5 first sets initialThreshold to -2.5, then
    // initialthreshold 5.000 puts it right.
    again.readTaskAttributes(recordBody(header, file));
    again.readPrimitives(readGroupTokens(file));
    EXPECT_EQ(written(again, true), written(task, true));
}

TEST_F(TaskTest, CopyTakesTheCurrentThresholdAsInitialAndStartsAtRest) {
    TTask source("forage", 2, 3);
    // The current threshold 5 differs from the initial 3, which shows which of them the copy
    // starts from. The levels and execmark are nonzero so that their reset in the copy can be
    // seen.
    source.readTaskAttributes(tokensOf("threshold 5 initialthreshold 3 activitylevel 4 activationlevel 6 execmark 1 "
                                       "weightincrement 0.3 thresholdincrement 2 thresholddecrement 0.9 "
                                       "activityleveldecrement 0.5"));
    source.readPrimitives(tokensOf("repeat follow(a -b) stop putDown()"));
    std::unique_ptr<TTask> copy = source.copyTask();
    EXPECT_EQ(copy->name, "forage");
    EXPECT_EQ(copy->weight, 2.0f);
    EXPECT_EQ(copy->threshold, 5.0f);
    EXPECT_EQ(copy->initialThreshold, 5.0f);
    EXPECT_EQ(copy->weightIncrement, 0.3f);
    EXPECT_EQ(copy->thresholdIncrement, 2.0f);
    EXPECT_EQ(copy->thresholdDecrement, 0.9f);
    EXPECT_EQ(copy->activityLevelDecrement, 0.5f);
    EXPECT_EQ(copy->activityLevel, 0.0f);
    EXPECT_EQ(copy->activationLevel, 0.0f);
    EXPECT_EQ(copy->execMark, 0);
    // The copy holds the source's list itself, not a list of its own.
    ASSERT_EQ(copy->primitives.size(), 1u);
    // Equal element addresses mean shared storage, so a primitive changed in place would change
    // for both tasks. readPrimitives must therefore give the source a new list instead of clearing
    // the shared one, as the next lines check.
    EXPECT_EQ(&copy->primitives[0], &source.primitives[0]);
    // New primitives read into the source leave the copy's as they were.
    source.readPrimitives(tokensOf("do move() stop eat(food)"));
    ASSERT_EQ(copy->primitives.size(), 1u);
    EXPECT_EQ(copy->primitives[0]->primitiveText(), "follow(a -b)");
    EXPECT_TRUE(copy->primitives[0]->isRepeat);
    EXPECT_EQ(copy->primitives[0]->signs[1], -1);
    ASSERT_NE(copy->stopPrimitive, nullptr);
    EXPECT_EQ(copy->stopPrimitive->primitiveText(), "putDown()");
    EXPECT_EQ(source.stopPrimitive->primitiveText(), "eat(food)");
}

TEST_F(TaskTest, ActivationTriggeringAndDecay) {
    TTask task("forage", 2, 5);
    TStimDescriptor descriptor("forage");
    TStimulus stimulus(&descriptor, false, nullptr);
    stimulus.isLive = false;
    stimulus.intensity = 2.5f;
    task.applyStimulus(stimulus);
    // Activation is weight times intensity: 2 x 2.5 = 5, exactly the threshold, and below 2 x 2.51
    // = 5.02 is over it.
    EXPECT_EQ(task.activationLevel, 5.0f);
    EXPECT_FALSE(task.isTriggered());  // strictly above the threshold
    stimulus.intensity = 2.51f;
    task.applyStimulus(stimulus);
    EXPECT_TRUE(task.isTriggered());

    task.activityLevel = 1.5f;
    task.decayActivity();
    EXPECT_EQ(task.activityLevel, 0.5f);
    task.decayActivity();
    // 0.5 less the decrement of 1 would be -0.5; the level stops at 0.
    EXPECT_EQ(task.activityLevel, 0.0f);
    EXPECT_FALSE(task.canContinue());
    task.activityLevel = 1;
    EXPECT_FALSE(task.canContinue());  // no primitive to run
    // canContinue needs both activity above 0 and an execMark that points at a primitive. With one
    // primitive, mark 0 qualifies and mark 1 is already past the end.
    task.readPrimitives(tokensOf("do move()"));
    EXPECT_TRUE(task.canContinue());
    task.execMark = 1;
    EXPECT_FALSE(task.canContinue());
}

// The task protocol run by an agent: a class with tasks whose primitives succeed unless listed as failing.
class TaskAgentTest : public SpeciesTest {
protected:
    void SetUp() override {
        SpeciesTest::SetUp();
        worker = species->addClass("Tester", "TPassiveAgent", "tester", "", "", nullptr);
    }
    // The agent goes first, so that it does not outlive what the base fixture releases.
    void TearDown() override {
        agent.reset();
        SpeciesTest::TearDown();
    }
    // The task belongs to the class, not to an agent. The returned pointer lets a test read
    // attributes into it before makeTester creates the agent.
    TTask* defineTask(const std::string& name, const std::string& primitives) {
        TTask* task = worker->addTask(name);
        task->readPrimitives(tokensOf(primitives));
        return task;
    }
    // The member agent holds the tester, so the reference is good until TearDown or the next call.
    // The cast fits because the agent has just been made as a TScriptAgent.
    TScriptAgent& makeTester() {
        agent = makeAgent<TScriptAgent>(worker);
        return static_cast<TScriptAgent&>(*agent);
    }
    // The result is dereferenced unchecked, so the name must be that of a task the agent has.
    TTask& agentTask(const std::string& name) { return *agent->taskNamed(name); }

    TClassDescriptor* worker = nullptr;
    TAgentPtr agent;
};

TEST_F(TaskAgentTest, AdvancesOfDoRepeatAndStop) {
    defineTask("fetch", "do carryOne(brood) do move() stop putDown()");
    defineTask("wait", "repeat carryOne(brood) do move()");
    TScriptAgent& tester = makeTester();
    // Primitives are listed by their canonical text, the form in which ran records them.
    tester.failing = {"carryOne(brood)", "putDown()"};

    TTask& fetch = agentTask("fetch");
    fetch.activationLevel = 3;
    // runTask starts the task and also takes its first step, so carryOne has already failed when
    // it returns. The activity of 3 is not used up by that, so it is the mark that ends the task
    // on the next step.
    tester.runTask(&fetch);
    EXPECT_EQ(fetch.execMark, 100);  // "do" failed: past the end
    EXPECT_EQ(tester.currentTask, &fetch);
    fetch.stepTask(tester);  // the next step ends the task; its stop primitive runs, failing
    EXPECT_EQ(tester.currentTask, nullptr);
    EXPECT_EQ(fetch.execMark, 0);  // reset right after the stop primitive
    // move() is missing because the mark of 100 jumped over it; the failed stop primitive is
    // recorded and does not keep the task from ending.
    EXPECT_EQ(tester.ran, (std::vector<std::string>{"carryOne(brood)", "putDown()"}));

    TTask& wait = agentTask("wait");
    wait.activationLevel = 3;
    tester.runTask(&wait);
    EXPECT_EQ(wait.execMark, 1);  // "repeat" failed: on to the next primitive
    tester.failing.clear();
    wait.stepTask(tester);
    EXPECT_EQ(wait.execMark, 2);
    // Mark 2 is past the last primitive, and another step would end the task. Setting it back to 0
    // lets the "repeat" be tried again, this time succeeding.
    wait.execMark = 0;
    wait.stepTask(tester);
    EXPECT_EQ(wait.execMark, 0);  // "repeat" succeeded: the same primitive again
}

TEST_F(TaskAgentTest, AnEmptySequenceEndsWhereItStartsAndRunsItsStopPrimitive) {
    defineTask("idle", "stop putDown()");
    TScriptAgent& tester = makeTester();
    TTask& idle = agentTask("idle");
    idle.activationLevel = 2;
    // There is no primitive at mark 0, so the task is started and ended within this one call,
    // without a further stepTask.
    tester.runTask(&idle);
    EXPECT_EQ(tester.currentTask, nullptr);
    EXPECT_EQ(tester.ran, (std::vector<std::string>{"putDown()"}));
    EXPECT_EQ(idle.activityLevel, 0.0f);
    EXPECT_EQ(idle.activationLevel, 0.0f);
    EXPECT_EQ(idle.execMark, 0);
}

TEST_F(TaskAgentTest, StartingResetsTheThresholdAndLowersTheOthers) {
    defineTask("a", "repeat move()")->readTaskAttributes(tokensOf("threshold 2"));
    defineTask("b", "repeat move()")->readTaskAttributes(tokensOf("threshold 4 thresholddecrement 0.5"));
    defineTask("c", "repeat move()")->readTaskAttributes(tokensOf("threshold 4 thresholddecrement 2"));
    TScriptAgent& tester = makeTester();
    TTask& a = agentTask("a");
    a.threshold = 9;  // raised by an earlier end of the task
    // 6 is below the raised threshold of 9, yet the task starts: runTask does not ask whether it
    // is triggered. The activation then moves into activityLevel and is cleared.
    a.activationLevel = 6;
    tester.runTask(&a);
    EXPECT_EQ(a.threshold, 2.0f);
    EXPECT_EQ(a.activityLevel, 6.0f);
    EXPECT_EQ(a.activationLevel, 0.0f);
    // Each start of another task takes a tenth of thresholdDecrement here: 4 - 0.1 x 0.5 = 3.95,
    // and for "c" 4 - 0.1 x 2 = 3.8.
    EXPECT_FLOAT_EQ(agentTask("b").threshold, 3.95f);
    EXPECT_FLOAT_EQ(agentTask("c").threshold, 3.8f);
}

TEST_F(TaskAgentTest, EndingLearnsFromTheShareOfActivationUsed) {
    defineTask("forage", "repeat move()")->readTaskAttributes(tokensOf("weight 1 threshold 5"));
    TScriptAgent& tester = makeTester();
    TTask& forage = agentTask("forage");
    forage.activationLevel = 4;
    tester.runTask(&forage);  // started with activation 4
    // The agent keeps the activation the task started with, because the task's own level is
    // cleared at the start and endTask needs the figure to work out the share used.
    EXPECT_EQ(tester.activationLevel, 4.0);
    for (int i = 0; i < 3; ++i) forage.decayActivity();
    EXPECT_EQ(forage.activityLevel, 1.0f);
    tester.endTask();
    // r = (4 - 1) / 4 = 0.75: weight + 0.1 x 0.75, threshold + 1.0 x 0.75.
    EXPECT_FLOAT_EQ(forage.weight, 1.075f);
    EXPECT_FLOAT_EQ(forage.threshold, 5.75f);
    EXPECT_EQ(tester.activationLevel, 0.0);
    // The raised threshold holds until the task starts again; the weight stays.
    forage.activationLevel = 8;
    tester.runTask(&forage);
    EXPECT_EQ(forage.threshold, 5.0f);
    EXPECT_FLOAT_EQ(forage.weight, 1.075f);
}

TEST_F(TaskAgentTest, LearningRulesOnTheTaskItself) {
    TTask task("t", 1, 5);
    task.activityLevel = 1;
    // The argument is the activation at the start; with 1 left of 4 the share is again 0.75,
    // without an agent involved.
    task.learnFrom(4.0);
    EXPECT_FLOAT_EQ(task.weight, 1.075f);
    EXPECT_FLOAT_EQ(task.threshold, 5.75f);
    task.learnFrom(0.0);  // no activation to learn from: nothing changes, nothing becomes NaN
    EXPECT_FLOAT_EQ(task.weight, 1.075f);
    task.lowerThreshold();
    // 5.75 - 0.1 x 0.5 = 5.7, which also shows that learnFrom(0.0) left the threshold alone.
    EXPECT_FLOAT_EQ(task.threshold, 5.7f);
    // 200 steps of 0.05 take off about 10, from 5.7 to roughly -4.3.
    for (int i = 0; i < 200; ++i) task.lowerThreshold();
    EXPECT_LT(task.threshold, 0.0f);  // no lower bound
}
