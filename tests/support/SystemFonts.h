#pragma once
// The system's DejaVu faces (fonts-dejavu-core) as font resources of the engine's font manager,
// under the family names the content's font files use.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/IFontResourceHandle.h"

namespace TestSupport {

inline const std::filesystem::path kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// The face file of the DejaVu folder (empty when it is missing: the font then draws nothing)
// added as the font resource `name`.
inline void AddDejaVuFace(Engine::FontManager& manager, const std::wstring& name, const char* file)
{
    std::ifstream in(kDejaVuFolder / file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    manager.AddFontResource(
        std::make_shared<Engine::IFontResourceHandle>(name, std::make_shared<Engine::FileBuffer>(std::move(bytes))));
}

} // namespace TestSupport
