#pragma once
// Sets the reporting limit of every severity while it lives, and restores the limits.

#include <array>
#include <cstdint>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogLevel.h"
#include "engine/engine/foundation/LogSeverity.h"

namespace TestSupport {

class ReportingLevelsAt {
public:
    explicit ReportingLevelsAt(std::int32_t level)
    {
        for (std::int32_t severity = 0; severity < 4; ++severity) {
            m_saved[static_cast<std::size_t>(severity)] = Engine::Log::ReportingLevel(severity).load();
            Engine::Log::ReportingLevel(severity) = level;
        }
    }
    ~ReportingLevelsAt()
    {
        for (std::int32_t severity = 0; severity < 4; ++severity)
            Engine::Log::ReportingLevel(severity) = m_saved[static_cast<std::size_t>(severity)];
    }
    ReportingLevelsAt(const ReportingLevelsAt&) = delete;
    ReportingLevelsAt& operator=(const ReportingLevelsAt&) = delete;

private:
    std::array<std::int32_t, 4> m_saved{};
};

// Every record of every severity gets through.
class AllLogLevels : public ReportingLevelsAt {
public:
    AllLogLevels()
        : ReportingLevelsAt(Engine::LogLevel::L4)
    {
    }
};

// The limits a run starts with: only L0 records are made.
class DefaultLogLevels : public ReportingLevelsAt {
public:
    DefaultLogLevels()
        : ReportingLevelsAt(Engine::LogLevel::L0)
    {
    }
};

} // namespace TestSupport
