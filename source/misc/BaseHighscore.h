#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/ReadableTypeName.h"

namespace Engine::XML {
class Node;
}

namespace Misc {

class BaseStatistik;

// One entry of a highscore table: who, how many points, when (local time), and the statistics
// of the game that earned it. Read and written as a node "HIGHSCORE" by its list.
class BaseHighscore {
public:
    // Stamped with the local time now.
    BaseHighscore(std::wstring name, double score, std::shared_ptr<BaseStatistik> statistic);
    // Stamped with the local time now, then Load: what the node holds replaces it.
    explicit BaseHighscore(const Engine::XML::Node& node);
    virtual ~BaseHighscore();

    // "NAME", "SCORE", "DAY", "MON", "YEAR", "HOUR", "MIN", "SEC", each only when present; the
    // statistic is always replaced by a new one, which reads the child "STATISTIK" when there is
    // one.
    virtual void Load(const Engine::XML::Node& node);
    // A child "STATISTIK" first, only when the statistic writes anything; then the eight
    // attributes in the order Load names them.
    virtual void Save(Engine::XML::Node& node) const;

    const std::wstring& GetName() const { return m_name; }
    double GetScore() const { return m_score; }
    std::int32_t GetDay() const { return m_day; }
    std::int32_t GetMonth() const { return m_month; }
    std::int32_t GetYear() const { return m_year; }
    std::int32_t GetHour() const { return m_hour; }
    std::int32_t GetMinute() const { return m_minute; }
    std::int32_t GetSecond() const { return m_second; }
    // May be empty for an entry made without one; never empty after Load.
    const std::shared_ptr<BaseStatistik>& GetStatistik() const { return m_statistic; }

private:
    void StampNow();

    std::wstring m_name;
    double m_score = 0.0;
    std::int32_t m_day = 0;
    std::int32_t m_month = 0;
    std::int32_t m_year = 0;
    std::int32_t m_hour = 0;
    std::int32_t m_minute = 0;
    std::int32_t m_second = 0;
    std::shared_ptr<BaseStatistik> m_statistic;
};

} // namespace Misc

namespace Engine {
template <>
struct ReadableTypeName<Misc::BaseHighscore> {
    static std::wstring Get() { return L"class Misc::BaseHighscore"; }
};
} // namespace Engine
