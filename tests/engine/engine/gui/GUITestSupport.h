#pragma once
// Shared by the GUI tests: nodes from text, quads from rectangle edges, a timer stepped by hand,
// the window code's log lines and the goals a window reached.

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/LogLines.h"

namespace Engine {
class GUIWindow;
}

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

// The captured messages of the window code ("Engine::GUIWindow::..."), the object ids replaced
// by '#'.
inline std::vector<std::wstring> WindowLines(const Engine::LogCapture& capture)
{
    static const std::wregex s_id(L" ID: [0-9]+ ");
    std::vector<std::wstring> lines;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(L"Engine::GUIWindow::"))
            lines.push_back(std::regex_replace(message, s_id, L" ID: # "));
    }
    return lines;
}

// A time tree the test steps by hand.
struct SteppedTimer : Engine::TimeMeasure {
    SteppedTimer()
        : Engine::TimeMeasure(L"TIMER")
    {
    }
    void Step(double seconds) { UpdateChildren(Advance(seconds), seconds, 0xFFFFFFFFu); }
};

// The goals a window reached, in order (connect onReached to its sigGoalReached).
struct ReachedGoals : SigSlot::has_slots {
    std::vector<std::wstring> reached;
    int onReached(Engine::GUIWindow*, const std::wstring& goal)
    {
        reached.push_back(goal);
        return 0;
    }
};

} // namespace GUITest
