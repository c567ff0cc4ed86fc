/*
 * Supplies what input receivers share: a name and priority that are written to and read from a
 * node, and event handlers that do nothing. A derived class overrides the events it wants, and
 * extends Save and Load by calling these first, so that name and priority stay in the same node as
 * its own attributes.
 */
#include "engine/engine/input/ActiveInputElement.h"

#include "engine/engine/foundation/Node.h"

namespace Engine {

// A new element is called UNNAMED and keeps the default priority, the largest unsigned value,
// which puts it behind elements with any smaller one.
ActiveInputElement::ActiveInputElement()
    : Object(std::wstring(L"UNNAMED"))
{
}

ActiveInputElement::~ActiveInputElement() = default;

void ActiveInputElement::Save(XML::Node& node) const
{
    Object::Save(node);
    node.AddAttribute(XML::Attribute(L"PRIORITY", m_priority));
}

bool ActiveInputElement::Load(const XML::Node& node)
{
    // The result is Object::Load's answer alone; how the reading of PRIORITY went does not change
    // it.
    const bool named = Object::Load(node);
    node.GetAttribute(m_priority, L"PRIORITY");
    return named;
}

// These defaults also leave the processed list unmarked, so an override that wants to consume an
// event must return true itself.
bool ActiveInputElement::onControlStart(InputControl&, ProcessedList&) { return false; }
bool ActiveInputElement::onControlHold(InputControl&, ProcessedList&) { return false; }
bool ActiveInputElement::onControlStop(InputControl&, ProcessedList&) { return false; }
bool ActiveInputElement::onKeyTyped(KeyState&, const wchar_t&, ProcessedList&) { return false; }
bool ActiveInputElement::onKeyHold(KeyState&, VirtualKeyCode::Enumeration, ProcessedList&) { return false; }
bool ActiveInputElement::onKeyUp(KeyState&, VirtualKeyCode::Enumeration, ProcessedList&) { return false; }
bool ActiveInputElement::onKeyDown(KeyState&, VirtualKeyCode::Enumeration, ProcessedList&) { return false; }
bool ActiveInputElement::onMouseMove(MouseState&, ProcessedList&) { return false; }
bool ActiveInputElement::onMouseMoveStop(MouseState&, ProcessedList&) { return false; }
bool ActiveInputElement::onMouseMoveStart(MouseState&, ProcessedList&) { return false; }
bool ActiveInputElement::onMouseDown(MouseState&, MouseButton::Enumeration, ProcessedList&) { return false; }
bool ActiveInputElement::onMouseUp(MouseState&, MouseButton::Enumeration, ProcessedList&) { return false; }
bool ActiveInputElement::onJoyMove(JoyState&, ProcessedList&) { return false; }
bool ActiveInputElement::onJoyMoveStart(JoyState&, ProcessedList&) { return false; }
bool ActiveInputElement::onJoyMoveStop(JoyState&, ProcessedList&) { return false; }
bool ActiveInputElement::onJoyButtonDown(JoyState&, JoyButton::Enumeration, ProcessedList&) { return false; }
bool ActiveInputElement::onJoyButtonUp(JoyState&, JoyButton::Enumeration, ProcessedList&) { return false; }

} // namespace Engine
