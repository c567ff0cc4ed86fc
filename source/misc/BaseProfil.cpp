/*
 * Keeps one player's variables and data node in memory, moves them to and from XML, and reports
 * stores through signals. SetVariable and Load fill the map of single values, SetVariableNode
 * replaces whole sub-nodes, and Save writes both kinds out. The name lives in the name component,
 * whose rename signal comes back to OnNameChanged, so the shown texts follow the name while the
 * profile is active.
 */
#include "misc/BaseProfil.h"

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Name.h"
#include "engine/engine/foundation/Property.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"

namespace Misc {

namespace {

const std::wstring kNameChild = L"NAME";
const std::wstring kValueChild = L"VALUE";
const std::wstring kNameAttribute = L"NAME";
const std::wstring kValueAttribute = L"VALUE";
const std::wstring kVariablesChild = L"VARIABLES";

} // namespace

BaseProfil::BaseProfil(const std::wstring& name)
    : Engine::NamedObject(name)
    , m_variableNode(kVariablesChild)
{
    ConnectRename();
}

BaseProfil::BaseProfil()
    : m_variableNode(kVariablesChild)
{
    ConnectRename();
}

BaseProfil::~BaseProfil()
{
    // Done while the members still exist, so no signal can reach OnNameChanged on a half-destroyed
    // profile.
    disconnect_all();
}

void BaseProfil::ConnectRename()
{
    GetNameComponent()->SignalRename.connect(this, &BaseProfil::OnNameChanged, 0x7fffffff);
}

void BaseProfil::Save(Engine::XML::Node& node) const
{
    // AddChild hands back the child inside the node, so the text added below lands in the stored
    // child and not in a temporary.
    Engine::XML::Node& name = node.AddChild(Engine::XML::Node(kNameChild));
    name.GetProperties().emplace_back(GetName());
    for (const auto& [variable, text] : m_variables) {
        Engine::XML::Node& value = node.AddChild(Engine::XML::Node(kValueChild));
        value.AddAttribute(Engine::XML::Attribute(kNameAttribute, variable));
        value.AddAttribute(Engine::XML::Attribute(kValueAttribute, text));
    }
    node.AddChild(m_variableNode);
    SaveExtra(node);
}

bool BaseProfil::Load(const Engine::XML::Node& node)
{
    // A "NAME" without a text value leaves the current name alone.
    if (const Engine::XML::Node* name = node.GetChild(kNameChild); name && !name->GetProperties().empty())
        SetName(name->GetProperties().front().GetText());
    for (const Engine::XML::Node* value : node.GetChildren(kValueChild)) {
        const Engine::XML::Attribute* variable = value->FindAttribute(kNameAttribute);
        const Engine::XML::Attribute* text = value->FindAttribute(kValueAttribute);
        if (variable == nullptr || text == nullptr)
            continue;
        // Copied first: a slot of VariableChanged may change the node.
        const std::wstring variableName = variable->GetText();
        // Stored before the signal, so a slot that calls GetVariable reads the new text.
        m_variables.insert_or_assign(variableName, text->GetText());
        VariableChanged.emit(*this, variableName);
    }
    if (const Engine::XML::Node* variables = node.GetChild(kVariablesChild)) {
        // Replaces the whole data node at once, and NodeStored is not emitted; without the child
        // the present data node stays.
        m_variableNode = *variables;
    }
    LoadExtra(node);
    return true;
}

void BaseProfil::LoadExtra(const Engine::XML::Node&) {}

void BaseProfil::SaveExtra(Engine::XML::Node&) const {}

void BaseProfil::OnActivated() {}

void BaseProfil::OnDeactivated() {}

std::wstring BaseProfil::GetVariable(const std::wstring& name) const
{
    const auto found = m_variables.find(name);
    return found == m_variables.end() ? std::wstring() : found->second;
}

void BaseProfil::SetVariable(const std::wstring& name, const std::wstring& text)
{
    m_variables.insert_or_assign(name, text);
    VariableChanged.emit(*this, name);
}

void BaseProfil::SetVariableNode(const Engine::XML::Node& node)
{
    // Copied before the old children go, since the node may lie inside one of them; the slots
    // get the copy, which a slot storing another node cannot take away from the later ones.
    const Engine::XML::Node copy = node;
    const std::wstring name = copy.GetName();
    // Other names keep their places: with children A and B, storing a new A leaves B, A.
    m_variableNode.RemoveChildren(name, true);
    m_variableNode.AddChild(copy);
    NodeStored.emit(*this, name, copy);
}

void BaseProfil::Activate()
{
    // Set before the hook, so OnActivated already finds IsActive true; OnNameChanged also depends
    // on it to show later renames.
    m_active = true;
    ShowName();
    OnActivated();
}

void BaseProfil::Deactivate()
{
    m_active = false;
    OnDeactivated();
}

int BaseProfil::OnNameChanged(Engine::Object& object, const std::wstring&, std::wstring&)
{
    // The signal hands over the Object base, so the addresses are compared at that base.
    if (&object == static_cast<Engine::Object*>(this) && m_active)
        ShowName();
    return 0;
}

void BaseProfil::ShowName() const
{
    Engine::TextManager* texts = Engine::MyEngine::Instance().GetTextManager();
    const std::wstring name = GetName();
    texts->GetVariable(L"$(PLAYER_NAME)")->SetText(name);
    texts->GetVariable(L"$(PROFILE_NAME)")->SetText(name);
}

} // namespace Misc
