#include "engine/engine/gui/GUISystem.h"

#include "engine/engine/input/ProcessedList.h"

namespace Engine {

GUISystem::GUISystem() = default;
GUISystem::~GUISystem() = default;

std::wstring GUISystem::GetCachingStatusText() const
{
    // No frame is cached: the windows are drawn afresh every frame.
    return L"GUI Caching off!";
}

void GUISystem::CursorStartDBL(Cursor&, const CursorAction::Enumeration&, ProcessedList& processed)
{
    processed.MarkProcessed(L"GUISYSTEM");
}

void GUISystem::CursorStart(Cursor&, const CursorAction::Enumeration&, ProcessedList& processed)
{
    processed.MarkProcessed(L"GUISYSTEM");
}

void GUISystem::CursorHold(Cursor&, const CursorAction::Enumeration&, ProcessedList& processed)
{
    processed.MarkProcessed(L"GUISYSTEM");
}

void GUISystem::CursorStop(Cursor&, const CursorAction::Enumeration&, ProcessedList& processed)
{
    processed.MarkProcessed(L"GUISYSTEM");
}

void GUISystem::CursorMove(Cursor&, const cml::vector2f&, ProcessedList& processed)
{
    processed.MarkProcessed(L"GUISYSTEM");
}

} // namespace Engine
