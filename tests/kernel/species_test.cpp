// The species and its classes: the kernel, the species file read and written, inheritance, the compile
// step, the agent factory and the lists the browser and the data files use.

#include <gtest/gtest.h>

#include <filesystem>

#include "display/images.h"
#include "kernel/stimulus.h"
#include "species_testing.h"
#include "text/errors.h"

namespace {

std::string fixture(const std::string& name) { return fixturePath("species/" + name); }

// A program folder of the test's own (the kernel and its picture), so that its debug.txt is the test's.
class TPrivateProgramDir {
public:
    // The folder is built from nothing each time, because copy_file refuses a target that already
    // exists and an interrupted run may have left one behind. The program folder is switched only
    // after the files are in place. Without the kernel the PRIVATE folder exists but is empty.
    explicit TPrivateProgramDir(bool withKernel = true) : dir(std::filesystem::path(testHomeDir()) / "program") {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "PRIVATE");
        std::filesystem::create_directories(dir / "IMAGES");
        if (withKernel) {
            std::filesystem::copy_file(testDataDir() + "PRIVATE/kernel.spc", dir / "PRIVATE" / "kernel.spc");
        }
        std::filesystem::copy_file(testDataDir() + "IMAGES/kernel.bmp", dir / "IMAGES" / "kernel.bmp");
        setProgramDir(dir.string());
    }
    // Runs when the test's body is left, also after a failed ASSERT, which returns early. Later
    // tests therefore find the shared program folder again.
    ~TPrivateProgramDir() {
        programDir = testHomeDir();  // back without emptying the process's debug log again
        std::filesystem::remove_all(dir);
    }
    std::string debugLog() const { return contentOf((dir / "debug.txt").string()); }

private:
    std::filesystem::path dir;
};

}  // namespace

TEST_F(SpeciesTest, KernelClassesAreReadOnlyAndDefineTheSourcesAndTheFoodSupply) {
    EXPECT_EQ(species->name, "Kernel");
    // The list is in name order, and the marker is added for display only: the lookups below use
    // the bare class names.
    EXPECT_EQ(species->classNamesForDisplay(),
              (TStringList{"Food (read-only)", "FoodLocation (read-only)", "Humidity (read-only)", "Light (read-only)",
                           "Outside (read-only)", "Simulation (read-only)"}));
    struct Source {
        const char* className;
        const char* type;
    };
    // A source class emits one external stimulus named after its type and not after the class, so
    // FoodLocation emits "loc_food". Looking the stimulus up by the type checks both at once.
    for (const Source& source : {Source{"Humidity", "humidity"}, Source{"Light", "light"},
                                 Source{"FoodLocation", "loc_food"}, Source{"Outside", "outside"}}) {
        TClassDescriptor* c = species->classes.atKey(source.className);
        ASSERT_NE(c, nullptr) << source.className;
        EXPECT_TRUE(c->readOnly);
        EXPECT_EQ(c->system, "TPassiveAgent");
        EXPECT_EQ(c->type, source.type);
        TStimDescriptor* emitted = c->stimuli.atKey(source.type);
        ASSERT_NE(emitted, nullptr) << source.className;
        EXPECT_FALSE(emitted->internal);
        EXPECT_EQ(emitted->kind, TStimKind::fixed);
        // The test fixes a range for the strengths, 25 to 40 with both ends allowed, and leaves
        // the exact value of each source to the kernel file.
        EXPECT_GE(emitted->fixedValue, 25.0f);
        EXPECT_LE(emitted->fixedValue, 40.0f);
    }
    TClassDescriptor* food = species->classes.atKey("Food");
    EXPECT_EQ(food->system, "TFood");
    EXPECT_EQ(food->type, "food");
    ASSERT_NE(food->stimuli.atKey("food"), nullptr);
    EXPECT_FALSE(food->stimuli.atKey("food")->internal);
    for (const char* variable : {"foodLevel", "cureLevel", "lifeTime"}) EXPECT_NE(food->variables.atKey(variable), nullptr);
    TClassDescriptor* simulationClass = species->classes.atKey("Simulation");
    // These are the values a simulation works with until a test or a user changes the variables of
    // this class.
    EXPECT_EQ(simulationClass->variables.atKey("feedingTime")->value, 3000.0f);
    EXPECT_EQ(simulationClass->variables.atKey("foodPerAgent")->value, 1.0f);

    // The kernel's pictures: the sets in the row order of kernel.bmp.
    EXPECT_EQ(species->images->imageFile, "kernel.bmp");
    // Each entry pairs a set's name with its number of pictures. The order matters because it
    // tells which rows of the bitmap belong to which set.
    EXPECT_EQ(species->images->imageCounts,
              (TStringList{"obstacle=16", "humidity=1", "light=1", "loc_food=1", "outside=1", "food=1"}));
    ASSERT_NE(species->images->imageLists.atKey("obstacle"), nullptr);
    EXPECT_EQ(species->images->imageLists.atKey("obstacle")->size(), 16u);

    // Kernel classes are never written.
    EXPECT_EQ(writtenSpecies(), crlf({"", "species Kernel {polygyny false}", "graphics kernel.bmp {size 20}", "{}"}));
}

TEST_F(SpeciesTest, SpeciesFileIsWrittenInNameOrderWithOnlyTheUserClasses) {
    TTextReader file = TTextReader::open(fixture("ants.spc"));
    species->readFrom(file);
    EXPECT_EQ(species->name, "Ants");
    EXPECT_TRUE(species->polygyny);
    EXPECT_EQ(species->classes.atKey("Ignored"), nullptr);  // after "//End Species"
    // The comparison is byte for byte, so order, spacing and line ends all count. A deliberate
    // change of the written format needs a new ants_written.spc.
    EXPECT_EQ(writtenSpecies(), contentOf(fixture("ants_written.spc")));

    // What the species writes reads back to the same species: a fixed point.
    species = std::make_unique<TSpecies>();
    TTextReader written = TTextReader::open(fixture("ants_written.spc"));
    // Read into a fresh species, so that nothing left over from the first read can make the second
    // comparison succeed.
    species->readFrom(written);
    EXPECT_EQ(writtenSpecies(), contentOf(fixture("ants_written.spc")));
}

TEST_F(SpeciesTest, SpeciesRecordAndPolygyny) {
    struct Case {
        const char* line;
        const char* name;
        bool polygyny;
    };
    // The cases cover four rules: the value is true only for "true" in lower case, the keyword may
    // be in any case, a name may contain blanks, and a missing polygyny counts as false.
    const Case cases[] = {
        {"species Ants {polygyny true}", "Ants", true},
        {"species Ants {polygyny TRUE}", "Ants", false},
        {"SPECIES Big Ants {polygyny false}", "Big Ants", false},
        {"species Ants {}", "Ants", false},
    };
    for (const Case& c : cases) {
        // Without the reset, the true of the first case could carry over and hide a reader that
        // leaves the field untouched.
        species->reset();
        readSpecies(crlf({"/ comment", c.line, "graphics kernel.bmp {size 20}", "{}"}));
        EXPECT_EQ(species->name, c.name) << c.line;
        EXPECT_EQ(species->polygyny, c.polygyny) << c.line;
        std::string written = writtenSpecies();
        // Only the part before "graphics" is compared. It begins with the empty line that the
        // writer puts first, and polygyny is written out even where the line read did not have it.
        EXPECT_EQ(written.substr(0, written.find("graphics")),
                  crlf({"", std::string("species ") + c.name + " {polygyny " + (c.polygyny ? "true" : "false") + "}"}))
            << c.line;
    }
}

TEST_F(SpeciesTest, InheritanceSharesDescriptorsAndCopiesTasks) {
    TTextReader file = TTextReader::open(fixture("ants.spc"));
    species->readFrom(file);
    TClassDescriptor* ant = species->classes.atKey("Ant");
    TClassDescriptor* worker = species->classes.atKey("Worker");
    ASSERT_NE(ant, nullptr);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->parent, ant);
    EXPECT_EQ(ant->parent, nullptr);
    // Equal pointers mean one shared object, so a change made to this stimulus through Ant is seen
    // by Worker too.
    EXPECT_EQ(worker->stimuli.atKey("odour"), ant->stimuli.atKey("odour"));
    EXPECT_EQ(worker->variables.atKey("carryingCapacity"), ant->variables.atKey("carryingCapacity"));
    // A "var hunger" record in Worker replaces the inherited one in Worker only.
    EXPECT_NE(worker->variables.atKey("hunger"), ant->variables.atKey("hunger"));
    EXPECT_EQ(worker->variables.atKey("hunger")->max, 20.0f);
    // The record in Worker made a new descriptor and did not write into the shared one: Worker has
    // 20 and Ant keeps 10.
    EXPECT_EQ(ant->variables.atKey("hunger")->max, 10.0f);
    ASSERT_NE(worker->tasks.atKey("forage"), nullptr);
    // Tasks differ from stimuli and variables here: the heir gets a task object of its own, so
    // editing Ant's task later leaves Worker's as it is.
    EXPECT_NE(worker->tasks.atKey("forage"), ant->tasks.atKey("forage"));
    EXPECT_EQ(worker->tasks.atKey("forage")->primitives.size(), 2u);
    EXPECT_EQ(ant->tasks.atKey("feed"), nullptr);
    // Classes without a parent hold the shared default stimulus.
    EXPECT_EQ(ant->stimuli.atKey("default"), defaultStimulus);
    // There is a single default stimulus for the whole program, and the heir holds the same object
    // as the parentless classes. Code may recognise it by comparing pointers.
    EXPECT_EQ(species->classes.atKey("larva")->stimuli.atKey("default"), defaultStimulus);
    EXPECT_EQ(worker->stimuli.atKey("default"), defaultStimulus);
}

TEST_F(SpeciesTest, AClassNamedTwiceReplacesTheFirstWhichItsHeirsKeep) {
    readSpecies(crlf({"species S {polygyny false}", "graphics kernel.bmp {size 20}", "{}",
                      "class Ant {system TMovingAgent type ant}", "var hunger {min 0 max 10}", "endClass Ant",
                      "class Worker {system TMovingAgent type worker extends Ant}", "endClass Worker",
                      "class Ant {system TBroodAgent type brood}", "endClass Ant"}));
    TClassDescriptor* worker = species->classes.atKey("Worker");
    ASSERT_NE(worker->parent, nullptr);
    // Worker is bound to the class object and not to its name. After the second Ant is read, a
    // lookup of "Ant" and Worker's parent lead to two different classes.
    EXPECT_NE(worker->parent, species->classes.atKey("Ant"));
    EXPECT_EQ(worker->parent->system, "TMovingAgent");
    EXPECT_EQ(worker->variables.atKey("hunger")->max, 10.0f);  // the first Ant's descriptor, still alive
    EXPECT_EQ(species->classes.atKey("Ant")->system, "TBroodAgent");
    // The replacement starts empty and takes nothing over from the class whose name it has.
    EXPECT_EQ(species->classes.atKey("Ant")->variables.atKey("hunger"), nullptr);
    // A user class may take the place of a kernel class.
    readSpecies(crlf({"species S {polygyny false}", "graphics kernel.bmp {size 20}", "{}",
                      "class Light {system TPassiveAgent type light}", "endClass Light"}));
    EXPECT_FALSE(species->classes.atKey("Light")->readOnly);
}

TEST_F(SpeciesTest, ReaderSkipsWhatIsNoRecordAndNeedsTheSpeciesAndGraphicsLines) {
    // No "species" line: the file is refused and gives no class.
    EXPECT_THROW(readSpecies(crlf({"graphics kernel.bmp {size 20}", "{}", "class A {system TFood type a}", "endClass A"})),
                 EInOutError);
    // The class record in the refused file is well formed, so its absence shows that reading
    // stopped before the classes.
    EXPECT_EQ(species->classes.atKey("A"), nullptr);
    // A "class" line that is the last line of the file is not read.
    readSpecies(crlf({"species S {}", "graphics kernel.bmp {size 20}", "{}", "class B {system TFood type b}"}));
    EXPECT_EQ(species->classes.atKey("B"), nullptr);
    // The same rule with bare line feeds and no line end after the class line.
    readSpecies("species S {}\ngraphics kernel.bmp {size 20}\n{}\nclass C {system TFood type c}");
    EXPECT_EQ(species->classes.atKey("C"), nullptr);
    // Section lines, comments and unknown lines are skipped; the class body ends at "endclass" in any case.
    readSpecies(crlf({"species S {}", "graphics kernel.bmp {size 20}", "{}", "--- Definition of D class    ---",
                      "/ a comment", "class D", "{system TFood type d}", "some words", "var x {min 1 max 2}",
                      "ENDCLASS D", "var y {min 1 max 2}", "class E {system TFood type e}", "endclass E", ""}));
    // The name and the braces stand on separate lines here, and unknown words follow in the body.
    // Neither keeps the class from being read.
    ASSERT_NE(species->classes.atKey("D"), nullptr);
    EXPECT_EQ(species->classes.atKey("D")->system, "TFood");
    EXPECT_NE(species->classes.atKey("D")->variables.atKey("x"), nullptr);
    // The line for y comes after the class was closed, so it belongs to no class and is dropped.
    EXPECT_EQ(species->classes.atKey("D")->variables.atKey("y"), nullptr);
    EXPECT_NE(species->classes.atKey("E"), nullptr);
    // A class read from a file gets no built-in variables of its own: the file lists them.
    EXPECT_EQ(species->classes.atKey("E")->variables.count(), 0);
}

TEST_F(SpeciesTest, ExtendsOfAnUnknownClassLoadsTheClassWithoutAParent) {
    // The test looks for a message in debug.txt, so it works in a program folder of its own. The
    // species is then made again from the kernel copied there.
    TPrivateProgramDir program;
    species = std::make_unique<TSpecies>();
    readSpecies(crlf({"species S {}", "graphics kernel.bmp {size 20}", "{}",
                      "class Worker {system TMovingAgent type worker extends Queen}", "var age {min 0 max 9}",
                      "endClass Worker", "class Queen {system TReproductiveAgent type queen}", "endClass Queen"}));
    TClassDescriptor* worker = species->classes.atKey("Worker");
    ASSERT_NE(worker, nullptr);
    // Queen does stand in the file, but after Worker. Parents are looked up when the class line is
    // read, so a parent must come before its heirs.
    EXPECT_EQ(worker->parent, nullptr);
    EXPECT_NE(worker->variables.atKey("age"), nullptr);
    EXPECT_EQ(worker->stimuli.atKey("default"), defaultStimulus);
    EXPECT_NE(species->classes.atKey("Queen"), nullptr);  // the load went on
    EXPECT_NE(program.debugLog().find("Class Worker extends Queen, which is no known class: read without a parent"),
              std::string::npos);
    // The unresolved name is not kept: once written again, the file has Worker without a parent.
    EXPECT_EQ(writtenSpecies().find("extends"), std::string::npos);
    // Dropped by hand while the private folder still exists, since program goes away at the end of
    // this body.
    species.reset();
}

TEST_F(SpeciesTest, UnknownPrimitiveAbortsTheReadNamingFileLineAndText) {
    const std::string text = crlf({"species S {}", "graphics kernel.bmp {size 20}", "{}",
                                   "class A {system TMovingAgent type a}", "endClass A",
                                   "class B {system TMovingAgent type b}", "task walk {weight 1 threshold 1}",
                                   "{do move()", "repeat   jump( high )", "do eat(a)", "}", "task late {}", "{}",
                                   "endClass B", "class C {system TMovingAgent type c}", "endClass C"});
    try {
        // The second argument is the name under which the text is read, and it is the one the
        // error reports as its file.
        readSpecies(text, "SPECIES/bad.spc");
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.file, "SPECIES/bad.spc");
        // Lines count from 1 with the species line first: the task stands on 7, its first
        // primitive on 8 and the unknown one on 9. The message quotes the primitive without the
        // leading "repeat" but with its inner blanks.
        EXPECT_EQ(error.line, 9);
        EXPECT_EQ(error.message, "unknown primitive \"jump( high )\"");
        EXPECT_STREQ(error.what(), "SPECIES/bad.spc:9: unknown primitive \"jump( high )\"");
    }
    // What was read before the error stays; nothing after it is read.
    EXPECT_NE(species->classes.atKey("A"), nullptr);
    ASSERT_NE(species->classes.atKey("B"), nullptr);
    TTask* walk = species->classes.atKey("B")->tasks.atKey("walk");
    ASSERT_NE(walk, nullptr);
    // The valid primitive before the bad one was already added. A caller that catches the error is
    // left with a partly read species and has to reset it if it wants none of it.
    ASSERT_EQ(walk->primitives.size(), 1u);
    EXPECT_EQ(walk->primitives[0]->primitiveText(), "move()");
    EXPECT_EQ(species->classes.atKey("B")->tasks.atKey("late"), nullptr);
    EXPECT_EQ(species->classes.atKey("C"), nullptr);

    // Clears the classes left by the aborted read, so that the second file starts from the kernel
    // again.
    species->reset();
    try {
        readSpecies(crlf({"species S {}", "graphics kernel.bmp {size 20}", "{}", "class A {system TMovingAgent type a}",
                          "task t {}", "{stop follow(a b c d e f g h i j k)}", "endClass A"}),
                    "SPECIES/long.spc");
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.line, 6);
        // The letters a to k are eleven arguments, one more than a primitive can take.
        EXPECT_EQ(error.message, "more than 10 arguments in primitive \"follow(a b c d e f g h i j k)\"");
    }
}

TEST_F(SpeciesTest, CompileStepFreezesTheLastClassInNameOrderIntoASharedDescriptor) {
    readSpecies(crlf({"species S {}", "graphics kernel.bmp {size 20}", "{}",
                      "class Ant {system TMovingAgent type ant}", "var age {min 0 max 10}",
                      "stim call {range external type normal}", "{value (max[age] + stim[light])}",
                      "stim light {range external type fixed}", "{value 2}", "endClass Ant",
                      "class Worker {system TMovingAgent type worker extends Ant}", "var age {min 0 max 20}",
                      "endClass Worker"}));
    // Both classes refer to this one descriptor, which has room for one compiled value. For Ant
    // max[age] is 10 and the sum would be 12, for Worker it is 20 and the sum 22. The class
    // compiled last decides, and the result then holds for both.
    TStimDescriptor* call = species->classes.atKey("Ant")->stimuli.atKey("call");
    EXPECT_EQ(call, species->classes.atKey("Worker")->stimuli.atKey("call"));
    // The tree as read stays next to the compiled one, so the formula is not lost when its names
    // are replaced by numbers.
    EXPECT_EQ(call->valueTree->fileText(), "(max[age] + stim[light])");
    EXPECT_EQ(call->valueCompiled->fileText(), "22.000");  // Worker sorts after Ant: its max 20
    // Set only while a class is being compiled, so it must be null again once the read is over.
    EXPECT_EQ(compilingClass, nullptr);
}

TEST_F(SpeciesTest, AgentFactoryThroughTheRegisteredKinds) {
    // A kind known only to this test. Its number field shows whether the second argument of
    // createAgent reaches the registered function.
    struct TKindAgent : TScriptAgent {
        TKindAgent(TClassDescriptor* c, int32_t n) : TScriptAgent(c), number(n) {}
        int32_t number;
    };
    registerAgentKind("TTestKind", [](TClassDescriptor& c, int32_t n) { return makeAgent<TKindAgent>(&c, n); });
    species->addClass("Tester", "TTestKind", "tester", "", "", nullptr);
    // A class may name a kind that nobody registered. That shows only when an agent is asked for,
    // and then as a null result and not as an error.
    species->addClass("Stranger", "TNoSuchKind", "stranger", "", "", nullptr);
    TAgentPtr agent = species->createAgent("tester", 7);
    ASSERT_NE(agent, nullptr);
    // The agent is asked for by the type "tester", while the class is stored under the name
    // "Tester".
    EXPECT_EQ(agent->classDescriptor, species->classes.atKey("Tester"));
    EXPECT_EQ(static_cast<TKindAgent&>(*agent).number, 7);
    EXPECT_EQ(species->createAgent("Stranger", 0), nullptr);
    EXPECT_EQ(species->createAgent("Nobody", 0), nullptr);
    agent.reset();
}

TEST_F(SpeciesTest, ClassesMadeInCodeGetBuiltinVariablesAndTheirParentsDescriptors) {
    // Worker and Egg do not exist yet: next and gives are stored as plain names and are not
    // resolved here.
    TClassDescriptor* ant = species->addClass("Ant", "TReproductiveAgent", "ant", "Worker", "Egg", nullptr);
    EXPECT_EQ(ant->next, "Worker");
    EXPECT_EQ(ant->gives, "Egg");
    TStringList names;
    for (const auto& [key, variable] : ant->variables) names.push_back(key);
    // The map gives its keys in name order, which differs from the order in which builtinVariables
    // lists them.
    EXPECT_EQ(names, (TStringList{"carryingCapacity", "cureLevel", "foodLevel", "lifeTime", "reproducingInterval"}));
    EXPECT_EQ(ant->variables.atKey("foodLevel")->min, -1.0f);  // default facets
    ant->addStimulus("smell");
    ant->addTask("walk")->readPrimitives(splitTokens("do move()"));
    // The stimulus and the task were added to Ant beforehand, because the heir takes them over as
    // it is created.
    TClassDescriptor* worker = species->addClass("Worker", "TMovingAgent", "worker", "", "", ant);
    EXPECT_EQ(worker->parent, ant);
    EXPECT_EQ(worker->variables.atKey("foodLevel"), ant->variables.atKey("foodLevel"));
    EXPECT_EQ(worker->stimuli.atKey("smell"), ant->stimuli.atKey("smell"));
    EXPECT_NE(worker->tasks.atKey("walk"), ant->tasks.atKey("walk"));
    // The copied task is complete: its primitives came along with it.
    EXPECT_EQ(worker->tasks.atKey("walk")->primitives.size(), 1u);
    TClassDescriptor* egg = species->addClass("Egg", "TBroodAgent", "egg", "", "", nullptr);
    EXPECT_EQ(egg->variables.count(), 3);
    EXPECT_EQ(species->addClass("Rock", "TPassiveAgent", "rock", "", "", nullptr)->variables.count(), 0);
    // Each optional part is written with two blanks before it and left out when empty, so Worker's
    // line below has neither next nor gives.
    EXPECT_NE(writtenSpecies().find("class Ant {system TReproductiveAgent type ant  next Worker  gives Egg }\r\n"),
              std::string::npos);
    EXPECT_NE(writtenSpecies().find("class Worker {system TMovingAgent type worker  extends Ant }\r\n"),
              std::string::npos);
}

TEST_F(SpeciesTest, NameListsForTheBrowserAndTheDataFiles) {
    species->addClass("larva", "TBroodAgent", "larva", "", "", nullptr)->addStimulus("hungry");
    species->addClass("Egg", "TBroodAgent", "egg", "", "", nullptr)->addStimulus("warmth")->internal = true;
    species->addClass("Worker", "TMovingAgent", "Ant", "", "", nullptr);
    species->addClass("Queen", "TReproductiveAgent", "ant", "", "", nullptr);
    // The types follow the order of the class names, ignoring case, not their own. Queen has type
    // "ant" and so it stands between "outside" and "simulation", and Worker's "Ant" comes last.
    // Types that differ only in case are kept apart.
    EXPECT_EQ(species->allTypes(), (TStringList{"egg", "food", "loc_food", "humidity", "larva", "light", "outside",
                                                 "ant", "simulation", "Ant"}));
    // Here the types themselves are sorted, again ignoring case, and the kernel's classes are left
    // out.
    EXPECT_EQ(species->userTypes(), (TStringList{"ant", "Ant", "egg", "larva"}));
    EXPECT_EQ(species->classNamesForDisplay(),
              (TStringList{"Egg", "Food (read-only)", "FoodLocation (read-only)", "Humidity (read-only)", "larva",
                           "Light (read-only)", "Outside (read-only)", "Queen", "Simulation (read-only)", "Worker"}));
    // Internal stimuli are left out, so Egg's "warmth" is missing, and so is the default stimulus.
    // The order is again that of the classes that hold them.
    EXPECT_EQ(species->externalStimulusNames(),
              (TStringList{"food", "loc_food", "humidity", "hungry", "light", "outside"}));
    // Eating, curing and killing are aimed at an agent of some type, following and carrying at a
    // stimulus. The choice of list depends on the primitive alone.
    EXPECT_EQ(species->targetsFor("eat"), species->allTypes());
    EXPECT_EQ(species->targetsFor("cure"), species->allTypes());
    EXPECT_EQ(species->targetsFor("kill"), species->allTypes());
    EXPECT_EQ(species->targetsFor("follow"), species->externalStimulusNames());
    EXPECT_EQ(species->targetsFor("carryOne"), species->externalStimulusNames());
    EXPECT_EQ(species->targetsFor("carry"), species->externalStimulusNames());
    EXPECT_TRUE(species->targetsFor("move").empty());
    EXPECT_TRUE(species->targetsFor("Eat").empty());  // the primitive name is compared exactly
}

// These lists are static and depend only on the name of the system class, so no species and no
// kernel file are needed.
TEST(SpeciesSystemClasses, BuiltinVariablesAndPermittedPrimitives) {
    EXPECT_EQ(TSpecies::systemClassNames(),
              (TStringList{"TMovingAgent", "TReproductiveAgent", "TBroodAgent", "TPassiveAgent", "TFood"}));
    const TStringList living = {"foodLevel", "cureLevel", "lifeTime"};
    EXPECT_TRUE(TSpecies::builtinVariables("TPassiveAgent").empty());
    EXPECT_EQ(TSpecies::builtinVariables("TFood"), living);
    EXPECT_EQ(TSpecies::builtinVariables("TBroodAgent"), living);
    EXPECT_EQ(TSpecies::builtinVariables("TMovingAgent"),
              (TStringList{"foodLevel", "cureLevel", "lifeTime", "carryingCapacity"}));
    EXPECT_EQ(TSpecies::builtinVariables("TReproductiveAgent"),
              (TStringList{"foodLevel", "cureLevel", "lifeTime", "carryingCapacity", "reproducingInterval"}));
    // System class names are compared exactly, and an unknown one gives an empty list, not an
    // error.
    EXPECT_TRUE(TSpecies::builtinVariables("tfood").empty());

    EXPECT_TRUE(TSpecies::primitivesFor("TPassiveAgent").empty());
    EXPECT_EQ(TSpecies::primitivesFor("TFood"), (TStringList{"cure", "eat", "feed", "kill", "mature"}));
    EXPECT_EQ(TSpecies::primitivesFor("TBroodAgent"), TSpecies::primitivesFor("TFood"));
    EXPECT_EQ(TSpecies::primitivesFor("TMovingAgent"),
              (TStringList{"carry", "carryOne", "cure", "eat", "feed", "follow", "kill", "mature", "move", "putDown"}));
    // The same list as for a moving agent with "reproduce" added at the end, as the variables
    // above add "reproducingInterval".
    EXPECT_EQ(TSpecies::primitivesFor("TReproductiveAgent"),
              (TStringList{"carry", "carryOne", "cure", "eat", "feed", "follow", "kill", "mature", "move", "putDown",
                           "reproduce"}));
    EXPECT_TRUE(TSpecies::primitivesFor("Unknown").empty());
}

TEST_F(SpeciesTest, ResetBringsTheSpeciesBackToTheKernel) {
    TTextReader file = TTextReader::open(fixture("ants.spc"));
    species->readFrom(file);
    TSpecies* same = species.get();
    species->reset();
    // The object is reset in place and not replaced, so pointers to the species itself stay valid.
    EXPECT_EQ(species.get(), same);
    EXPECT_EQ(species->name, "Kernel");
    EXPECT_FALSE(species->polygyny);
    EXPECT_EQ(species->classes.count(), 6);
    EXPECT_EQ(species->classes.atKey("Ant"), nullptr);
    // The pictures go back to the kernel's together with the classes.
    EXPECT_EQ(species->images->imageLists.atKey("worker"), nullptr);
    EXPECT_EQ(writtenSpecies(), crlf({"", "species Kernel {polygyny false}", "graphics kernel.bmp {size 20}", "{}"}));
}

TEST_F(SpeciesTest, WithoutAKernelTheSpeciesIsNotCreated) {
    TPrivateProgramDir program(false);
    try {
        // A local object, so the failing constructor leaves the global species as it was.
        TSpecies broken;
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        // The error names the file relative to the program folder and not by its full path.
        EXPECT_EQ(error.file, "PRIVATE/kernel.spc");
        EXPECT_NE(error.message.find("cannot open"), std::string::npos);
    }
}

TEST_F(SpeciesTest, RemovingAndRenamingKeepWhatHeirsStillReferTo) {
    TClassDescriptor* larva = species->addClass("Larva", "TBroodAgent", "larva", "Pupa", "", nullptr);
    larva->addVariable("warmth")->max = 5;
    larva->addStimulus("call");
    larva->addTask("beg");
    TClassDescriptor* pupa = species->addClass("Pupa", "TBroodAgent", "pupa", "", "Larva", larva);
    // The two references differ on purpose: next matches the class name "Larva", while gives has a
    // small l. Only the first may follow the renaming below.
    TClassDescriptor* egg = species->addClass("Egg", "TBroodAgent", "egg", "Larva", "larva", nullptr);

    // Removing takes the entry out of this class only. Pupa was created before and holds the same
    // descriptors through entries of its own, which keep them alive.
    larva->removeVariable("warmth");
    larva->removeStimulus("call");
    larva->removeTask("beg");
    EXPECT_EQ(larva->variables.atKey("warmth"), nullptr);
    EXPECT_EQ(larva->stimuli.atKey("call"), nullptr);
    EXPECT_EQ(larva->tasks.atKey("beg"), nullptr);
    ASSERT_NE(pupa->variables.atKey("warmth"), nullptr);
    EXPECT_EQ(pupa->variables.atKey("warmth")->max, 5.0f);  // the heir's descriptor is still alive
    EXPECT_NE(pupa->stimuli.atKey("call"), nullptr);

    species->renameClass("Larva", "Grub");
    EXPECT_EQ(species->classes.atKey("Larva"), nullptr);
    // Renaming moves the same object to a new key, so pointers to the class such as larva stay
    // valid, while the old key finds nothing.
    EXPECT_EQ(species->classes.atKey("Grub"), larva);
    EXPECT_EQ(larva->name, "Grub");
    EXPECT_EQ(egg->next, "Grub");
    EXPECT_EQ(egg->gives, "larva");  // compared exactly
    EXPECT_EQ(pupa->gives, "Grub");
    EXPECT_EQ(pupa->parent, larva);
    // The extends part is taken from the parent's present name, so the file stays consistent
    // although Pupa's parent pointer was never changed.
    EXPECT_NE(writtenSpecies().find("class Pupa {system TBroodAgent type pupa  extends Grub  gives Grub }"),
              std::string::npos);

    // Removal drops the species' own hold on the class. Pupa still refers to it as its parent,
    // which keeps the object and its name usable.
    species->removeClass("Grub");
    EXPECT_EQ(species->classes.atKey("Grub"), nullptr);
    EXPECT_EQ(pupa->parent->name, "Grub");  // still alive for its heir
}
