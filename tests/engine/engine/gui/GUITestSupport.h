#pragma once
// Shared by the GUI tests: nodes from text, quads from rectangle edges and a timer stepped by
// hand.

#include <string_view>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/resources/NodeFile.h"

namespace GUITest {

inline Engine::XML::Node Parse(std::wstring_view text)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, text));
    return node;
}

inline Engine::QUAD<float> Rect(float left, float top, float right, float bottom)
{
    return Engine::QUAD<float>(Engine::RECTANGLE<float>(left, top, right, bottom));
}

// A time tree the test steps by hand.
struct SteppedTimer : Engine::TimeMeasure {
    SteppedTimer()
        : Engine::TimeMeasure(L"TIMER")
    {
    }
    void Step(double seconds) { UpdateChildren(Advance(seconds), seconds, 0xFFFFFFFFu); }
};

} // namespace GUITest
