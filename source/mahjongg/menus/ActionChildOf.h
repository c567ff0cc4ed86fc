#pragma once

#include <memory>

#include "mahjongg/menus/IMenuActionChild.h"

namespace Menues {

// What every kind of child does alike: copies for "PREFAB" and clones. A kind derives from
// ActionChildOf<Kind> and provides CopyFields, the copy of its own settings.
template <class Kind>
class ActionChildOf : public IMenuActionChild {
public:
    using IMenuActionChild::IMenuActionChild;

    std::shared_ptr<IMenuActionChild> CloneChild() const override
    {
        auto clone = std::make_shared<Kind>(m_manager);
        SetupClone(*clone);
        clone->CopyFields(static_cast<const Kind&>(*this));
        return clone;
    }
    // The base part and the kind's settings of another child of this kind.
    void CopyFrom(const Kind& other)
    {
        CopyBaseFrom(other);
        static_cast<Kind*>(this)->CopyFields(other);
    }

protected:
    // A pooled child of this kind that "PREFAB" names copied first, then the base keys.
    void LoadBase(const Engine::XML::Node& node)
    {
        if (const std::shared_ptr<Kind> prefab = FindPrefab<Kind>(node))
            CopyFrom(*prefab);
        IMenuActionChild::Load(node);
    }
    void doUpdate() override {}
};

} // namespace Menues
