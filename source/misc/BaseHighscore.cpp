/*
 * Holds one score entry with its local time and statistics, and converts it to and from a node.
 * Both constructors stamp the current time first; Load then overwrites whatever the node provides.
 */
#include "misc/BaseHighscore.h"

#include <utility>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "misc/BaseStatistik.h"
#include "misc/internal/ExactText.h"
#include "platform/kernel/Clock.h"

namespace Misc {

namespace {

const std::wstring kStatistikChild = L"STATISTIK";

} // namespace

BaseHighscore::BaseHighscore(std::wstring name, double score, std::shared_ptr<BaseStatistik> statistic)
    : m_name(std::move(name))
    , m_score(score)
    , m_statistic(std::move(statistic))
{
    StampNow();
}

BaseHighscore::BaseHighscore(const Engine::XML::Node& node)
{
    // Stamped before loading, so a date or time key missing from the node keeps the current value.
    StampNow();
    BaseHighscore::Load(node);
}

BaseHighscore::~BaseHighscore() = default;

void BaseHighscore::StampNow()
{
    // The clock is read once, so all six fields belong to the same moment; separate readings
    // around midnight could pair the old day with the new hour.
    const Platform::LocalTime now = Platform::GetLocalTime();
    m_day = now.day;
    m_month = now.month;
    m_year = now.year;
    m_hour = now.hour;
    m_minute = now.minute;
    m_second = now.second;
}

void BaseHighscore::Load(const Engine::XML::Node& node)
{
    node.GetAttribute(m_name, L"NAME");
    node.GetAttribute(m_score, L"SCORE");
    node.GetAttribute(m_day, L"DAY");
    node.GetAttribute(m_month, L"MON");
    node.GetAttribute(m_year, L"YEAR");
    node.GetAttribute(m_hour, L"HOUR");
    node.GetAttribute(m_minute, L"MIN");
    node.GetAttribute(m_second, L"SEC");
    // A new object is made even when the node has no statistics child. Old figures do not carry
    // over, and a statistic shared with other holders is left untouched.
    m_statistic = std::make_shared<BaseStatistik>();
    if (const Engine::XML::Node* statistic = node.GetChild(kStatistikChild))
        m_statistic->Load(*statistic);
}

void BaseHighscore::Save(Engine::XML::Node& node) const
{
    if (m_statistic) {
        // Filled separately first, so that a statistic with nothing to store adds no child; Load
        // then supplies a fresh one.
        Engine::XML::Node statistic(kStatistikChild);
        m_statistic->Save(statistic);
        if (!statistic.IsEmpty(true))
            node.AddChild(std::move(statistic));
    }
    node.AddAttribute(Engine::XML::Attribute(L"NAME", m_name));
    node.AddAttribute(Engine::XML::Attribute(L"SCORE", Internal::ExactText(m_score)));
    node.AddAttribute(Engine::XML::Attribute(L"DAY", m_day));
    node.AddAttribute(Engine::XML::Attribute(L"MON", m_month));
    node.AddAttribute(Engine::XML::Attribute(L"YEAR", m_year));
    node.AddAttribute(Engine::XML::Attribute(L"HOUR", m_hour));
    node.AddAttribute(Engine::XML::Attribute(L"MIN", m_minute));
    node.AddAttribute(Engine::XML::Attribute(L"SEC", m_second));
}

} // namespace Misc
