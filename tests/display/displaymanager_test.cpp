/*
 * Feeds token lists to the global display manager and compares the settings line it writes back
 * with the expected text. The tests change displayManager itself, so the fixture gives each one a
 * default manager and afterwards puts the earlier one back. Reading is mostly checked through
 * writing: readSettings fills the fields, writeSettings turns them into text, and a mistake in
 * either shows as a differing line.
 */
#include "display/displaymanager.h"

#include <gtest/gtest.h>

#include "support/textfiles.h"
#include "text/textfile.h"

namespace {

class DisplaySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = displayManager;
        displayManager = TDisplayManager{};
    }
    void TearDown() override { displayManager = saved; }
    // Returns the settings line with its line end, which is why the expected strings close with
    // "\r\n".
    std::string record() {
        return writtenText([](TTextWriter& file) { displayManager.writeSettings(file); });
    }
    TDisplayManager saved;
};

TEST_F(DisplaySettingsTest, AFreshManagerWritesZerosAndAnEmptyTrackedName) {
    displayManager.displayOn = true;
    EXPECT_EQ(record(), "display on {time 0 intensity 0 use 0 index 0 stimulus 0 color 0 number 0 tracked }\r\n");
    displayManager.displayOn = false;
    EXPECT_EQ(record(), "display off {time 0 intensity 0 use 0 index 0 stimulus 0 color 0 number 0 tracked }\r\n");
}

TEST_F(DisplaySettingsTest, ReadSettingsTakesEachKeyWithItsValue) {
    struct Case {
        TStringList tokens;
        const char* written;
    };
    // In the case of "tracked", "time", "1", the first token takes "time" as its value; "time" is
    // then tried as a key itself and takes "1", so both settings change.
    const Case cases[] = {
        {{"time", "1", "intensity", "1", "use", "1", "index", "1", "stimulus", "12", "color", "200", "number", "3",
          "tracked", "worker"},
         "time 1 intensity 1 use 1 index 1 stimulus 12 color 200 number 3 tracked worker"},
        // Only "1" switches a setting on; keys are compared exactly.
        {{"time", "true", "intensity", "01", "use", "yes", "Index", "1", "TIME", "1"},
         "time 0 intensity 0 use 0 index 0 stimulus 0 color 0 number 0 tracked "},
        // A key as the last token has no value and changes nothing.
        {{"number", "7", "tracked"}, "time 0 intensity 0 use 0 index 0 stimulus 0 color 0 number 7 tracked "},
        // Numbers outside 0..255 are limited to it; non-numbers read as 0.
        {{"stimulus", "300", "color", "-4", "number", "many"},
         "time 0 intensity 0 use 0 index 0 stimulus 255 color 0 number 0 tracked "},
        {{"stimulus", "99999999999", "color", "256", "number", "255"},
         "time 0 intensity 0 use 0 index 0 stimulus 255 color 255 number 255 tracked "},
        // Every token but the last is tried as a key, values included.
        {{"tracked", "time", "1"}, "time 1 intensity 0 use 0 index 0 stimulus 0 color 0 number 0 tracked time"},
        {{}, "time 0 intensity 0 use 0 index 0 stimulus 0 color 0 number 0 tracked "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Settings without a key in the tokens keep their value, so without this reset one case
        // would leak into the next. A default manager is switched off, hence "display off" below.
        displayManager = TDisplayManager{};
        displayManager.readSettings(c.tokens);
        EXPECT_EQ(record(), std::string("display off {") + c.written + "}\r\n");
    }
}

TEST_F(DisplaySettingsTest, ATrackedKeyWithoutValueKeepsTheTrackedName) {
    displayManager.readSettings({"tracked", "queen"});
    // The closing "tracked" has no value and must not clear the name; starting from "queen" tells
    // keeping it from emptying it.
    displayManager.readSettings({"time", "1", "tracked"});
    EXPECT_EQ(displayManager.tracked, "queen");
    EXPECT_TRUE(displayManager.time);
}

TEST_F(DisplaySettingsTest, ReadSettingsChangesNothingButTheSettings) {
    displayManager.nestWidth = 40;
    displayManager.nestHeight = 30;
    displayManager.cellSize = 20;
    // Switched on first because the default is off, which would hide a change made by the tokens.
    displayManager.displayOn = true;
    displayManager.readSettings({"nestWidth", "3", "cellSize", "5", "on", "0", "display", "off"});
    EXPECT_EQ(displayManager.nestWidth, 40);
    EXPECT_EQ(displayManager.nestHeight, 30);
    EXPECT_EQ(displayManager.cellSize, 20);
    EXPECT_TRUE(displayManager.displayOn);
}

}  // namespace
