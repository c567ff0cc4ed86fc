#pragma once
// The effect preprocessor: #define, #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, #include
// and #error over the whole effect text, with object-like macros substituted everywhere.
// Function-like macros are handed on to GLSL. Every output line remembers where it came from.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {
class GfxEffectInclude;
struct GfxMacro;
}

namespace Platform::GfxInternal {

struct SourceLine {
    std::string text;
    std::uint32_t file = 0;
    std::uint32_t line = 0;
};

struct PreprocessedSource {
    std::vector<SourceLine> lines;
    // File names by index; 0 is the main text.
    std::vector<std::string> files;
    // "file(line): error: ..." lines; empty on success.
    std::vector<std::string> errors;
};

PreprocessedSource Preprocess(const std::string& text, const std::string& name, const GfxMacro* macros,
                              GfxEffectInclude* include);

} // namespace Platform::GfxInternal
