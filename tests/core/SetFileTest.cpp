/*
 * Tests how SetInfo starts out and how XmlData loads and saves it as set.xml. LoadSet fills only
 * what the file yields and leaves every other field as it was, so a fresh SetInfo shows which
 * values were read. SaveSet writes the six keys in a fixed layout, and the file reads back to the
 * same values.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "client/core/SetInfo.h"
#include "client/core/XmlData.h"

namespace {

// The six settings as one plain value, so a whole SetInfo compares and prints in a single
// expectation.
struct Values {
    bool autodown, autostart, exit, shortcut, autogame;
    int maxnum;
};

Values Of(const SetInfo& s) {
    return {s.autodown, s.autostart, s.exit, s.shortcut, s.autogame, s.maxnum};
}

// With this and operator<<, EXPECT_EQ can compare Values and print both sides when a row fails.
bool operator==(const Values& a, const Values& b) {
    return a.autodown == b.autodown && a.autostart == b.autostart && a.exit == b.exit &&
           a.shortcut == b.shortcut && a.autogame == b.autogame && a.maxnum == b.maxnum;
}

std::ostream& operator<<(std::ostream& out, const Values& v) {
    return out << "autodown=" << v.autodown << " autostart=" << v.autostart << " exit=" << v.exit
               << " shortcut=" << v.shortcut << " autogame=" << v.autogame << " maxnum=" << v.maxnum;
}

// Field order follows Values: exit is on and maxnum is 5; the other flags are off.
const Values kDefaults{false, false, true, false, false, 5};

TEST(SetFile, DefaultsAndVersion) {
    SetInfo settings;
    EXPECT_EQ(Of(settings), kDefaults);
    EXPECT_EQ(settings.version, L"2.0正式版");
}

// A key placed before one that comes earlier in the saved order is skipped. In the second row,
// maxnum 9 stays 5 while the later autostart and shortcut are still read.
TEST(SetFile, ReadsTheKeysInOrderAndKeepsWhatIsMissing) {
    const struct {
        const char* what;
        std::string file;
        Values expected;
    } cases[] = {
        {"all keys",
         "<set><autostart value=\"1\"/><exit value=\"0\"/><autodown value=\"1\"/><maxnum value=\"8\"/>"
         "<shortcut value=\"1\"/><autogame value=\"1\"/></set>",
         {true, true, false, true, true, 8}},
        {"maxnum before autostart is not seen",
         "<set><maxnum value=\"9\"/><autostart value=\"1\"/><shortcut value=\"1\"/></set>",
         {false, true, true, true, false, 5}},
        // A maxnum the settings dialog would refuse reads as the default: with 0 every
        // download would be refused.
        {"maxnum 50", "<set><maxnum value=\"50\"/></set>", kDefaults},
        {"maxnum 0", "<set><maxnum value=\"0\"/></set>", kDefaults},
        {"maxnum -1", "<set><maxnum value=\"-1\"/></set>", kDefaults},
        {"maxnum 11", "<set><maxnum value=\"11\"/></set>", kDefaults},
        {"maxnum 1", "<set><maxnum value=\"1\"/></set>", {false, false, true, false, false, 1}},
        {"maxnum 10", "<set><maxnum value=\"10\"/></set>", {false, false, true, false, false, 10}},
        {"no exit keeps it on",
         "<set><autostart value=\"0\"/><autodown value=\"1\"/></set>",
         {true, false, true, false, false, 5}},
        {"any root name, unknown elements and a flag of 7",
         "<config><x/><exit value=\"7\"/><y value=\"1\"/><autogame value=\"3x\"/></config>",
         {false, false, true, false, true, 5}},
        {"no number or no attribute reads 0, which maxnum cannot be",
         "<set><exit value=\"yes\"/><maxnum/></set>",
         {false, false, false, false, false, 5}},
        {"a huge number", "<set><maxnum value=\"99999999999\"/></set>", kDefaults},
        {"empty file", "", kDefaults},
        {"truncated", "<set><autostart value=\"1\"/><exit", kDefaults},
        {"not XML", "autostart=1", kDefaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh folder, so no earlier file can be read.
        TempFolder temp;
        temp.Write("set.xml", c.file);
        SetInfo settings;
        // The return value is not checked; rows whose file is empty, cut short or not XML pass
        // only if the defaults stay untouched.
        XmlData(temp.WideFolder()).LoadSet(L"set.xml", settings);
        EXPECT_EQ(Of(settings), c.expected);
    }
}

// The unreadable old file is overwritten completely rather than patched.
TEST(SetFile, SavedWholeWithoutDeclarationAndReadBackTheSame) {
    TempFolder temp;
    temp.Write("set.xml", "old and broken");
    SetInfo settings;
    settings.autodown = true;
    settings.maxnum = 10;
    settings.exit = false;
    XmlData store(temp.WideFolder());
    ASSERT_TRUE(store.SaveSet(L"set.xml", settings));
    // The expected text has no XML declaration, tab indentation, keys in save order and flags
    // written as 0 or 1.
    EXPECT_EQ(temp.Read("set.xml"),
              "<set>\n\t<autostart value=\"0\" />\n\t<exit value=\"0\" />\n\t<autodown value=\"1\" />\n"
              "\t<maxnum value=\"10\" />\n\t<shortcut value=\"0\" />\n\t<autogame value=\"0\" />\n</set>\n");
    SetInfo read;
    store.LoadSet(L"set.xml", read);
    EXPECT_EQ(Of(read), Of(settings));
    // The "missing/" folder is never made, so the save must fail and report false.
    EXPECT_FALSE(XmlData(temp.WideFolder() + L"missing/").SaveSet(L"set.xml", settings));
}

}  // namespace
