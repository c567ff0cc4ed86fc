#include "engine/engine/foundation/Object.h"

#include <atomic>

#include "engine/engine/foundation/Name.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"

namespace Engine {
namespace {

// Atomic so that objects made on several threads at once still get distinct ids.
std::atomic<std::int32_t> s_nextId{0};

std::int32_t TakeNextId()
{
    return s_nextId.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

const wchar_t* const Object::kNotFound = L"not found!";
const wchar_t* const Object::kAlreadyExists = L"already exists!";

Object::Object()
    : m_id(TakeNextId())
{
}

Object::Object(const std::wstring& name)
    : m_id(TakeNextId())
{
    AddComponent(std::make_unique<Name>(name, *this));
}

Object::Object(const XML::Node& node)
    : m_id(TakeNextId())
{
    if (const XML::Attribute* name = node.FindAttribute(L"NAME"))
        AddComponent(std::make_unique<Name>(name->GetText(), *this));
}

Object::Object(const Object& other)
    : m_id(TakeNextId())
    , m_components(other.CloneComponentsFor(*this))
{
}

Object::Object(Object&& other) noexcept
    : m_id(TakeNextId())
{
    Adopt(other.m_components);
}

// The new components are complete before the old ones go, so an assignment from an object that
// one of our own components keeps alive (or from ourselves) stays sound.
Object& Object::operator=(const Object& other)
{
    if (this != &other) {
        ComponentMap previous = other.CloneComponentsFor(*this);
        m_components.swap(previous);
        Release(previous);
    }
    return *this;
}

Object& Object::operator=(Object&& other) noexcept
{
    if (this != &other) {
        ComponentMap previous;
        previous.swap(m_components);
        Adopt(other.m_components);
        Release(previous);
    }
    return *this;
}

Object::~Object()
{
    Release(m_components);
}

std::unique_ptr<Object> Object::Clone() const
{
    return std::make_unique<Object>(*this);
}

void Object::Save(XML::Node& node) const
{
    if (HasComponent<Name>())
        node.AddAttribute(XML::Attribute(L"NAME", GetName()));
}

bool Object::Load(const XML::Node& node)
{
    const XML::Attribute* name = node.FindAttribute(L"NAME");
    if (name == nullptr)
        return false;
    if (HasComponent<Name>())
        return SetName(name->GetText());
    AddComponent(std::make_unique<Name>(name->GetText(), *this));
    return true;
}

Name* Object::GetNameComponent()
{
    return GetComponent<Name>();
}

const Name* Object::GetNameComponent() const
{
    return GetComponent<Name>();
}

const std::wstring& Object::GetName() const
{
    return GetNameComponent()->GetName();
}

bool Object::SetName(const std::wstring& name)
{
    return GetNameComponent()->SetName(name);
}

void Object::EnsureName()
{
    if (!HasComponent<Name>())
        AddComponent(std::make_unique<Name>(std::to_wstring(m_id), *this));
}

void Object::ThrowComponentError(const std::wstring& typeName, const wchar_t* problem)
{
    throw error(L"Component \"" + typeName + L"\" " + problem);
}

Object::ComponentMap Object::CloneComponentsFor(Object& newOwner) const
{
    ComponentMap clones;
    for (const auto& [key, component] : m_components)
        clones.emplace(key, component->Clone(newOwner));
    return clones;
}

void Object::Release(ComponentMap& components)
{
    for (auto& entry : components)
        entry.second.reset();
    components.clear();
}

void Object::Adopt(ComponentMap& components)
{
    m_components = std::move(components);
    components.clear();
    for (auto& entry : m_components)
        entry.second->m_owner = this;
}

} // namespace Engine
