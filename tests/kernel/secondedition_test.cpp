// The species language's second edition: the edition key and the refusal of its pieces in a first-edition
// species, and the exact meaning of each of its pieces, the order of the draws included.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/colony_fixture.h"
#include "kernel/marks.h"
#include "kernel/secondedition.h"
#include "kernel/species_testing.h"
#include "text/errors.h"

namespace {

// The species text around a class body, the species record's body given.
std::string speciesText(const std::string& speciesBody, const std::vector<std::string>& lines) {
    std::vector<std::string> all = {"", "species Test {" + speciesBody + "}", "graphics kernel.bmp {size 20}",
                                    "{obstacle 16", "humidity 1", "light 1", "loc_food 1", "outside 1", "food 1", "}"};
    all.insert(all.end(), lines.begin(), lines.end());
    return crlf(all);
}

// The next draws of the generator after seeding it with `seed`, taken as randomUnit takes them; the generator is
// seeded again afterwards, so that the code under test takes the same draws.
std::vector<float> unitDraws(uint64_t seed, int n) {
    seedRandom(seed);
    std::vector<float> draws;
    for (int i = 0; i < n; ++i) draws.push_back(randomUnit());
    seedRandom(seed);
    return draws;
}

}  // namespace

// ------------------------------------------------------------------------------------------- the edition key

class EditionTest : public SpeciesTest {};

TEST_F(EditionTest, EachSecondEditionPieceInAFirstEditionSpeciesIsRefusedAtItsLineByName) {
    struct Case {
        std::vector<std::string> lines;
        int line;          // the line of the species text, counted from 1
        std::string what;  // named in the message
    };
    const std::string header = "class Worker {system TMovingAgent type worker }";
    const std::vector<Case> cases = {
        {{"mark trail {evaporation 0.1}"}, 11, "mark trail"},
        {{"class Worker {system TMovingAgent type worker memory 5 }", "endClass Worker"}, 11, "memory"},
        {{header, "task forage {weight 1 threshold 5 Steepness 2}", "{}"}, 12, "Steepness"},
        {{header, "task forage {weight 1 threshold 5 quit 0.1}", "{}"}, 12, "quit"},
        {{header, "task forage {weight 1 fall 0.1 rise 0.2}", "{}"}, 12, "fall"},
        {{header, "task forage {minthreshold 1}", "{}"}, 12, "minthreshold"},
        {{header, "task forage {spread 3}", "{}"}, 12, "spread"},
        {{header, "task forage {weight 1}", "{do move()", "do deposit(trail 1)", "}"}, 14, "deposit(trail 1)"},
        {{header, "task forage {weight 1}", "{repeat choose( trail 20 2 )", "}"}, 13, "choose(trail 20 2)"},
        {{header, "task forage {weight 1}", "{do move()", "stop set(x 1)", "}"}, 14, "set(x 1)"},
        {{header, "task forage {weight 1}", "{do add(x value[y])}"}, 13, "add(x value[y])"},
        {{header, "stim s {range internal type normal}", "\t{value (2 * random [ ] )}"}, 13, "random[]"},
        {{header, "stim s {range internal type threshold}", "\t{if (stim[a] > 1)", "then 1", "else randomint[6]}"},
         15,
         "randomint[6]"},
        {{header, "stim s {range internal type normal}", "\t{value count[brood,2]}"}, 13, "count[brood,2]"},
        {{header, "stim s {range internal type normal}", "\t{value memory[brood]}"}, 13, "memory[brood]"},
        {{header, "stim s {range internal type normal}", "\t{value mark[trail]}"}, 13, "mark[trail]"},
    };
    for (const Case& c : cases) {
        species->reset();
        try {
            readSpecies(speciesText("polygyny false", c.lines), "first.spc");
            ADD_FAILURE() << c.what << " was read in a first-edition species";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.file, "first.spc") << c.what;
            EXPECT_EQ(error.line, c.line) << c.what;
            EXPECT_NE(error.message.find("\"" + c.what + "\" belongs to the second edition"), std::string::npos)
                << error.message;
            EXPECT_NE(error.message.find("edition 2"), std::string::npos) << error.message;
        }
    }
}

TEST_F(EditionTest, AnEditionThisProgramDoesNotKnowIsRefusedAndEditionOneIsTheFirst) {
    EXPECT_THROW(readSpecies(speciesText("polygyny false edition 3", {})), EInOutError);
    species->reset();
    readSpecies(speciesText("polygyny false edition 1", {}));
    EXPECT_EQ(species->edition, 1);
    EXPECT_THROW(readSpecies(speciesText("edition 1", {"mark trail {}"})), EInOutError);
}

TEST_F(EditionTest, ASecondEditionSpeciesWritesEveryNewKeyAndReadsBackToTheSameText) {
    readSpecies(speciesText("polygyny false edition 2",
                            {"mark trail {evaporation 0.05 diffusion 0.1}",
                             "class Worker {system TMovingAgent type worker memory 10 }",
                             "stim pick {range internal type threshold}",
                             "\t{if (random[] < memory[brood]) then count[brood,1] else (mark[trail] * randomint[3])}",
                             "task pick {weight 1 threshold 4 steepness 2 quit 0.1 fall 0.2 rise 0.05 maxthreshold 9 "
                             "spread 1.5}",
                             "{repeat choose(trail 20 2 ahead)", "do deposit(trail 2.5)",
                             "do set(x (value[x] + 1) * 2)", "stop add(x random[])", "}", "endClass Worker"}));
    const std::string written = writtenSpecies();
    EXPECT_NE(written.find("species Test {polygyny false edition 2}\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("mark trail {evaporation 0.050 diffusion 0.100 floor 0.001}\r\n"), std::string::npos);
    EXPECT_NE(written.find("class Worker {system TMovingAgent type worker  memory 10 }\r\n"), std::string::npos);
    EXPECT_NE(written.find("{if (random[] < memory[brood])\r\n\tthen count[brood,1]\r\n\telse (mark[trail] * "
                           "randomint[3])}"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find(" execmark 0 steepness 2.000 quit 0.100 fall 0.200 rise 0.050 minthreshold 0.000 "
                           "maxthreshold 9.000 spread 1.500}\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("{repeat choose(trail 20 2 ahead)\r\ndo deposit(trail 2.5)\r\ndo set(x (value[x]+1)*2)\r\n"
                           "stop add(x random[])\r\n}"),
              std::string::npos)
        << written;
    species->reset();
    readSpecies(written);
    EXPECT_EQ(writtenSpecies(), written);
    const TClassDescriptor* worker = species->classes.atKey("Worker");
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->secondEdition);
    EXPECT_EQ(worker->memoryLength, 10);
    EXPECT_EQ(worker->rememberedTypes, TStringList{"brood"});
    const TTask* pick = worker->tasks.atKey("pick");
    EXPECT_EQ(pick->editionRules, taskRespondsByChance | taskQuits | taskLearns);
}

// ---------------------------------------------------------------------------------------- chance in expressions

TEST_F(EditionTest, ExpressionsDrawInTheOrderTheirLeavesAreEvaluated) {
    const std::vector<float> u = unitDraws(99, 3);
    // The divisor of "/" is evaluated first: it takes the first draw.
    EXPECT_EQ(parseArithExpression("random[] / random[]")->evaluate(), u[1] / u[0]);
    seedRandom(99);
    const int32_t whole = randomInt(6);
    const float after = randomUnit();
    seedRandom(99);
    EXPECT_EQ(parseArithExpression("randomint[6] * 10 + random[]")->evaluate(), static_cast<float>(whole) * (10 + after));
    // A skipped operand draws nothing, nor does a random term that compiling folds away.
    seedRandom(99);
    EXPECT_FALSE(parseBoolExpression("(1 < 0) & (random[] < 2)")->evaluate());
    EXPECT_EQ(parseArithExpression("random[] * 0")->compile()->evaluate(), 0.0f);
    EXPECT_EQ(randomUnit(), u[0]);
    EXPECT_EQ(parseArithExpression("randomint[0]")->evaluate(), 0.0f);
    for (int i = 0; i < 1000; ++i) {
        const float v = parseArithExpression("random[]")->evaluate();
        ASSERT_TRUE(v >= 0.0f && v < 1.0f) << v;
    }
}

TEST(ResponseChance, IsTheStimulusToTheNthOverItPlusTheThresholdToTheNth) {
    struct Case {
        float s, threshold, n;
        double chance;
    };
    for (const Case& c : std::vector<Case>{{10, 10, 2, 0.5}, {20, 10, 2, 0.8}, {5, 10, 2, 0.2}, {30, 10, 1, 0.75}, {1, 0, 2, 1.0}, {2, 4, 3, 1.0 / 9.0}}) {
        EXPECT_NEAR(responseChance(c.s, c.threshold, c.n), c.chance, 1e-12) << c.s << " " << c.threshold << " " << c.n;
    }
}

// ------------------------------------------------------------------------------------- agents in a small nest

class EditionWorldTest : public colonytest::TColonyTest {
protected:
    void SetUp() override {
        TColonyTest::SetUp();
        readSpecies("edition2.spc");
        buildWorld({".....", ".....", ".....", ".....", "....."});
        prepareMarks();
    }
    // The agent's task at the end of each of n cycles ("none" when it rests).
    static std::vector<std::string> tasksOver(const TAgent& agent, int n) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            steps(1);
            names.push_back(agent.currentTaskName());
        }
        return names;
    }
};

TEST_F(EditionWorldTest, ATaskStartsAndQuitsByChanceWithOneDrawPerCycle) {
    TAgent* agent = placeNew("Responder", 3, 3);
    steps(1);  // admitted
    const std::vector<float> u = unitDraws(5, 200);
    const std::vector<std::string> ran = tasksOver(*agent, 150);
    // At rest a cycle draws once and starts with the chance 1/2; while foraging it draws once and quits with the
    // chance 1/4, resting from that cycle on.
    std::size_t next = 0;
    bool foraging = false;
    int cycles = 0;
    for (std::size_t cycle = 0; cycle < ran.size(); ++cycle) {
        const float drawn = u[next++];
        foraging = foraging ? !(drawn < 0.25f) : drawn < 0.5f;
        cycles += foraging ? 1 : 0;
        ASSERT_EQ(ran[cycle], foraging ? "forage" : "none") << "cycle " << cycle;
    }
    EXPECT_EQ(agent->variables.atKey("runs")->value, static_cast<float>(cycles));
    EXPECT_EQ(randomUnit(), u[next]);
}

TEST_F(EditionWorldTest, ThresholdsStartWithinTheirSpreadThenFallWhileRunningAndRiseWhileNot) {
    seedRandom(21);
    const int32_t heading = randomInt(8);
    const float forA = randomUnit();
    const float forB = randomUnit();
    seedRandom(21);
    TAgent* agent = placeNew("Learner", 2, 2);
    EXPECT_EQ(static_cast<TMovingAgent*>(agent)->angle, heading);
    TTask* a = agent->taskNamed("a");
    TTask* b = agent->taskNamed("b");
    EXPECT_EQ(a->threshold, 5 + forA * 2);
    EXPECT_EQ(a->initialThreshold, a->threshold);
    EXPECT_EQ(b->threshold, 6 + forB * 3);
    steps(1);
    const float startA = a->threshold;
    const float startB = b->threshold;
    for (int cycle = 1; cycle <= 8; ++cycle) {
        steps(1);
        ASSERT_EQ(agent->currentTaskName(), "a");
        EXPECT_EQ(a->threshold, std::max(2.0f, startA - static_cast<float>(cycle))) << cycle;
        EXPECT_FLOAT_EQ(b->threshold, std::min(8.0f, startB + 0.5f * static_cast<float>(cycle))) << cycle;
    }
    // The first edition's rules leave a learning threshold alone: a task that starts lowers no other one.
    agent->endTask();
    TTask* a2 = agent->taskNamed("a");
    a2->activationLevel = 10.0f;
    agent->runTask(a2);
    EXPECT_EQ(b->threshold, 8.0f);
    EXPECT_EQ(a->threshold, 2.0f);  // nor is its own threshold set back when it starts
}

TEST_F(EditionWorldTest, MarksEvaporateAndSpreadToTheOpenNeighboursInEqualParts) {
    TMarks& m = marks;
    const int32_t trail = m.layerOf("TRAIL");
    ASSERT_EQ(trail, 0);
    m.deposit(trail, 3, 3, 4.0f);
    m.deposit(trail, 3, 3, 6.0f);  // amounts add up
    m.deposit(trail, 1, 1, 8.0f);  // a corner: three open neighbours
    m.step();
    // (3,3): 10 kept as 5, of which 0.8 leaves in eighths of 0.5; (1,1): 8 kept as 4, 0.8 leaves in thirds.
    EXPECT_FLOAT_EQ(m.amountAt(trail, 3, 3), 1.0f);
    EXPECT_FLOAT_EQ(m.amountAt(trail, 4, 4), 0.5f);
    EXPECT_FLOAT_EQ(m.amountAt(trail, 1, 1), 0.8f);
    EXPECT_FLOAT_EQ(m.amountAt(trail, 2, 1), 3.2f / 3.0f);
    EXPECT_FLOAT_EQ(m.amountAt(trail, 2, 2), 3.2f / 3.0f + 0.5f);
    EXPECT_EQ(m.amountAt(trail, 5, 5), 0.0f);
    EXPECT_EQ(m.markedPlaces(trail), 12u);
    // Amounts below the floor are dropped: the marked places go back to none.
    for (int i = 0; i < 40; ++i) m.step();
    EXPECT_EQ(m.markedPlaces(trail), 0u);
    EXPECT_EQ(m.amountAt(trail, 3, 3), 0.0f);
}

namespace {

// The plain rule of a cycle of marks, over every open cell of a w × h nest held [x][y] from 1: each cell keeps
// a(1 - e) less the part d of that which leaves, and gathers from each open neighbour, in direction order, that
// neighbour's leaving part divided by its number of open neighbours; below the floor an amount is dropped.
std::vector<std::vector<float>> plainMarkStep(const std::vector<std::vector<float>>& amount,
                                              const std::vector<std::vector<bool>>& open, float e, float d, float floor) {
    const int w = static_cast<int>(amount.size()) - 2;
    const int h = static_cast<int>(amount[0].size()) - 2;
    std::vector<std::vector<float>> own = amount;
    std::vector<std::vector<float>> out(amount.size(), std::vector<float>(amount[0].size(), 0.0f));
    for (int x = 1; x <= w; ++x) {
        for (int y = 1; y <= h; ++y) {
            if (!open[x][y]) continue;
            int k = 0;
            for (const TDirection& dir : directions) k += open[x + dir.dx][y + dir.dy] ? 1 : 0;
            const float kept = amount[x][y] * (1.0f - e);
            own[x][y] = kept;
            if (k > 0) {
                out[x][y] = kept * d / static_cast<float>(k);
                own[x][y] = kept - kept * d;
            }
        }
    }
    std::vector<std::vector<float>> next = own;
    for (int x = 1; x <= w; ++x) {
        for (int y = 1; y <= h; ++y) {
            if (!open[x][y]) continue;
            float total = own[x][y];
            for (const TDirection& dir : directions) total += out[x + dir.dx][y + dir.dy];
            next[x][y] = total < floor ? 0.0f : total;
        }
    }
    return next;
}

}  // namespace

TEST_F(EditionWorldTest, AFewMarkedPlacesAndAWholeNestOfThemFollowThePlainRuleBitForBit) {
    const std::vector<std::string> rows = {"..........", "...#......", "...#...#..", "..........", ".....##...",
                                           "..........", "..#.......", ".........."};
    buildWorld(rows);
    prepareMarks();
    const int w = 10;
    const int h = 8;
    std::vector<std::vector<bool>> open(w + 2, std::vector<bool>(h + 2, false));
    for (int x = 1; x <= w; ++x) {
        for (int y = 1; y <= h; ++y) open[x][y] = rows[y - 1][x - 1] != '#';
    }
    // Few marked places (the update walks them and their neighbours), then most of the nest (it walks them all).
    for (int spots : {3, 60}) {
        marks.reset(species->markDeclarations, w, h, simulation->openCells());
        std::vector<std::vector<float>> expected(w + 2, std::vector<float>(h + 2, 0.0f));
        seedRandom(static_cast<uint64_t>(spots));
        for (int i = 0; i < spots; ++i) {
            const int x = 1 + randomInt(w);
            const int y = 1 + randomInt(h);
            const float amount = 1.0f + static_cast<float>(randomInt(1000)) / 7.0f;
            if (!open[x][y]) continue;
            marks.deposit(0, x, y, amount);
            expected[x][y] += amount;
        }
        for (int cycle = 0; cycle < 12; ++cycle) {
            marks.step();
            expected = plainMarkStep(expected, open, 0.5f, 0.8f, 0.001f);
            std::size_t marked = 0;
            for (int x = 1; x <= w; ++x) {
                for (int y = 1; y <= h; ++y) {
                    ASSERT_EQ(marks.amountAt(0, x, y), expected[x][y]) << spots << " " << cycle << " " << x << "@" << y;
                    marked += expected[x][y] != 0.0f ? 1 : 0;
                }
            }
            ASSERT_EQ(marks.markedPlaces(0), marked);
        }
    }
}

TEST_F(EditionWorldTest, DepositAddsToThePlaceAndAMarkIsReadByExpressionsAndByTheTaskOfItsName) {
    TAgent* counter = placeNew("Counter", 3, 3);
    steps(1);
    EXPECT_EQ(run(*counter, "deposit(trail 1.5)"), colonytest::doSuccess);
    EXPECT_EQ(run(*counter, "deposit(trail)"), colonytest::doSuccess);
    EXPECT_EQ(run(*counter, "deposit(scent 1)"), colonytest::doFailure);
    EXPECT_EQ(marks.amountAt(0, 3, 3), 2.5f);
    currentAgent = counter;
    EXPECT_EQ(parseArithExpression("mark[trail] * 2")->evaluate(), 5.0f);
    EXPECT_EQ(parseArithExpression("mark[scent]")->evaluate(), 0.0f);
    // After this cycle's update 2.5 is 0.25 at the place: activation 2 x 0.25 is below the threshold 7.
    steps(1);
    EXPECT_EQ(counter->currentTaskName(), "none");
    // 40 more, kept as 20.125 and 4.025 after the next update: 8.05 exceeds the threshold.
    marks.deposit(0, 3, 3, 40.0f);
    steps(1);
    EXPECT_EQ(counter->currentTaskName(), "trail");
}

TEST_F(EditionWorldTest, ChooseStepsToANeighbourDrawnByTheChoiceFunctionOfItsAmounts) {
    auto* walker = placeNew<TMovingAgent>("Counter", 3, 3);
    steps(1);
    // Amounts on the neighbours: 0 above, then clockwise 10, 20, 30, 40, 50, 60, 70.
    for (int k = 0; k < 8; ++k) marks.deposit(0, 3 + directions[k].dx, 3 + directions[k].dy, 10.0f * k);
    struct Case {
        uint64_t seed;
        bool ahead;
    };
    for (const Case& c : std::vector<Case>{{1, false}, {2, false}, {3, false}, {4, true}, {5, true}, {6, true}}) {
        if (walker->place != &placeAt(3, 3)) walker->setPlace(&placeAt(3, 3));
        walker->angle = 2;  // facing right
        walker->wait = 0;
        // The candidates in order: all from the heading clockwise, or those at heading - 1, heading, heading + 1.
        std::vector<int> order = c.ahead ? std::vector<int>{1, 2, 3} : std::vector<int>{2, 3, 4, 5, 6, 7, 0, 1};
        std::vector<double> weights;
        double total = 0;
        for (int k : order) {
            weights.push_back(std::pow(20.0 + 10.0 * k, 2.0));
            total += weights.back();
        }
        const double drawn = static_cast<double>(unitDraws(c.seed, 1)[0]) * total;
        std::size_t chosen = 0;
        for (double sum = weights[0]; !(sum > drawn); sum += weights[++chosen]) {
        }
        const int k = order[chosen];
        EXPECT_EQ(run(*walker, c.ahead ? "choose(trail 20 2 ahead)" : "choose(trail 20 2)"), colonytest::doSuccess);
        EXPECT_EQ(walker->place, &placeAt(3 + directions[k].dx, 3 + directions[k].dy)) << c.seed;
        EXPECT_EQ(walker->angle, k);
        EXPECT_EQ(walker->wait, 3);
    }
    EXPECT_EQ(run(*walker, "choose(scent 20 2)"), colonytest::doFailure);
}

TEST_F(EditionWorldTest, CountsAroundAnAgentAndTheShareOfItsLastCyclesThatMetAType) {
    TAgent* counter = placeNew("Counter", 3, 3);
    placeNew("Stone", 3, 3);
    placeNew("Stone", 3, 3);
    placeNew("Stone", 4, 2);
    placeNew("Stone", 5, 5);
    placeNew("Counter", 2, 2);
    currentAgent = counter;
    EXPECT_EQ(parseArithExpression("count[brood]")->evaluate(), 2.0f);
    EXPECT_EQ(parseArithExpression("count[brood,1]")->evaluate(), 3.0f);
    EXPECT_EQ(parseArithExpression("count[brood,2]")->evaluate(), 4.0f);
    EXPECT_EQ(parseArithExpression("count[counter,1]")->evaluate(), 1.0f);  // itself not counted
    EXPECT_EQ(parseArithExpression("count[Brood]")->evaluate(), 0.0f);      // types as spelled
    steps(1);                                                               // admitted
    steps(2);                                                               // two cycles on brood
    const auto memory = [&] {
        currentAgent = counter;
        return parseArithExpression("memory[brood]")->evaluate();
    };
    EXPECT_EQ(memory(), 0.5f);
    counter->setPlace(&placeAt(1, 5));
    // The last four cycles, the latest last: 0110, 1100, 1000, 0000.
    for (float share : {0.5f, 0.5f, 0.25f, 0.0f}) {
        steps(1);
        EXPECT_EQ(memory(), share);
    }
    EXPECT_EQ(counter->editionState->memory, std::vector<uint64_t>{0});
}

TEST_F(EditionWorldTest, SetAndAddGiveAVariableTheValueOfAnExpressionWithinItsBounds) {
    TAgent* counter = placeNew("Counter", 3, 3);
    TVariable* x = counter->variables.atKey("x");
    EXPECT_EQ(run(*counter, "set(x (value[y] + 1) * 2)"), colonytest::doSuccess);
    EXPECT_EQ(x->value, 6.0f);
    EXPECT_EQ(run(*counter, "add(x value[y] / 4)"), colonytest::doSuccess);
    EXPECT_EQ(x->value, 6.5f);
    EXPECT_EQ(run(*counter, "add(x 100)"), colonytest::doSuccess);
    EXPECT_EQ(x->value, 10.0f);
    EXPECT_EQ(run(*counter, "set(x 0 - 5)"), colonytest::doSuccess);
    EXPECT_EQ(x->value, 0.0f);
    EXPECT_EQ(run(*counter, "set(nothing 1)"), colonytest::doFailure);
    EXPECT_EQ(run(*counter, "set(x)"), colonytest::doFailure);
    const std::vector<float> u = unitDraws(8, 1);
    EXPECT_EQ(run(*counter, "set(x random[] * 10)"), colonytest::doSuccess);
    EXPECT_EQ(x->value, u[0] * 10);
}
