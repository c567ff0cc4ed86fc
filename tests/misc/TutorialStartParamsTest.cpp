/*
 * Checks that loading tutorial start parameters from an XML node changes just the fields whose
 * attributes are present. Each case fills a structure with known values, loads a node over it and
 * compares all five fields, so both a lost attribute and an overwritten default show up.
 */
#include "misc/TutorialStartParams.h"

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

TEST(TutorialStartParams, AttributesOverTheFieldsTheyName)
{
    struct Case {
        const wchar_t* node;
        Misc::TutorialStartParams expected;
    };
    const Case cases[] = {
        {L"<DEFAULT_START_PARAMS/>", {L"KEPT", 7, true, false, false}},
        {L"<DEFAULT_START_PARAMS NAME=\"LEVEL_1\" PRIORITY=\"-1\" PAUSE_ACTUAL_TUTORIAL=\"0\" OVERRIDE_SHOWN=\"1\" "
         L"OVERRIDE_CAN_SHOW=\"1\"/>",
         {L"LEVEL_1", -1, false, true, true}},
        // Read as every node value is: a text that is no number counts 0.
        {L"<DEFAULT_START_PARAMS PRIORITY=\"soon\" OVERRIDE_SHOWN=\"1\"/>", {L"KEPT", 0, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.node)));
        Engine::XML::Node node;
        ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(node, c.node));
        // Built anew for each case from values that differ from zero or empty where it matters:
        // KEPT, 7 and true surviving an empty node proves that Load() does not reset them.
        Misc::TutorialStartParams params{L"KEPT", 7, true, false, false};
        params.Load(node);
        EXPECT_EQ(params.NAME, c.expected.NAME);
        EXPECT_EQ(params.PRIORITY, c.expected.PRIORITY);
        EXPECT_EQ(params.PAUSE_ACTUAL_TUTORIAL, c.expected.PAUSE_ACTUAL_TUTORIAL);
        EXPECT_EQ(params.OVERRIDE_SHOWN, c.expected.OVERRIDE_SHOWN);
        EXPECT_EQ(params.OVERRIDE_CAN_SHOW, c.expected.OVERRIDE_CAN_SHOW);
    }
}

} // namespace
