#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/IComponent.h"
#include "engine/engine/foundation/ReadableTypeName.h"

namespace Engine {

// Hangs a T on an object without owning it: for the way back where the T already owns the object
// (a button that owns its item, and the item that finds its button), which a shared tag on both
// sides would keep alive for ever. A clone refers to the same T.
template <class T>
class TagComponentWeak : public IComponent {
public:
    TagComponentWeak(Object& owner, const std::shared_ptr<T>& tag)
        : IComponent(owner)
        , m_tag(tag)
    {
    }

    std::unique_ptr<IComponent> Clone(Object& newOwner) const override
    {
        return std::make_unique<TagComponentWeak>(newOwner, m_tag.lock());
    }

    // Empty once the T is gone.
    std::shared_ptr<T> GetTag() const { return m_tag.lock(); }
    // Callers that find the component present replace its tag instead of adding a second one.
    void SetTag(const std::shared_ptr<T>& tag) { m_tag = tag; }

private:
    std::weak_ptr<T> m_tag;
};

template <class T>
struct ReadableTypeName<TagComponentWeak<T>> {
    static std::wstring Get()
    {
        return ComposeReadableTemplateName(L"class Engine::TagComponentWeak", ReadableTypeName<T>::Get());
    }
};

} // namespace Engine
