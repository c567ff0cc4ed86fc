// The configuration file: a node file whose "DISPLAY", "INPUT", "SOUND" and "LANGUAGE" sections
// go to their owners, every section selected.
#include "engine/engine/resources/ConfigSection.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/foundation/Node.h"
#include "fuzz/FuzzTarget.h"

namespace {

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node config;
    if (!Engine::XML::NodeFile::FromBytes(config, input))
        return;
    Engine::MyEngine::Instance().LoadConfigSections(config, Engine::ConfigSection::ALL);
    Engine::MyEngine::ResetForTests();
    Fuzz::QuietConsole();
}

const Fuzz::Registration kTarget{"config_file", Run};

} // namespace
