// Names from outside that become paths: experiment names, experiment file names and the picture file names
// of graphics records. Each hostile name is refused with a message, and nothing is created or read outside
// the program folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "display/images.h"
#include "experiments/expmanager.h"
#include "experiments/expmanager_fixture.h"
#include "kernel/species.h"
#include "text/errors.h"
#include "text/textfile.h"

namespace {

namespace fs = std::filesystem;

// Every entry under a folder, recursively.
std::set<std::string> entriesUnder(const fs::path& folder) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) entries.insert(entry.path().string());
    return entries;
}

// The hostile names, each with the path it would reach if it were used.
std::vector<std::string> hostileNames(const std::string& outside) {
    return {
        "..",
        ".",
        "",
        "../outside",
        "..\\outside",
        "a/../../outside",
        "sub/name",
        "sub\\name",
        "/",
        "\\",
        outside,            // an absolute path
        "C:\\outside",      // a drive
        "tab\tname",        // control characters
        "line\nbreak",
        std::string("nul\0name", 8),
        "del\x7fname",
        std::string(201, 'n'),  // longer than a name may be
        std::string(100000, 'n'),
    };
}

class HostileNames : public exptest::TExperimentTest {
protected:
    void SetUp() override {
        exptest::TExperimentTest::SetUp();
        // A folder beside the program folder that a name leading out of it would reach.
        outside = fs::path(home).parent_path().parent_path() / (fs::path(home).parent_path().filename().string() + "-outside");
        fs::create_directories(outside);
        {
            std::ofstream secret(outside / "seed.exp");
            secret << "nest definition {height 1 width 1}\r\n{0}\r\n";
        }
        fs::create_directories(home + "EXP/safe");
        fs::copy_file(outside / "seed.exp", home + "EXP/safe/seed.exp");
        homeBefore = entriesUnder(home);
        outsideBefore = entriesUnder(outside);
    }
    void TearDown() override {
        fs::remove_all(outside);
        exptest::TExperimentTest::TearDown();
    }
    // Nothing was created in the program folder or beside it.
    void expectNothingCreated() {
        EXPECT_EQ(entriesUnder(outside), outsideBefore);
        std::set<std::string> now = entriesUnder(home);
        now.erase(home + "debug.txt");
        std::set<std::string> before = homeBefore;
        before.erase(home + "debug.txt");
        EXPECT_EQ(now, before);
    }
    static void expectRefused(const EInOutError& error) {
        EXPECT_NE(error.message.find("refused name"), std::string::npos) << error.what();
    }

    fs::path outside;
    std::set<std::string> homeBefore, outsideBefore;
};

TEST_F(HostileNames, ExperimentNamesAreRefused) {
    for (const std::string& name : hostileNames((outside / "x").string())) {
        SCOPED_TRACE(name.substr(0, 40));
        EXPECT_THROW(
            {
                try {
                    (void)TExpManager::experimentFolder(name);
                } catch (const EInOutError& error) {
                    expectRefused(error);
                    throw;
                }
            },
            EInOutError);
        TExpManager loader;
        expManager = &loader;
        try {
            loader.loadExperiment(name, "seed.exp");
            ADD_FAILURE() << "loaded";
        } catch (const EInOutError& error) {
            expectRefused(error);
        }
        // A name set on the manager (as a file's manager record or the launcher sets it) when the run's files
        // are prepared.
        loader.name = name;
        try {
            loader.prepareFiles();
            ADD_FAILURE() << "prepared";
        } catch (const EInOutError& error) {
            expectRefused(error);
        }
        expectNothingCreated();
    }
}

TEST_F(HostileNames, ExperimentFileNamesAreRefused) {
    for (const std::string& fileName : hostileNames((outside / "seed.exp").string())) {
        SCOPED_TRACE(fileName.substr(0, 40));
        TExpManager loader;
        loader.name = "safe";
        expManager = &loader;
        try {
            loader.loadExperiment("safe", fileName);
            ADD_FAILURE() << "loaded";
        } catch (const EInOutError& error) {
            expectRefused(error);
        }
        EXPECT_EQ(simulation, nullptr);  // nothing was read
        expectNothingCreated();
    }
}

TEST_F(HostileNames, PictureFileNamesOfAGraphicsRecordAreRefused) {
    // A picture file beside the program folder that a name leading out of IMAGES/ would reach.
    fs::copy_file(home + "IMAGES/kernel.bmp", outside / "kernel.bmp");
    outsideBefore = entriesUnder(outside);
    const std::vector<std::string> names = {
        "../PRIVATE/kernel.spc", "..\\IMAGES\\kernel.bmp", "IMAGES/kernel.bmp", "/IMAGES/kernel.bmp",
        (outside / "kernel.bmp").string(), "C:kernel.bmp", "..", std::string(300, 'k') + ".bmp",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 40));
        species = std::make_unique<TSpecies>();
        const std::string text = "species Hostile {polygyny false}\r\ngraphics " + name + " {size 20}\r\n{worker 1\r\n}\r\n" +
                                 "class Worker {system TMovingAgent type worker}\r\nendClass Worker\r\n";
        TTextReader file = TTextReader::fromText(text, "SPECIES/hostile.spc");
        try {
            species->readFrom(file);
            ADD_FAILURE() << "read";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.file, "SPECIES/hostile.spc");
            EXPECT_EQ(error.line, 2);
            EXPECT_NE(error.message.find("refused name"), std::string::npos) << error.what();
        }
        EXPECT_EQ(species->images->imageLists.atKey("worker"), nullptr);
        EXPECT_EQ(species->classes.atKey("Worker"), nullptr);
        expectNothingCreated();
    }
    // Control characters cannot reach the name: the record's name is normalized, and the blank they leave
    // names a file that IMAGES/ does not hold.
    species = std::make_unique<TSpecies>();
    TTextReader file = TTextReader::fromText("species H {polygyny false}\r\ngraphics ker\x01nel.bmp {size 20}\r\n{}\r\n",
                                             "SPECIES/hostile.spc");
    try {
        species->readFrom(file);
        ADD_FAILURE() << "read";
    } catch (const EInOutError& error) {
        EXPECT_NE(error.message.find("IMAGES/ker nel.bmp"), std::string::npos) << error.what();
    }
}

}  // namespace
