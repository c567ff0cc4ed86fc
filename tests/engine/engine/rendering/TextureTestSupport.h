/*
 * Gives the texture tests their common setup. ParseNode turns text into the nodes that the Load
 * methods take, and SignalRenderer stands in where a renderer is needed. TextureSettingsGuard
 * copies the static TextureManager settings when it is made and writes them back when it is
 * destroyed, so it has to be created before the first change.
 */
#pragma once
// Shared by the texture tests: nodes from text, a renderer that only carries the texture signals,
// and a guard that brings the process-wide texture settings back.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/IRenderer.h"
#include "support/NullRenderer.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/NodeFile.h"

namespace TextureTest {

inline Engine::XML::Node ParseNode(std::wstring_view text)
{
    Engine::XML::Node node;
    // EXPECT_TRUE does not stop the test: after a parse error the failure is recorded and the node
    // is returned as it is.
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, text));
    return node;
}

class SignalRenderer final : public TestSupport::NullRenderer {
public:
    SignalRenderer()
        : NullRenderer(L"Signals")
    {
        // Set directly, so the renderer counts as initialised without any start-up call.
        m_initialised = true;
    }
};

// Guards may be nested: the inner one is destroyed first and restores what the outer scope had
// set.
class TextureSettingsGuard {
public:
    // Settings is declared further down in the class, which works because initialisers and member
    // bodies see the complete class.
    TextureSettingsGuard()
        : m_modifyTimer(Settings::ModifyInternalTimerOnResume)
        , m_suspendOnCreate(Settings::SuspendOnTexCreate)
        , m_suspendOnLoad(Settings::SuspendOnTexLoad)
        , m_defaultAutoSuspend(Settings::DefaultAutoSuspend)
        , m_defaultAutoSuspendTime(Settings::DefaultAutoSuspendTime)
        , m_activeSlots(Settings::ActiveAutoSuspendSlots)
        , m_loadThreads(Settings::LoadThreads)
        , m_useOmpThreads(Settings::UseOmpThreads)
        , m_tickCount(Settings::SharedTickCount())
        , m_baseLoadParams(Settings::GetBaseLoadParams().GetLatest())
    {
    }
    ~TextureSettingsGuard()
    {
        Settings::ModifyInternalTimerOnResume = m_modifyTimer;
        Settings::SuspendOnTexCreate = m_suspendOnCreate;
        Settings::SuspendOnTexLoad = m_suspendOnLoad;
        Settings::DefaultAutoSuspend = m_defaultAutoSuspend;
        Settings::DefaultAutoSuspendTime = m_defaultAutoSuspendTime;
        Settings::ActiveAutoSuspendSlots = m_activeSlots;
        Settings::LoadThreads = m_loadThreads;
        Settings::UseOmpThreads = m_useOmpThreads;
        // SharedTickCount returns a reference, so the assignment writes the shared counter itself.
        Settings::SharedTickCount() = m_tickCount;
        Settings::GetBaseLoadParams().Set(m_baseLoadParams);
    }
    // A copy would write the saved values back a second time, at the end of its own life.
    TextureSettingsGuard(const TextureSettingsGuard&) = delete;
    TextureSettingsGuard& operator=(const TextureSettingsGuard&) = delete;

private:
    using Settings = Engine::TextureManager;

    // A new TextureManager setting that tests change needs a member here, a copy in the
    // constructor and an assignment in the destructor.
    bool m_modifyTimer;
    bool m_suspendOnCreate;
    bool m_suspendOnLoad;
    bool m_defaultAutoSuspend;
    std::int32_t m_defaultAutoSuspendTime;
    std::uint32_t m_activeSlots;
    std::int32_t m_loadThreads;
    bool m_useOmpThreads;
    std::uint32_t m_tickCount;
    Engine::TextureLoadParams m_baseLoadParams;
};

} // namespace TextureTest
