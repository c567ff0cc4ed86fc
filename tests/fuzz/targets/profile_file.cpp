// The profile file: the bytes read as "profile.prf" through the manager's own reader (profiles,
// their variables and data nodes, the global variables, the compressed switch, the active
// profile, which shows its name in the texts), then every profile saved as the file writer
// writes it and read into a second manager, which must hold the same profiles in the same order,
// with the same variables and the same active profile.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/resources/StorableText.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "misc/ProfilManager.h"

namespace {

using Manager = Misc::ProfilManager<Misc::BaseProfil>;

// What an option value does before every save: its current value into the active profile.
class BoundValue : public SigSlot::has_slots {
public:
    explicit BoundValue(Manager& manager)
        : m_manager(manager)
    {
        manager.BeforeSave.connect(this, &BoundValue::OnBeforeSave);
        manager.ActiveProfilChanged.connect(this, &BoundValue::OnActiveProfilChanged);
    }
    ~BoundValue() override { disconnect_all(); }

    int OnBeforeSave()
    {
        if (const auto active = m_manager.GetActiveProfil())
            active->SetVariable(L"SOUND_VOLUME", m_value);
        return 0;
    }
    int OnActiveProfilChanged(std::shared_ptr<Misc::BaseProfil> active, std::shared_ptr<Misc::BaseProfil>)
    {
        if (active) {
            const std::wstring text = active->GetVariable(L"SOUND_VOLUME");
            m_value = text.empty() ? L"100" : text;
        }
        return 0;
    }

private:
    Manager& m_manager;
    std::wstring m_value = L"100";
};

std::wstring NameOf(const std::shared_ptr<Misc::BaseProfil>& profil)
{
    return profil ? profil->GetName() : std::wstring();
}

// The variables as the writer stores them; none when two names become one.
std::optional<std::map<std::wstring, std::wstring>> StoredVariables(const std::map<std::wstring, std::wstring>& variables)
{
    using Engine::XML::MakeStorableText;
    using Engine::XML::StoredAs;
    std::map<std::wstring, std::wstring> stored;
    for (const auto& [name, value] : variables) {
        if (!stored.emplace(MakeStorableText(name, StoredAs::AttributeValue), MakeStorableText(value, StoredAs::AttributeValue))
                 .second)
            return std::nullopt;
    }
    return stored;
}

void Run(Fuzz::Bytes input)
{
    Fuzz::RegisteredFiles files;
    files->Put(L"profile.prf", std::vector<std::uint8_t>(input.begin(), input.end()));

    Manager first(5, L"");
    BoundValue firstValue(first);
    first.LoadFromDisc(L"profile.prf");
    Engine::XML::Node saved(L"PROFILMANAGER");
    first.SaveNode(saved);

    Engine::XML::Node read;
    Fuzz::Check(Engine::XML::NodeFile::FromBytes(read, Engine::XML::NodeFile::ToBytes(saved, false)),
                "a saved profile file reads");
    Manager second(5, L"");
    BoundValue secondValue(second);
    second.LoadNode(read);

    const auto before = first.GetProfilesSorted();
    const auto after = second.GetProfilesSorted();
    Fuzz::Check(before.size() == after.size(), "every profile reads back");
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        Fuzz::Check(before[i]->GetName() == after[i]->GetName(), "a profile reads back under its name, in order");
        // The reader is lenient and can take a '"' into a variable's name or value, which the format
        // cannot hold: the writer stores such text cleaned, and that is what must read back.
        if (const auto expected = StoredVariables(before[i]->GetVariables()))
            Fuzz::Check(*expected == after[i]->GetVariables(), "a profile's variables read back");
    }
    Fuzz::Check(NameOf(first.GetActiveProfil()) == NameOf(second.GetActiveProfil()), "the active profile reads back");
    Fuzz::Check(Manager::IsSaveCompressed() == false || read.FindAttribute(L"SAVE_COMPRESSED") == nullptr,
                "the compressed switch is never written");

    // The switch is process-wide: the next input starts with it off.
    Engine::XML::Node off(L"PROFILMANAGER");
    off.AddAttribute(Engine::XML::Attribute(L"SAVE_COMPRESSED", std::wstring(L"0")));
    first.LoadConfig(off);
}

const Fuzz::Registration kTarget{"profile_file", Run};

} // namespace
