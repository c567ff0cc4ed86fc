#include "engine/engine/foundation/Object.h"

#include <atomic>
#include <iterator>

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

// The id in decimal, as std::to_wstring writes it, without its trip through a wide printf:
// every unnamed object is named so.
std::wstring Decimal(std::int32_t value)
{
    wchar_t digits[12];
    wchar_t* const end = digits + std::size(digits);
    wchar_t* first = end;
    std::int64_t rest = value;
    const bool negative = rest < 0;
    if (negative)
        rest = -rest;
    do {
        *--first = static_cast<wchar_t>(L'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        *--first = L'-';
    return std::wstring(first, end);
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
        ComponentList previous = other.CloneComponentsFor(*this);
        m_components.Swap(previous);
        previous.Release();
    }
    return *this;
}

Object& Object::operator=(Object&& other) noexcept
{
    if (this != &other) {
        ComponentList previous;
        previous.Swap(m_components);
        Adopt(other.m_components);
        previous.Release();
    }
    return *this;
}

Object::~Object()
{
    m_components.Release();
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
        AddComponent(std::make_unique<Name>(Decimal(m_id), *this));
}

void Object::ThrowComponentError(const std::wstring& typeName, const wchar_t* problem)
{
    throw error(L"Component \"" + typeName + L"\" " + problem);
}

Object::ComponentList Object::CloneComponentsFor(Object& newOwner) const
{
    ComponentList clones;
    for (std::size_t i = 0; i < m_components.Size(); ++i) {
        const ComponentList::Entry& entry = m_components.At(i);
        std::unique_ptr<IComponent> clone = entry.component->Clone(newOwner);
        clones.Insert(*entry.key, clone);
    }
    return clones;
}

void Object::Adopt(ComponentList& components)
{
    m_components = std::move(components);
    for (std::size_t i = 0; i < m_components.Size(); ++i)
        m_components.At(i).component->m_owner = this;
}

Object::ComponentList::ComponentList(ComponentList&& other) noexcept
{
    Swap(other);
}

Object::ComponentList& Object::ComponentList::operator=(ComponentList&& other) noexcept
{
    if (this != &other) {
        ComponentList previous;
        previous.Swap(*this);
        Swap(other);
        previous.Release();
    }
    return *this;
}

const Object::ComponentList::Entry* Object::ComponentList::Find(const std::type_info& key) const
{
    for (std::size_t i = 0; i < m_size; ++i) {
        const Entry& entry = At(i);
        if (*entry.key == key)
            return &entry;
    }
    return nullptr;
}

bool Object::ComponentList::Insert(const std::type_info& key, std::unique_ptr<IComponent>& component)
{
    std::size_t position = 0;
    while (position < m_size && At(position).key->before(key))
        ++position;
    if (position < m_size && *At(position).key == key)
        return false;
    Entry entry{&key, std::move(component)};
    if (m_size == 0) {
        m_first = std::move(entry);
    } else if (position == 0) {
        m_rest.insert(m_rest.begin(), std::move(m_first));
        m_first = std::move(entry);
    } else {
        m_rest.insert(m_rest.begin() + static_cast<std::ptrdiff_t>(position - 1), std::move(entry));
    }
    ++m_size;
    return true;
}

void Object::ComponentList::Swap(ComponentList& other) noexcept
{
    std::swap(m_size, other.m_size);
    std::swap(m_first.key, other.m_first.key);
    m_first.component.swap(other.m_first.component);
    m_rest.swap(other.m_rest);
}

void Object::ComponentList::Release()
{
    for (std::size_t i = 0; i < m_size; ++i)
        At(i).component.reset();
    m_size = 0;
    // A component that another one's destructor added goes as well.
    m_first = Entry{};
    m_rest.clear();
}

} // namespace Engine
