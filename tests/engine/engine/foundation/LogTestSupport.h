#pragma once
// Helpers for tests that write log lines: a destination that keeps its lines, and a guard that
// puts the process-wide log settings back.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogOutput.h"

namespace LogTest {

// Keeps every line. Deliberately without a lock of its own: the log serialises its writes.
class LineCollector : public Engine::LogOutput {
public:
    void Output(std::wstring_view line) override { lines.emplace_back(line); }

    std::vector<std::wstring> lines;
};

// Saves the levels and the global switches, and the switches of the named categories, and puts
// them back when it goes. Categories cannot be unlisted, so a test lists only categories of its
// own, or names the shared ones it changes.
class SettingsGuard {
public:
    explicit SettingsGuard(std::vector<std::wstring> categories = {})
        : m_categories(std::move(categories))
    {
        for (int severity = 0; severity < 4; ++severity) {
            m_reporting[severity] = Engine::Log::ReportingLevel(severity);
            m_console[severity] = Engine::Log::ConsoleLevel(severity);
        }
        m_toConsole = Engine::Log::IsConsoleEnabled(L"");
        m_toOutput = Engine::Log::IsOutputEnabled(L"");
        for (const std::wstring& category : m_categories) {
            m_categoryConsole.push_back(Engine::Log::IsConsoleEnabled(category));
            m_categoryOutput.push_back(Engine::Log::IsOutputEnabled(category));
        }
    }

    ~SettingsGuard()
    {
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            Engine::Log::SetConsoleCategory(m_categories[i], m_categoryConsole[i]);
            Engine::Log::SetOutputCategory(m_categories[i], m_categoryOutput[i]);
        }
        for (int severity = 0; severity < 4; ++severity) {
            Engine::Log::ReportingLevel(severity) = m_reporting[severity];
            Engine::Log::ConsoleLevel(severity) = m_console[severity];
        }
        Engine::Log::SetConsoleCategory(L"", m_toConsole);
        Engine::Log::SetOutputCategory(L"", m_toOutput);
    }

    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    std::vector<std::wstring> m_categories;
    std::vector<bool> m_categoryConsole;
    std::vector<bool> m_categoryOutput;
    std::array<std::int32_t, 4> m_reporting{};
    std::array<std::int32_t, 4> m_console{};
    bool m_toConsole = true;
    bool m_toOutput = true;
};

} // namespace LogTest
