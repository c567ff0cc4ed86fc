#pragma once
// A flag set for as long as a scope runs; the value before comes back at its end.

namespace Engine {

class GUIFlagScope {
public:
    explicit GUIFlagScope(bool& flag)
        : m_flag(flag)
        , m_saved(flag)
    {
        flag = true;
    }
    ~GUIFlagScope() { m_flag = m_saved; }
    GUIFlagScope(const GUIFlagScope&) = delete;
    GUIFlagScope& operator=(const GUIFlagScope&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

} // namespace Engine
