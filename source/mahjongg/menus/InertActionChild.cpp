/*
 * Matches kind names against a fixed list and supplies the child for them, whose Load reads the
 * base keys and logs a warning, while starting or stopping it has no effect.
 */
#include "mahjongg/menus/InertActionChild.h"

#include <array>
#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"

namespace Menues {

namespace {

constinit Engine::LogSource s_log(L"IMenuActionChild", L"MENU");

constexpr std::array<std::wstring_view, 6> kPendingKinds = {
    L"CHANGE_ANIMGOAL", L"CHANGE_ANIMGOAL2", L"ENTER_TEXT", L"ENTER_TEXT_TO_SEND_INPUT", L"CREATE_ACTION",
    L"CHANGE_SEND_INPUT"};

} // namespace

InertActionChild::InertActionChild(MenuManager* manager, std::wstring kind)
    : ActionChildOf(manager)
    , m_kind(std::move(kind))
{
}

// The comparison is exact and case-sensitive, so "change_animgoal" and an empty text both give
// false.
bool InertActionChild::IsPendingKind(std::wstring_view type)
{
    for (const std::wstring_view kind : kPendingKinds) {
        if (type == kind)
            return true;
    }
    return false;
}

bool InertActionChild::Load(const Engine::XML::Node& node)
{
    // The base keys come first because the warning below prints the name.
    LoadBase(node);
    Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
        << "Menues::IMenuActionChild::CreateFromNode" << " \"" << GetName() << "\" of TYPE " << m_kind
        << " does nothing in this version";
    return true;
}

void InertActionChild::CopyFields(const InertActionChild& other)
{
    m_kind = other.m_kind;
}

} // namespace Menues
