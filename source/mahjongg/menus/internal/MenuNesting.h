#pragma once

namespace Menues::Internal {

// Menu changes nest: a change activates and deactivates other menus, whose actions change
// more, and listeners of a change may start the next one. A chain deeper than this is refused
// (menu files whose menus keep switching each other would otherwise never end).
inline constexpr int kMaxMenuNesting = 16;

// Counts one level of nesting on this thread while it lives; Allowed is false past the bound,
// and then it counts nothing.
class NestingScope {
public:
    NestingScope()
        : m_allowed(Depth() < kMaxMenuNesting)
    {
        if (m_allowed)
            ++Depth();
    }
    ~NestingScope()
    {
        if (m_allowed)
            --Depth();
    }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;

    bool Allowed() const { return m_allowed; }

private:
    static int& Depth()
    {
        thread_local int depth = 0;
        return depth;
    }

    bool m_allowed;
};

} // namespace Menues::Internal
