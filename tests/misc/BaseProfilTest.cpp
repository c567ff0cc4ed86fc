/*
 * Checks how a player profile stores named values and data nodes, signals changes, survives saving
 * and loading, and publishes its name. ProfilEvents listens to a profile and turns its signals
 * into text, so a test can compare what was announced with what is stored. The tests of activation
 * look at the text manager of the shared engine instance, where the active profile's name appears.
 * Input nodes are written as markup and parsed, which sends them through the same form as a saved
 * profile.
 */
#include "misc/BaseProfil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "support/MakeNode.h"

namespace {

using Engine::XML::Node;

// Every signal of a profile, in order.
class ProfilEvents : public SigSlot::has_slots {
public:
    // Hears just what happens after it is built, so its place before or after Load decides whether
    // loading is part of the events.
    explicit ProfilEvents(Misc::BaseProfil& profil)
    {
        profil.VariableChanged.connect(this, &ProfilEvents::OnVariable);
        profil.NodeStored.connect(this, &ProfilEvents::OnNode);
    }
    ~ProfilEvents() override { disconnect_all(); }

    int OnVariable(Misc::BaseProfil& profil, const std::wstring& name)
    {
        // The value is read back from the profile, not taken from the signal, so the text also
        // shows that the value was stored before the signal went out.
        events.push_back(L"variable " + name + L"=" + profil.GetVariable(name));
        return 0;
    }
    int OnNode(Misc::BaseProfil&, const std::wstring& name, const Node& node)
    {
        // The attribute count tells apart nodes of one name, such as an empty CATEGORIES (0) and
        // one with LOCKED (1).
        events.push_back(L"node " + name + L" " + std::to_wstring(node.GetAttributes().size()));
        return 0;
    }

    std::vector<std::wstring> events;
};

using TestSupport::ParseNode;

std::wstring ShownName(const wchar_t* variable)
{
    return Engine::MyEngine::Instance().GetTextManager()->GetVariable(variable)->GetCurrentText();
}

TEST(BaseProfil, VariablesAnnounceEverySet)
{
    Misc::BaseProfil profil(L"Anna");
    ProfilEvents events(profil);
    // Asking for an unset variable gives an empty text and adds no entry, as the next line checks.
    EXPECT_EQ(profil.GetVariable(L"SOUND_VOLUME"), L"");
    EXPECT_TRUE(profil.GetVariables().empty());
    profil.SetVariable(L"SOUND_VOLUME", L"80");
    // Setting the same value again is announced again: there is no comparison with the old one.
    profil.SetVariable(L"SOUND_VOLUME", L"80");
    EXPECT_EQ(events.events, (std::vector<std::wstring>{L"variable SOUND_VOLUME=80", L"variable SOUND_VOLUME=80"}));
}

TEST(BaseProfil, StoredNodeReplacesEveryNodeOfItsName)
{
    Misc::BaseProfil profil;
    // A data node read from a file may hold a name twice.
    profil.Load(ParseNode(LR"(<PROFIL><NAME>"|Anna|"</NAME><VARIABLES><CATEGORIES A="1"/><CATEGORIES A="2"/>)"
                          LR"(<STATS/></VARIABLES></PROFIL>)"));
    // Connected after Load, so the count at the end covers the five calls of SetVariableNode and
    // nothing from loading.
    ProfilEvents events(profil);
    Node first(L"CATEGORIES");
    profil.SetVariableNode(first);
    // Three children were loaded. Both old CATEGORIES go and the new one is added at the end,
    // leaving STATS and CATEGORIES.
    EXPECT_EQ(profil.GetVariableNode().GetChildNodes().size(), 2u);
    profil.SetVariableNode(Node(L"TUTORIALS"));
    profil.SetVariableNode(first);
    Node latest(L"CATEGORIES");
    latest.AddAttribute(Engine::XML::Attribute(L"LOCKED", std::wstring(L"0")));
    profil.SetVariableNode(latest);
    // The stored node itself, which goes with the old children of its name.
    profil.SetVariableNode(profil.GetVariableNode().GetChildNodes().back());

    std::vector<std::wstring> names;
    for (const Node& child : profil.GetVariableNode().GetChildNodes())
        names.push_back(child.GetName());
    // A replaced node loses its old place and moves to the end, which is why TUTORIALS now stands
    // before CATEGORIES.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"STATS", L"TUTORIALS", L"CATEGORIES"}));
    // The argument of the last call referred to a child that the call itself removes. The
    // attribute is still there, so the content was kept before the old child was erased.
    EXPECT_EQ(profil.GetVariableNode().GetChildNodes().back().GetAttributes().size(), 1u);
    EXPECT_EQ(events.events.back(), L"node CATEGORIES 1");
    EXPECT_EQ(events.events.size(), 5u);
}

TEST(BaseProfil, LoadsWhatItFindsAndSkipsTheRest)
{
    struct {
        const char* what;
        std::wstring node;
        std::wstring name; // empty: the provisional name stays
        std::vector<std::wstring> events;
        // Counts distinct names, not events: the first case announces A twice and ends with one
        // variable. An empty VALUE still counts as a value, whereas a missing one makes the entry
        // be skipped.
        std::size_t variables;
    } cases[] = {
        {"a later value of a name wins",
         LR"(<PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="A" VALUE="1"/><VALUE NAME="A" VALUE="2"/></PROFIL>)",
         L"Anna", {L"variable A=1", L"variable A=2"}, 1},
        {"a value without its text is skipped",
         LR"(<PROFIL><NAME>"|Bert|"</NAME><VALUE NAME="A"/><VALUE VALUE="1"/></PROFIL>)", L"Bert", {}, 0},
        {"no name child", LR"(<PROFIL><VALUE NAME="B" VALUE=""/></PROFIL>)", L"", {L"variable B="}, 1},
        {"a name child without text", LR"(<PROFIL><NAME/></PROFIL>)", L"", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Misc::BaseProfil profil;
        const std::wstring provisional = profil.GetName();
        // Until a name is known, the profile's ID written as text serves as its name.
        EXPECT_EQ(provisional, std::to_wstring(profil.GetID()));
        // Connected before Load, as loading is expected to announce each value it takes over.
        ProfilEvents events(profil);
        profil.Load(ParseNode(c.node));
        EXPECT_EQ(profil.GetName(), c.name.empty() ? provisional : c.name);
        EXPECT_EQ(events.events, c.events);
        EXPECT_EQ(profil.GetVariables().size(), c.variables);
    }
}

TEST(BaseProfil, SavesNameValuesAndDataNode)
{
    Misc::BaseProfil empty(L"Anna");
    Node saved(L"PROFIL");
    empty.Save(saved);
    // The header line is cut off by its length, so the comparison covers the profile alone. An
    // empty data node is written too.
    EXPECT_EQ(Engine::XML::NodeFile::ToText(saved).substr(Engine::XML::NodeFile::kHeaderLine.size()),
              L"<PROFIL>\n\t<NAME> \"|Anna|\" </NAME>\n\t<VARIABLES> </VARIABLES>\n</PROFIL>");

    Misc::BaseProfil profil(L"Bert");
    profil.SetVariable(L"SOUND_VOLUME", L"80");
    profil.SetVariable(L"MUSIC_VOLUME", L"50");
    Node tutorials(L"TUTORIALS");
    tutorials.AddAttribute(Engine::XML::Attribute(L"SHOWN", std::wstring(L"1")));
    profil.SetVariableNode(tutorials);
    Node node(L"PROFIL");
    profil.Save(node);
    std::vector<std::wstring> children;
    for (const Node& child : node.GetChildNodes())
        children.push_back(child.GetName());
    EXPECT_EQ(children, (std::vector<std::wstring>{L"NAME", L"VALUE", L"VALUE", L"VARIABLES"}));
    // Index 0 is NAME, so index 1 is the first VALUE. It is MUSIC_VOLUME although SOUND_VOLUME was
    // set earlier: values are saved in order of their names, not of setting.
    EXPECT_EQ(node.GetChildNodes()[1].GetAttributes()[0].GetName(), L"NAME");
    EXPECT_EQ(node.GetChildNodes()[1].GetAttributes()[0].GetText(), L"MUSIC_VOLUME");
    EXPECT_EQ(node.GetChildNodes()[1].GetAttributes()[1].GetName(), L"VALUE");

    Misc::BaseProfil loaded;
    // Goes through text and the parser instead of passing the node on directly, so quoting and
    // nesting are tested as well.
    loaded.Load(ParseNode(Engine::XML::NodeFile::ToText(node)));
    EXPECT_EQ(loaded.GetName(), L"Bert");
    EXPECT_EQ(loaded.GetVariables(), profil.GetVariables());
    ASSERT_NE(loaded.GetVariableNode().GetChild(L"TUTORIALS"), nullptr);
    EXPECT_EQ(loaded.GetVariableNode().GetName(), L"VARIABLES");
}

TEST(BaseProfil, ActiveProfilShowsItsName)
{
    Misc::BaseProfil active(L"Anna");
    Misc::BaseProfil inactive(L"Bert");
    // Activation alone publishes the name, under both text variables.
    active.Activate();
    EXPECT_TRUE(active.IsActive());
    EXPECT_EQ(ShownName(L"$(PLAYER_NAME)"), L"Anna");
    EXPECT_EQ(ShownName(L"$(PROFILE_NAME)"), L"Anna");

    active.SetName(L"Anne");
    EXPECT_EQ(ShownName(L"$(PLAYER_NAME)"), L"Anne");
    EXPECT_EQ(ShownName(L"$(PROFILE_NAME)"), L"Anne");
    // Renaming a profile that isn't active must not overwrite the name on display.
    inactive.SetName(L"Berta");
    EXPECT_EQ(ShownName(L"$(PLAYER_NAME)"), L"Anne");

    // Deactivation leaves the texts as they are; a rename then changes nothing.
    active.Deactivate();
    EXPECT_FALSE(active.IsActive());
    // The rename does change the profile's own name, but after Deactivate it no longer reaches the
    // shared texts, which keep "Anne".
    active.SetName(L"Anja");
    EXPECT_EQ(ShownName(L"$(PROFILE_NAME)"), L"Anne");
}

} // namespace
