#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/IComponent.h"
#include "engine/engine/foundation/ReadableTypeName.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

// The name of an object. Renaming is announced with the owner, the old name and the stored name
// itself: a listener may write another text into the stored name, and registries write the old
// one back to refuse a name that is taken.
class Name : public IComponent {
public:
    using RenameSignal = SigSlot::signal3<Object&, const std::wstring&, std::wstring&>;

    Name(std::wstring name, Object& owner);

    // The clone has the same text but no listeners: a copy of a registered object is registered
    // nowhere.
    std::unique_ptr<IComponent> Clone(Object& newOwner) const override;

    const std::wstring& GetName() const { return m_name; }
    // True when the stored name is the requested one after every listener ran.
    bool SetName(std::wstring newName);

    RenameSignal SignalRename;

private:
    void WriteRenameDebugLine(const std::wstring& oldName) const;

    std::wstring m_name;
};

template <>
struct ReadableTypeName<Name> {
    static std::wstring Get() { return L"class Engine::Name"; }
};

} // namespace Engine
