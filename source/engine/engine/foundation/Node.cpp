#include "engine/engine/foundation/Node.h"

#include <algorithm>
#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Name.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/ValueList.h"

namespace Engine::XML {
namespace {

std::shared_ptr<ReadAble> CopyOf(const std::shared_ptr<ReadAble>& condition)
{
    return condition ? std::make_shared<ReadAble>(*condition) : nullptr;
}

} // namespace

Node::Node()
    : NamedObject(std::wstring())
{
}

Node::Node(const std::wstring& name)
    : NamedObject(name)
{
}

Node::Node(const Node& other)
    : NamedObject(static_cast<const NamedObject&>(other))
    , m_attributes(other.m_attributes)
    , m_properties(other.m_properties)
    , m_children(other.m_children)
    , m_condition(CopyOf(other.m_condition))
{
}

Node::Node(Node&& other) noexcept = default;

// Through a full copy first: the source may be one of this node's own descendants.
Node& Node::operator=(const Node& other)
{
    if (this != &other) {
        Node copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The source's lists are taken out before this node's lists are replaced, which may destroy
// the source when it is one of this node's descendants.
Node& Node::operator=(Node&& other) noexcept
{
    if (this == &other)
        return *this;
    auto attributes = std::move(other.m_attributes);
    auto properties = std::move(other.m_properties);
    auto children = std::move(other.m_children);
    auto condition = std::move(other.m_condition);
    NamedObject::operator=(std::move(other));
    m_attributes = std::move(attributes);
    m_properties = std::move(properties);
    m_condition = std::move(condition);
    m_children = std::move(children);
    return *this;
}

Node::~Node() = default;

std::unique_ptr<Object> Node::Clone() const
{
    return std::make_unique<Node>(*this);
}

Attribute* Node::FindAttribute(const std::wstring& name)
{
    const auto found = std::find_if(m_attributes.begin(), m_attributes.end(),
                                    [&](const Attribute& attribute) { return attribute.GetName() == name; });
    return found != m_attributes.end() ? &*found : nullptr;
}

const Attribute* Node::FindAttribute(const std::wstring& name) const
{
    return const_cast<Node*>(this)->FindAttribute(name);
}

namespace {

constinit LogSource s_log(L"XMLNode", L"XML");

// The file of the innermost ValuesFrom scope on this thread.
thread_local const std::wstring* t_valuesFrom = nullptr;

// Whether every number of the list that the read would take fits the type.
template <class T>
bool ListFits(const ValueList& list, std::size_t count)
{
    for (std::size_t i = 0; i < count && i < list.Size(); ++i) {
        T value{};
        if (!FromTextIfFits(list.At(i)->GetText(), value))
            return false;
    }
    return true;
}

} // namespace

void Node::WarnRefusedValue(const std::wstring& name, const std::wstring& text)
{
    constexpr std::size_t kShownLength = 40;
    if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
            << L"Engine::XML::Node::GetAttribute " << name << L"=\"" << text.substr(0, kShownLength)
            << (text.size() > kShownLength ? L"..." : L"") << L"\" does not fit, the value is kept as it was"
            << (t_valuesFrom != nullptr ? L" (" + *t_valuesFrom + L")" : std::wstring());
}

Node::ValuesFrom::ValuesFrom(const std::wstring& fileName)
    : m_fileName(fileName)
    , m_previous(std::exchange(t_valuesFrom, &m_fileName))
{
}

Node::ValuesFrom::~ValuesFrom()
{
    t_valuesFrom = m_previous;
}

bool Node::GetFloatValues(const std::wstring& name, std::span<float> values, bool zeroMissing) const
{
    const Attribute* attribute = FindAttribute(name);
    if (attribute == nullptr)
        return false;
    const ValueList list(attribute->GetText(), L' ');
    if (!ListFits<float>(list, values.size())) {
        WarnRefusedValue(name, attribute->GetText());
        return false;
    }
    list.GetFloats(values, zeroMissing);
    return true;
}

bool Node::GetULongValues(const std::wstring& name, std::span<std::uint32_t> values) const
{
    const Attribute* attribute = FindAttribute(name);
    if (attribute == nullptr)
        return false;
    const ValueList list(attribute->GetText(), L' ');
    if (!ListFits<std::uint32_t>(list, values.size())) {
        WarnRefusedValue(name, attribute->GetText());
        return false;
    }
    list.GetULongs(values);
    return true;
}

bool Node::ReadVector2(const std::wstring& name, cml::vector2f& value) const
{
    float pair[2] = {0.0f, 0.0f};
    if (!GetFloatValues(name, pair, true))
        return false;
    value = cml::vector2f(pair[0], pair[1]);
    return true;
}

Attribute& Node::AddAttribute(const Attribute& attribute)
{
    return m_attributes.emplace_back(attribute);
}

Attribute& Node::AddAttribute(Attribute&& attribute)
{
    return m_attributes.emplace_back(std::move(attribute));
}

std::size_t Node::ForEachProperty(std::set<std::wstring>& texts) const
{
    for (const Property& property : m_properties)
        texts.insert(property.GetText());
    return m_properties.size();
}

std::size_t Node::ForEachProperty(std::vector<std::wstring>& texts) const
{
    for (const Property& property : m_properties)
        texts.push_back(property.GetText());
    return m_properties.size();
}

Node& Node::AddChild(const Node& child)
{
    return m_children.emplace_back(child);
}

Node& Node::AddChild(Node&& child)
{
    return m_children.emplace_back(std::move(child));
}

Node* Node::GetChild(const std::wstring& name, bool ignoreConditions)
{
    return GetNthChild(name, 0, ignoreConditions);
}

const Node* Node::GetChild(const std::wstring& name, bool ignoreConditions) const
{
    return GetNthChild(name, 0, ignoreConditions);
}

Node* Node::GetNthChild(const std::wstring& name, std::size_t n, bool ignoreConditions)
{
    if (n == kFirst)
        n = 0;
    for (Node& child : m_children) {
        if (Considered(child, name, ignoreConditions) && n-- == 0)
            return &child;
    }
    return nullptr;
}

const Node* Node::GetNthChild(const std::wstring& name, std::size_t n, bool ignoreConditions) const
{
    return const_cast<Node*>(this)->GetNthChild(name, n, ignoreConditions);
}

std::size_t Node::CountChildren(const std::wstring& name, bool ignoreConditions) const
{
    return static_cast<std::size_t>(std::count_if(m_children.begin(), m_children.end(), [&](const Node& child) {
        return Considered(child, name, ignoreConditions);
    }));
}

std::vector<Node*> Node::GetChildren(const std::wstring& name, bool ignoreConditions)
{
    std::vector<Node*> children;
    for (Node& child : m_children) {
        if (Considered(child, name, ignoreConditions))
            children.push_back(&child);
    }
    return children;
}

std::vector<const Node*> Node::GetChildren(const std::wstring& name, bool ignoreConditions) const
{
    std::vector<const Node*> children;
    for (const Node& child : m_children) {
        if (Considered(child, name, ignoreConditions))
            children.push_back(&child);
    }
    return children;
}

bool Node::RemoveChildren(const std::wstring& name, bool ignoreConditions)
{
    if (name.empty()) {
        const bool hadChildren = !m_children.empty();
        m_children.clear();
        return hadChildren;
    }
    return std::erase_if(m_children, [&](const Node& child) { return Considered(child, name, ignoreConditions); }) > 0;
}

bool Node::RemoveChild(const Node* child)
{
    for (auto i = m_children.size(); i-- > 0;) {
        if (&m_children[i] == child) {
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool Node::IsEmpty(bool ignoreName) const
{
    return m_children.empty() && m_attributes.empty() && m_properties.empty() && (ignoreName || GetName().empty());
}

void Node::Clear()
{
    if (HasComponent<Name>())
        SetName(std::wstring());
    else
        AddComponent(std::make_unique<Name>(std::wstring(), *this));
    m_attributes.clear();
    m_properties.clear();
    m_children.clear();
    m_condition.reset();
}

void Node::SetCondition(std::shared_ptr<ReadAble> condition)
{
    m_condition = std::move(condition);
}

bool Node::IsReadable() const
{
    return !m_condition || m_condition->Evaluate();
}

bool Node::Considered(const Node& child, const std::wstring& name, bool ignoreConditions) const
{
    return (name.empty() || child.GetName() == name) && (ignoreConditions || child.IsReadable());
}

} // namespace Engine::XML
