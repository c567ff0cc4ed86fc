#pragma once

#include <map>
#include <string>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadableTypeName.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Misc {

// One player: named text variables (single option values) and a data node "VARIABLES" under
// which components keep whole sub-nodes of their own, one per component, by the sub-node's name.
// The profile manager activates and deactivates it; while it is active the texts
// "$(PLAYER_NAME)" and "$(PROFILE_NAME)" show its name. Main thread only.
class BaseProfil : public Engine::NamedObject, public SigSlot::has_slots {
public:
    // (this profile, variable name) after every SetVariable and every variable loaded.
    SigSlot::signal2<BaseProfil&, const std::wstring&> VariableChanged;
    // (this profile, sub-node name, the stored sub-node).
    SigSlot::signal3<BaseProfil&, const std::wstring&, const Engine::XML::Node&> NodeStored;

    // A new player's profile.
    explicit BaseProfil(const std::wstring& name);
    // A profile about to be read from the profile file: named by its object id until Load.
    BaseProfil();
    ~BaseProfil() override;
    BaseProfil(const BaseProfil&) = delete;
    BaseProfil& operator=(const BaseProfil&) = delete;

    // Appends "NAME" (one text value), a "VALUE" per variable in name order with the attributes
    // "NAME" and "VALUE", and a copy of the data node, empty or not; then SaveExtra.
    void Save(Engine::XML::Node& node) const override;
    // Takes the first text value of "NAME" as the name (through the name component), stores each
    // "VALUE" that has both attributes (a later one of a name wins; nothing is removed), takes
    // the first "VARIABLES" as the data node; then LoadExtra. Always true.
    bool Load(const Engine::XML::Node& node) override;
    // Hooks for profile kinds that keep more; nothing here.
    virtual void LoadExtra(const Engine::XML::Node& node);
    virtual void SaveExtra(Engine::XML::Node& node) const;
    virtual void OnActivated();
    virtual void OnDeactivated();

    // A copy of the variable's text; empty, without making the variable, when it is not set.
    std::wstring GetVariable(const std::wstring& name) const;
    // Emits VariableChanged also when the text stays the same.
    void SetVariable(const std::wstring& name, const std::wstring& text);
    // Replaces every child of the node's name in the data node by one copy of it at the end.
    void SetVariableNode(const Engine::XML::Node& node);
    const Engine::XML::Node& GetVariableNode() const { return m_variableNode; }
    const std::map<std::wstring, std::wstring>& GetVariables() const { return m_variables; }

    bool IsActive() const { return m_active; }
    // Called by the profile manager only.
    void Activate();
    void Deactivate();

    // Connected to the own name's rename signal: an active profile shows its new name at once.
    // Returns 0, so the manager's re-keying still runs.
    int OnNameChanged(Engine::Object& object, const std::wstring& oldName, std::wstring& name);
    // Sets "$(PLAYER_NAME)" and "$(PROFILE_NAME)" to the current name.
    void ShowName() const;

private:
    void ConnectRename();

    std::map<std::wstring, std::wstring> m_variables;
    Engine::XML::Node m_variableNode;
    bool m_active = false;
};

} // namespace Misc

namespace Engine {
template <>
struct ReadableTypeName<Misc::BaseProfil> {
    static std::wstring Get() { return L"class Misc::BaseProfil"; }
};
} // namespace Engine
