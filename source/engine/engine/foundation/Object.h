#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/engine/foundation/IComponent.h"
#include "engine/engine/foundation/ReadableTypeName.h"

namespace Engine {

class Name;
namespace XML {
class Node;
}

// Base of the engine's objects: a process-wide running id and at most one component per type.
// Ids come from one counter that starts at 0; every construction, copies included, takes the
// next one, and assignment never changes an id. The component map has no lock: components are
// added and looked up by the code that owns the object.
class Object {
public:
    Object();
    explicit Object(const std::wstring& name);
    // Named by the node's attribute "NAME" when it has one, else unnamed.
    explicit Object(const XML::Node& node);
    // A copy gets a new id and a clone of every component.
    Object(const Object& other);
    // A new id; the components move over and name this object as their owner.
    Object(Object&& other) noexcept;
    Object& operator=(const Object& other);
    Object& operator=(Object&& other) noexcept;
    virtual ~Object();

    virtual std::unique_ptr<Object> Clone() const;
    // Appends the attribute "NAME" when the object is named; derived classes add their own keys.
    virtual void Save(XML::Node& node) const;
    // Takes the node's attribute "NAME" as the name; false without one, or when a listener
    // refused the name.
    virtual bool Load(const XML::Node& node);

    // Throws Engine::error `Component "<type>" not found!` when there is none. Null when the
    // entry under T's key is not a T, as a clone that does not override Clone leaves behind.
    template <class T>
    T* GetComponent();
    template <class T>
    const T* GetComponent() const;
    template <class T>
    bool HasComponent() const;
    // Takes the component, made for this object, and returns it. A second component of one type
    // throws Engine::error `Component "<type>" already exists!`; the first one stays and the
    // offered one is destroyed.
    template <class T>
    T* AddComponent(std::unique_ptr<T> component);

    Name* GetNameComponent();
    const Name* GetNameComponent() const;
    const std::wstring& GetName() const;
    // False when a listener of the rename signal refused the name.
    bool SetName(const std::wstring& name);
    // Names an unnamed object after its id in decimal.
    void EnsureName();

    std::int32_t GetID() const { return m_id; }

private:
    // At most one component per type, in the order of their types (type_info::before), which is
    // the order of cloning and of release. The first lives inside the object: most objects carry
    // one component, their name, and copying or releasing it then allocates no list.
    class ComponentList {
    public:
        struct Entry {
            const std::type_info* key = nullptr;
            std::unique_ptr<IComponent> component;
        };

        ComponentList() = default;
        ComponentList(ComponentList&& other) noexcept;
        ComponentList& operator=(ComponentList&& other) noexcept;
        ComponentList(const ComponentList&) = delete;
        ComponentList& operator=(const ComponentList&) = delete;
        ~ComponentList() = default;

        std::size_t Size() const { return m_size; }
        Entry& At(std::size_t index) { return index == 0 ? m_first : m_rest[index - 1]; }
        const Entry& At(std::size_t index) const { return index == 0 ? m_first : m_rest[index - 1]; }
        // Null when no entry has the key; a released entry is there with no component.
        const Entry* Find(const std::type_info& key) const;
        // False when the key is taken: the offered component stays with the caller.
        bool Insert(const std::type_info& key, std::unique_ptr<IComponent>& component);
        void Swap(ComponentList& other) noexcept;
        // Releases the components one by one in key order, each entry emptied before its
        // component goes, then empties the list.
        void Release();

    private:
        std::size_t m_size = 0;
        Entry m_first;
        std::vector<Entry> m_rest;
    };

    [[noreturn]] static void ThrowComponentError(const std::wstring& typeName, const wchar_t* problem);
    static const wchar_t* const kNotFound;
    static const wchar_t* const kAlreadyExists;

    ComponentList CloneComponentsFor(Object& newOwner) const;
    void Adopt(ComponentList& components);

    std::int32_t m_id;
    ComponentList m_components;
};

template <class T>
T* Object::GetComponent()
{
    const ComponentList::Entry* found = m_components.Find(typeid(T));
    if (found == nullptr)
        ThrowComponentError(ReadableTypeName<T>::Get(), kNotFound);
    return dynamic_cast<T*>(found->component.get());
}

template <class T>
const T* Object::GetComponent() const
{
    return const_cast<Object*>(this)->GetComponent<T>();
}

template <class T>
bool Object::HasComponent() const
{
    return m_components.Find(typeid(T)) != nullptr;
}

template <class T>
T* Object::AddComponent(std::unique_ptr<T> component)
{
    T* stored = component.get();
    std::unique_ptr<IComponent> offered(std::move(component));
    if (!m_components.Insert(typeid(T), offered))
        ThrowComponentError(ReadableTypeName<T>::Get(), kAlreadyExists);
    return stored;
}

} // namespace Engine
