// Which program folder a program starts on, and the per-user folder of an installed Orlix: made from the
// installed contents, never overwriting the user's files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "experiments/programfolder.h"
#include "support/testworld.h"
#include "support/textfiles.h"
#include "text/errors.h"

namespace {

namespace fs = std::filesystem;

// Makes the folders on the way and replaces a file that exists. Binary mode keeps the CR LF of the
// texts as given.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every file under a folder with its bytes, by path relative to the folder.
std::map<std::string, std::string> filesUnder(const fs::path& folder) {
    // Keys are relative paths, so trees at different places can be compared directly. Folders are
    // not entered, which means an empty one goes unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = contentOf(entry.path());
    }
    return files;
}

// A scratch tree: an installed layout (usr/bin without contents, usr/share/orlix with them), a build-like
// folder holding its contents, and the user's home; HOME and XDG_DATA_HOME are set for the test and restored.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root = makeScratchFolder("orlix-folder");
        // Without a root the paths below would be relative and land in the working folder, so the
        // set-up stops here.
        ASSERT_NE(root, "");
        // Left empty on purpose: with no contents beside the programs, the installed ones have to
        // be found from usr/bin.
        fs::create_directories(root / "usr/bin");
        writeFile(root / "usr/share/orlix/PRIVATE/kernel.spc", "kernel\r\n");
        writeFile(root / "usr/share/orlix/SPECIES/harvesters.spc", "species\r\n");
        writeFile(root / "usr/share/orlix/EXP/demo/seed.exp", "seed\r\n");
        writeFile(root / "build/orlix/PRIVATE/kernel.spc", "kernel\r\n");
        fs::create_directories(root / "home");
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            // Copied into a string, because setenv may invalidate what getenv returned. An unset
            // variable is kept apart from an empty one so that TearDown can unset it again.
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        fs::remove_all(root);
    }
    // Ends in "/" as the program folder's paths do, so that expected paths compare equal and file
    // names can be appended directly.
    std::string at(const std::string& relative) const { return (root / relative).string() + "/"; }
    // Only locates, and does not copy anything; the empty first argument means that no home was
    // given.
    TProgramFolder installed() const { return locateProgramFolder("", at("usr/bin")); }

    fs::path root;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(ProgramFolder, IsChosenByHomeThenBesideTheProgramsThenPerUser) {
    struct Case {
        std::string home, programs;
        TProgramFolderKind kind;
        std::string path, contents;
    };
    const std::string perUser = at("home/.local/share/orlix");
    // A given home wins even though "mine" does not exist and contents lie beside the programs.
    // Paths passed without a final "/" come back with one. The contents field is filled only for
    // the per-user kind, where it names the folder to copy from.
    const std::vector<Case> cases = {
        {at("mine"), at("usr/bin"), TProgramFolderKind::given, at("mine"), ""},
        {(root / "mine").string(), at("build/orlix"), TProgramFolderKind::given, at("mine"), ""},
        {"", at("build/orlix"), TProgramFolderKind::programs, at("build/orlix"), ""},
        {"", (root / "build/orlix").string(), TProgramFolderKind::programs, at("build/orlix"), ""},
        {"", at("usr/bin"), TProgramFolderKind::perUser, perUser, at("usr/share/orlix")},
        // Neither beside nor installed: the programs' folder, whose start-up then names what is missing.
        {"", at("home"), TProgramFolderKind::programs, at("home"), ""},
    };
    for (const Case& c : cases) {
        const TProgramFolder folder = locateProgramFolder(c.home, c.programs);
        EXPECT_EQ(folder.kind, c.kind) << c.home << " " << c.programs;
        EXPECT_EQ(folder.path, c.path) << c.home << " " << c.programs;
        EXPECT_EQ(folder.contents, c.contents) << c.home << " " << c.programs;
    }
    EXPECT_FALSE(fs::exists(perUser)) << "locating makes nothing";
}

TEST_F(ProgramFolder, PerUserFolderFollowsXdgDataHome) {
    ::setenv("XDG_DATA_HOME", at("data").c_str(), 1);
    // at("data") already ends in "/", so "orlix/" follows directly, without the ".local/share"
    // part used under HOME.
    EXPECT_EQ(perUserProgramFolder(), at("data") + "orlix/");
    // A relative XDG_DATA_HOME is to be ignored, as an empty one.
    for (const char* ignored : {"relative/data", ""}) {
        ::setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(perUserProgramFolder(), at("home/.local/share/orlix")) << ignored;
    }
}

TEST_F(ProgramFolder, ProgramsFolderThatCannotBeWrittenGivesAPerUserCopyOfIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "every folder may be written to as root";
    fs::permissions(root / "build/orlix", fs::perms::owner_write, fs::perm_options::remove);
    const TProgramFolder folder = locateProgramFolder("", at("build/orlix"));
    // Write permission is missing only while the folder is located. It must be back before the
    // files below are written into it and before TearDown removes the tree.
    fs::permissions(root / "build/orlix", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(folder.kind, TProgramFolderKind::perUser);
    EXPECT_EQ(folder.contents, at("build/orlix"));
    // The folders are copied; the programs and the debug log beside them are not.
    writeFile(root / "build/orlix/orlix-run", "a program");
    writeFile(root / "build/orlix/debug.txt", "a log");
    // The folder is writable again, but the copy still goes to the per-user place: filling follows
    // the kind and contents found earlier and does not locate anew.
    fillProgramFolder(folder);
    EXPECT_EQ(filesUnder(folder.path), (std::map<std::string, std::string>{{"PRIVATE/kernel.spc", "kernel\r\n"}}));
}

TEST_F(ProgramFolder, FirstStartCopiesTheInstalledContents) {
    // Installed files are read-only; the user's copies are theirs to change.
    fs::permissions(root / "usr/share/orlix/SPECIES/harvesters.spc", fs::perms::owner_write, fs::perm_options::remove);
    // Locates and fills in one call, unlike locateProgramFolder in the tests above.
    const TProgramFolder folder = openProgramFolder("", at("usr/bin"));
    EXPECT_EQ(filesUnder(folder.path), filesUnder(folder.contents));
    // A file copy can take over the read-only mode of its source, so equal bytes alone would not
    // show that the user can edit the result.
    EXPECT_NE(fs::status(folder.path + "SPECIES/harvesters.spc").permissions() & fs::perms::owner_write,
              fs::perms::none);
}

TEST_F(ProgramFolder, LaterStartsKeepTheUsersFilesAndAddOnlyWhatIsMissing) {
    const TProgramFolder folder = openProgramFolder("", at("usr/bin"));
    // The user changes a bundled species, runs the demo, and keeps a folder of a name in other letter case.
    writeFile(folder.path + "SPECIES/harvesters.spc", "my own harvesters\r\n");
    writeFile(folder.path + "EXP/demo/simul001.exp", "run\r\n");
    // The bundled SPECIES must be recognised in this folder; otherwise the next filling would add
    // a second folder with the original species.
    fs::rename(folder.path + "SPECIES", folder.path + "Species");
    // An upgrade brings a nest and changes the demo's seed.
    writeFile(root / "usr/share/orlix/NESTS/arena.nst", "arena\r\n");
    writeFile(root / "usr/share/orlix/EXP/demo/seed.exp", "new seed\r\n");
    // A bundled file that the user removed counts as missing and is brought back.
    fs::remove(folder.path + "PRIVATE/kernel.spc");

    // Located afresh, as a later start would do, and now meeting a per-user folder that already
    // exists.
    fillProgramFolder(installed());
    // The changed species and the old seed stay although the installed files differ, the run's
    // file is left alone, and only the new nest and the removed kernel.spc are copied.
    const std::map<std::string, std::string> expected = {
        {"EXP/demo/seed.exp", "seed\r\n"},
        {"EXP/demo/simul001.exp", "run\r\n"},
        {"NESTS/arena.nst", "arena\r\n"},
        {"PRIVATE/kernel.spc", "kernel\r\n"},
        {"Species/harvesters.spc", "my own harvesters\r\n"},
    };
    EXPECT_EQ(filesUnder(folder.path), expected);
}

TEST_F(ProgramFolder, OnlyAPerUserFolderIsFilled) {
    // One folder given as home and one beside the programs: filling must do nothing for either
    // kind.
    for (const TProgramFolder& folder : {locateProgramFolder(at("mine"), at("usr/bin")),
                                         locateProgramFolder("", at("build/orlix"))}) {
        fillProgramFolder(folder);
        EXPECT_FALSE(fs::exists(at("mine")));
        // Still just the kernel.spc from SetUp.
        EXPECT_EQ(filesUnder(at("build/orlix")).size(), 1u);
        EXPECT_FALSE(fs::exists(at("home/.local")));
    }
}

TEST_F(ProgramFolder, AFolderThatCannotBeMadeIsReported) {
    // With a plain file at "share", no folder can be made beneath it, whoever runs the test, so
    // this needs no change of permissions.
    writeFile(root / "home/.local/share", "a file where a folder belongs");
    try {
        fillProgramFolder(installed());
        FAIL() << "a per-user folder under a file was made";
    } catch (const EInOutError& error) {
        // The message has to name the folder that could not be made, not just the file in its way.
        EXPECT_NE(std::string(error.what()).find(at("home/.local/share/orlix")), std::string::npos) << error.what();
    }
}

TEST_F(ProgramFolder, VersionSaysWhichFolderIsInUse) {
    const std::string version(orlixVersion());
    // The expected texts below are built from the same version string, so an empty one would pass
    // them unnoticed.
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(versionText("orlix-run", locateProgramFolder(at("mine"), at("usr/bin"))),
              "orlix-run " + version + "\nprogram folder: " + at("mine") + " (given with --home)\n");
    // Only the per-user text names a second folder, the one it was filled from. The text comes
    // from the located folder alone: nothing has been copied in this test.
    EXPECT_EQ(versionText("orlix", installed()), "orlix " + version + "\nprogram folder: " +
                                                     at("home/.local/share/orlix") + " (per-user, filled from " +
                                                     at("usr/share/orlix") + ")\n");
    EXPECT_EQ(versionText("orlix", locateProgramFolder("", at("build/orlix"))),
              "orlix " + version + "\nprogram folder: " + at("build/orlix") + " (the folder of the programs)\n");
}

}  // namespace
