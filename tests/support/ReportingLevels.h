#pragma once
// Lets every log record of every severity through while it lives, and restores the limits.

#include <array>
#include <cstdint>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogLevel.h"
#include "engine/engine/foundation/LogSeverity.h"

namespace TestSupport {

class AllLogLevels {
public:
    AllLogLevels()
    {
        for (std::int32_t severity = 0; severity < 4; ++severity) {
            m_saved[static_cast<std::size_t>(severity)] = Engine::Log::ReportingLevel(severity).load();
            Engine::Log::ReportingLevel(severity) = Engine::LogLevel::L4;
        }
    }
    ~AllLogLevels()
    {
        for (std::int32_t severity = 0; severity < 4; ++severity)
            Engine::Log::ReportingLevel(severity) = m_saved[static_cast<std::size_t>(severity)];
    }
    AllLogLevels(const AllLogLevels&) = delete;
    AllLogLevels& operator=(const AllLogLevels&) = delete;

private:
    std::array<std::int32_t, 4> m_saved{};
};

} // namespace TestSupport
