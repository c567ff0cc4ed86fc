// The configuration file: the settings a player changes in the running game, kept from one run
// to the next.

#include "engine/engine/resources/MyEngine.h"

#include <exception>
#include <functional>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/ConfigSection.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/engine/text/LanguageManager.h"

namespace Engine {
namespace {

// The sections in the order the file holds them.
struct ConfigPart {
    const wchar_t* name;
    ConfigSection::Enumeration flag;
    std::function<void(MyEngine&, const XML::Node&)> load;
    std::function<void(const MyEngine&, XML::Node&)> save;
};

const ConfigPart kConfigParts[] = {
    {L"DISPLAY", ConfigSection::DISPLAY,
     [](MyEngine& engine, const XML::Node& node) { engine.GetDisplay()->GetBaseParams().Load(node); },
     [](const MyEngine& engine, XML::Node& node) { engine.GetDisplay()->GetBaseParams().Save(node); }},
    {L"INPUT", ConfigSection::INPUT,
     [](MyEngine& engine, const XML::Node& node) { engine.GetInputManager()->Load(node); },
     [](const MyEngine& engine, XML::Node& node) { engine.GetInputManager()->Save(node); }},
    {L"SOUND", ConfigSection::SOUND,
     [](MyEngine& engine, const XML::Node& node) { engine.GetSoundManager()->Load(node); },
     [](const MyEngine& engine, XML::Node& node) { engine.GetSoundManager()->Save(node); }},
    {L"LANGUAGE", ConfigSection::LANGUAGE,
     [](MyEngine& engine, const XML::Node& node) { engine.GetLanguageManager()->LoadConfig(node); },
     [](const MyEngine& engine, XML::Node& node) { engine.GetLanguageManager()->SaveConfig(node); }},
};

} // namespace

bool MyEngine::LoadConfig()
{
    if (m_initParams.configFile.empty())
        return false;
    m_configFile = PlayerFile(m_initParams.configFile);
    m_displayDefaults.reset();
    XML::Node config;
    const bool whole = m_configFile.Load(config);
    int sections = m_initParams.configSections;
    // Display settings cut short could keep the display from starting at all: the defaults
    // stand in for them. The rest is taken as far as it could be read.
    if (!whole)
        sections &= ~ConfigSection::DISPLAY;
    else if ((sections & ConfigSection::DISPLAY) != 0 && config.GetChild(L"DISPLAY") != nullptr) {
        m_displayDefaults = std::make_unique<XML::Node>(L"DISPLAY");
        GetDisplay()->GetBaseParams().Save(*m_displayDefaults);
    }
    const XML::Node::ValuesFrom valuesFrom(m_initParams.configFile);
    LoadConfigSections(config, sections);
    return whole;
}

void MyEngine::LoadConfigSections(const XML::Node& config, int sections)
{
    for (const ConfigPart& part : kConfigParts) {
        if ((sections & part.flag) == 0)
            continue;
        // GetChild passes over children whose read condition fails.
        if (const XML::Node* node = config.GetChild(part.name))
            part.load(*this, *node);
    }
}

bool MyEngine::SaveConfig()
{
    // A save folder that cannot be written (the file system throws) is a failed save, never an
    // end of the program: the console command and the game's options call this while it runs.
    try {
        return WriteConfig();
    } catch (const error&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool MyEngine::WriteConfig()
{
    if (m_initParams.configFile.empty() || (m_configFile.GetName() == m_initParams.configFile && !m_configFile.MayWrite()))
        return false;
    XML::Node config(L"CONFIG");
    for (const ConfigPart& part : kConfigParts) {
        // Every owner writes its section; the flags only choose what goes into the file.
        XML::Node node(part.name);
        part.save(*this, node);
        if ((m_initParams.configSections & part.flag) != 0)
            config.AddChild(std::move(node));
    }
    if (config.IsEmpty(true))
        return true;
    return XML::NodeFile::Save(config, m_initParams.configFile, 0, true, GetApplicationParams()->GetSaveFolderFileSystem());
}

} // namespace Engine
