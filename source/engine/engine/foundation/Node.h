#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/Property.h"

namespace Engine::XML {

struct ReadAble;

// A node of a node tree: a name, attributes, unnamed text values (properties), children, and
// optionally a read condition.
//
// Child accessors consider every child when ignoreConditions is set; otherwise only children
// without a condition and those whose condition holds at the moment of the call. Names compare
// exactly; an empty name matches every child. Pointers and references into the node stay valid
// until its lists change.
class Node : public NamedObject {
public:
    // A node with an empty name.
    Node();
    explicit Node(const std::wstring& name);
    // A copy has its own copy of the condition, never a shared one.
    Node(const Node& other);
    Node(Node&& other) noexcept;
    Node& operator=(const Node& other);
    Node& operator=(Node&& other) noexcept;
    ~Node() override;

    std::unique_ptr<Object> Clone() const override;

    // The first attribute of that name, or null.
    Attribute* FindAttribute(const std::wstring& name);
    const Attribute* FindAttribute(const std::wstring& name) const;
    // False, leaving the value alone, when no attribute has that name; else the first such
    // attribute's text read as the value's type (ValueText.h). A number that does not fit the
    // type or is not finite is refused (FromTextIfFits): false, the value left alone, and a WAR
    // naming the key.
    template <class T>
    bool GetAttribute(T& value, const std::wstring& name) const
    {
        const Attribute* attribute = FindAttribute(name);
        if (attribute == nullptr)
            return false;
        if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, float> ||
                      std::is_same_v<T, double>) {
            if (!FromTextIfFits(attribute->GetText(), value)) {
                WarnRefusedValue(name, attribute->GetText());
                return false;
            }
        } else {
            attribute->GetValue(value);
        }
        return true;
    }
    // The WAR for a value of the key that is refused; the text is shown cut to a few dozen
    // characters, and the file named when a ValuesFrom scope names one.
    static void WarnRefusedValue(const std::wstring& name, const std::wstring& text);
    // While it lives, the values refused on this thread are said to come from that file.
    class ValuesFrom {
    public:
        explicit ValuesFrom(const std::wstring& fileName);
        ~ValuesFrom();
        ValuesFrom(const ValuesFrom&) = delete;
        ValuesFrom& operator=(const ValuesFrom&) = delete;

    private:
        std::wstring m_fileName;
        const std::wstring* m_previous;
    };
    // Numbers from the attribute's text split at blanks, as ValueList::GetFloats and GetULongs
    // read them (GetULongValues: missing values 0). False, leaving the values alone, without the
    // attribute, or when one of the numbers is refused as GetAttribute refuses it.
    bool GetFloatValues(const std::wstring& name, std::span<float> values, bool zeroMissing) const;
    bool GetULongValues(const std::wstring& name, std::span<std::uint32_t> values) const;
    // Two numbers separated by a blank, a missing second one 0; false, leaving the pair alone,
    // without the attribute.
    bool ReadVector2(const std::wstring& name, cml::vector2f& value) const;
    Attribute& AddAttribute(const Attribute& attribute);
    Attribute& AddAttribute(Attribute&& attribute);
    std::vector<Attribute>& GetAttributes() { return m_attributes; }
    const std::vector<Attribute>& GetAttributes() const { return m_attributes; }

    std::vector<Property>& GetProperties() { return m_properties; }
    const std::vector<Property>& GetProperties() const { return m_properties; }
    // Inserts every property's text into the set; returns the number of properties.
    std::size_t ForEachProperty(std::set<std::wstring>& texts) const;
    // Appends every property's text, in order; returns the number of properties.
    std::size_t ForEachProperty(std::vector<std::wstring>& texts) const;

    Node& AddChild(const Node& child);
    Node& AddChild(Node&& child);
    // Every child, conditions notwithstanding.
    const std::vector<Node>& GetChildNodes() const { return m_children; }
    Node* GetChild(const std::wstring& name, bool ignoreConditions = false);
    const Node* GetChild(const std::wstring& name, bool ignoreConditions = false) const;
    // n counts from 0; kFirst (n = -1 as a signed number) also takes the first.
    static constexpr std::size_t kFirst = static_cast<std::size_t>(-1);
    Node* GetNthChild(const std::wstring& name, std::size_t n, bool ignoreConditions = false);
    const Node* GetNthChild(const std::wstring& name, std::size_t n, bool ignoreConditions = false) const;
    std::size_t CountChildren(const std::wstring& name, bool ignoreConditions = false) const;
    std::vector<Node*> GetChildren(const std::wstring& name, bool ignoreConditions = false);
    std::vector<const Node*> GetChildren(const std::wstring& name, bool ignoreConditions = false) const;
    // An empty name removes every child, conditions notwithstanding. True when any went.
    bool RemoveChildren(const std::wstring& name, bool ignoreConditions = false);
    // Removes exactly that child; false when it is not one of this node's children.
    bool RemoveChild(const Node* child);

    // No children, attributes or properties, and an empty name unless ignoreName is set.
    bool IsEmpty(bool ignoreName) const;
    // Empties the name and drops attributes, properties, children and condition.
    void Clear();

    const std::shared_ptr<ReadAble>& GetCondition() const { return m_condition; }
    void SetCondition(std::shared_ptr<ReadAble> condition);
    // True without a condition, else whether the condition holds now.
    bool IsReadable() const;

private:
    bool Considered(const Node& child, const std::wstring& name, bool ignoreConditions) const;

    std::vector<Attribute> m_attributes;
    std::vector<Property> m_properties;
    std::vector<Node> m_children;
    std::shared_ptr<ReadAble> m_condition;
};

} // namespace Engine::XML
