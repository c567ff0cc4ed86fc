#pragma once
// The cursor fixture's GUI system with widgets loaded from GUI file text beside its windows.
// The free part of its 1000 x 500 screen is below y = 260 on the right and below y = 400
// everywhere.

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/engine/gui/GUICursorFixture.h"
#include "engine/engine/gui/GUITestSupport.h"

namespace WidgetTest {

using CursorTest::Ptr;

class WidgetFixture : public CursorTest::CursorFixture {
protected:
    void LoadGUI(std::wstring_view text) { system.Load(GUITest::Parse(text)); }

    // The window of that name anywhere in the system, as the widget class expected.
    template <class T = Engine::GUIWindow>
    std::shared_ptr<T> Find(const std::wstring& name) const
    {
        for (const Ptr& top : system.GetWindows()) {
            Ptr found = top->GetName() == name ? top : top->FindSubWindow(name);
            if (found) {
                auto typed = std::dynamic_pointer_cast<T>(found);
                EXPECT_TRUE(typed) << "the window is of another kind";
                return typed;
            }
        }
        ADD_FAILURE() << "no window named " << std::string(name.begin(), name.end());
        return nullptr;
    }
};

// The x of the top right corner of a window's relative shape: how far a bar goal reaches.
inline float RightEdge(const Engine::GUIWindow& window)
{
    return window.GetActualState().Shape().GetRelativ(0).c1[0];
}

} // namespace WidgetTest
