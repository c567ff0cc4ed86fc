/*
 * Pins the text and number conversions of the engine's enumerations, from the declared member
 * lists through single names to whole flag sets. Expected results mostly sit in tables, and a
 * failing row is reported by its index or input text. The flag parsers are expected to resolve a
 * piece that names no member just as FromString does, by falling back, so a renamed or added
 * member can shift expectations in several tables at once.
 */
#include <gtest/gtest.h>

#include "engine/engine/core/ConsoleMode.h"
#include "engine/engine/core/EngineThreads.h"
#include "engine/engine/resources/AppSavePath.h"
#include "engine/engine/resources/ConfigSection.h"
#include "engine/engine/resources/FileCompression.h"
#include "engine/engine/resources/FileSortFlags.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngineInitProgress.h"
#include "support/EnumMembers.h"

using Engine::ConfigSection;
using Engine::EngineThreads;
using Engine::FileSystemType;

// Init files, the command line and the configuration name these members; the name string is
// the member list exactly as declared, spelling included (INIT_SUCCEDDED).
TEST(CoreEnumerations, NameStringsAndValuesAreTheDeclaredMemberLists)
{
    // A member without a number takes the one after its predecessor, so OTHER is 3 while END jumps
    // to 255. DEFAULT = 21 combines 1 + 4 + 16, and ALL = 0xff covers more bits than the four
    // named sections, which add up to 15.
    TestSupport::ExpectDeclaredMembers({
        {"FileSystemType", FileSystemType::NameString, FileSystemType::ValueToName(),
         "NATIVE,GOB,ZIP,OTHER,END = 0xff", {0, 1, 2, 3, 255}},
        {"FileCompression", Engine::FileCompression::NameString, Engine::FileCompression::ValueToName(),
         "UNCOMPRESSED,COMPRESSED,UNKNOWN", {0, 1, 2}},
        {"FileSortFlags", Engine::FileSortFlags::NameString, Engine::FileSortFlags::ValueToName(),
         "SORT_BY_NAME = 1, SORT_BY_NAME_REV = 2, SORT_BY_PRIORITY = 4, SORT_BY_PRIORITY_REV = 8, "
         "REMOVE_DUPLICATE_NAME = 16, DEFAULT = 21",
         {1, 2, 4, 8, 16, 21}},
        {"APP_SAVE_PATH", Engine::APP_SAVE_PATH::NameString, Engine::APP_SAVE_PATH::ValueToName(),
         "USER,APPDATA,ALLUSER,EXE,WORKINGDIR", {0, 1, 2, 3, 4}},
        {"ConsoleMode", Engine::ConsoleMode::NameString, Engine::ConsoleMode::ValueToName(),
         "NORMAL = 0,INPUT = 1", {0, 1}},
        {"ConfigSection", ConfigSection::NameString, ConfigSection::ValueToName(),
         "DISPLAY = 1, INPUT = 2, SOUND = 4, LANGUAGE = 8, ALL = 0xff", {1, 2, 4, 8, 255}},
        {"EngineThreads", EngineThreads::NameString, EngineThreads::ValueToName(),
         "RENDER = 1, UPDATE = 2, INPUT = 4", {1, 2, 4}},
        {"MyEngineInitProgress", Engine::MyEngineInitProgress::NameString,
         Engine::MyEngineInitProgress::ValueToName(),
         "FIRST_FILESYSTEMS_ADDED, APP_ENVIRONMENT_LOADED, CONFIG_LOADED, COMMANDLINE_PARSED, "
         "ALL_PLUGINS_REGISTERED, INIT_SUCCEDDED, INIT_FAILED",
         {0, 1, 2, 3, 4, 5, 6}},
    });
}

// An exact, case-sensitive name gives its member, a decimal number gives the member with that
// value, and anything else gives the member whose name sorts last. "GZIP" and "render" both read
// as 0: that is NATIVE in FileSystemType, but EngineThreads has no 0, so "render" ends at UPDATE,
// which sorts after INPUT and RENDER.
TEST(CoreEnumerations, FromStringFallsBackToTheNameThatSortsLast)
{
    // Both sides are plain 32-bit numbers, so members of different enumerations can share one
    // table.
    struct {
        std::int32_t actual;
        std::int32_t expected;
    } cases[] = {
        {FileSystemType::FromString(L"END"), 255},
        {FileSystemType::FromString(L"7"), FileSystemType::ZIP},      // no member 7: ZIP sorts last
        {FileSystemType::FromString(L"GZIP"), FileSystemType::NATIVE}, // no number reads 0, a member
        {FileSystemType::FromString(L"0xff"), FileSystemType::NATIVE}, // numbers are decimal only
        {FileSystemType::FromString(L"255"), FileSystemType::END},
        {EngineThreads::FromString(L"RENDER"), 1},
        {EngineThreads::FromString(L"render"), EngineThreads::UPDATE},
        {EngineThreads::FromString(L""), EngineThreads::UPDATE},
        {ConfigSection::FromString(L"EVERYTHING"), ConfigSection::SOUND},
        {ConfigSection::FromString(L"ALL"), 255},
        {Engine::FileSortFlags::FromString(L"DEFAULT"), 1 + 4 + 16},
        {Engine::FileCompression::FromString(L"UNKNOWN"), 2},
        {Engine::APP_SAVE_PATH::FromString(L"WORKINGDIR"), 4},
        {Engine::MyEngineInitProgress::FromString(L"INIT_FAILED"), 6},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(CoreEnumerations, ToStringNamesMembersAndNothingElse)
{
    EXPECT_EQ(FileSystemType::ToString(255), L"END");
    EXPECT_EQ(Engine::ConsoleMode::ToString(Engine::ConsoleMode::INPUT), L"INPUT");
    EXPECT_EQ(Engine::MyEngineInitProgress::ToString(5), L"INIT_SUCCEDDED");
    // 3 is RENDER | UPDATE, a combination and not a member, so the result is empty and not a list
    // of names.
    EXPECT_EQ(EngineThreads::ToString(3), L"");
    // Had ToString(3) inserted an entry for 3, as operator[] on a std::map would, the text "3"
    // would now count as a member number.
    EXPECT_EQ(EngineThreads::FromString(L"3"), EngineThreads::UPDATE); // the failed lookup added nothing
}

// The text is split at blanks, empty pieces are dropped, and the names are applied from left to
// right, "!" clearing bits where a plain name sets them. "RENDER UPDATE INPUT !UPDATE" goes 1, 3,
// 7, 5, while "!RENDER RENDER" clears nothing and then sets 1.
TEST(CoreEnumerations, FlagsFromStringAppliesNamesInOrder)
{
    struct {
        const wchar_t* text;
        std::int32_t threads;
    } cases[] = {
        {L"RENDER INPUT", 5},
        {L"  RENDER    INPUT ", 5},
        {L"RENDER !RENDER", 0},
        {L"!RENDER RENDER", 1},
        {L"RENDER UPDATE INPUT !UPDATE", 5},
        {L"render", 2},                    // no name: falls back to UPDATE
        {L"RENDER\tINPUT", 2},             // only blanks separate
        {L"", 0},
        {L"   ", 0},
        {L"!", 0},                         // "!" clears the fallback's bits
        {L"1 4", 5},                       // member numbers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(EngineThreads::FlagsFromString(c.text), c.threads);
    }
    // ALL sets 255 and !SOUND takes 4 away, so the bits that no single section names, 16 to 128,
    // stay set.
    EXPECT_EQ(ConfigSection::FlagsFromString(L"ALL !SOUND"), 251);
}

TEST(CoreEnumerations, FlagsFromListTakesNamesAsGiven)
{
    // The empty item is not dropped as FlagsFromString drops empty pieces: it adds SOUND's 4 to
    // the 1 and 8 of its neighbours.
    const std::vector<std::wstring> names = {L"DISPLAY", L"", L"LANGUAGE"};
    EXPECT_EQ(ConfigSection::FlagsFromList(names), 1 | 4 | 8); // the empty name falls back to SOUND
    // A list item is one name, blanks and all: "INPUT SOUND" is no name and falls back to SOUND.
    EXPECT_EQ(ConfigSection::FlagsFromList(std::vector<std::wstring>{L"ALL", L"!INPUT SOUND"}), 251);
}

// A member is written when all its bits are set, in rising order of value and with a blank after
// the name, the last one included. Combined members follow the parts they cover, as DEFAULT does
// for 21.
TEST(CoreEnumerations, FlagsToStringWritesWhatFlagsFromStringReads)
{
    EXPECT_EQ(EngineThreads::FlagsToString(EngineThreads::RENDER | EngineThreads::INPUT), L"RENDER INPUT ");
    EXPECT_EQ(EngineThreads::FlagsToString(0), L"");
    EXPECT_EQ(ConfigSection::FlagsToString(255), L"DISPLAY INPUT SOUND LANGUAGE ALL ");
    EXPECT_EQ(Engine::FileSortFlags::FlagsToString(Engine::FileSortFlags::DEFAULT),
              L"SORT_BY_NAME SORT_BY_PRIORITY REMOVE_DUPLICATE_NAME DEFAULT ");
    // 0 becomes empty text and reads back as 0, 5 and 11 are sums of single sections, and 255 is
    // ALL. A lone bit without a member, such as 16, would not survive the round trip.
    for (const std::int32_t flags : {0, 5, 11, 255})
        EXPECT_EQ(ConfigSection::FlagsFromString(ConfigSection::FlagsToString(flags)), flags) << flags;
}
