#pragma once

#include <cstddef>
#include <string>

#include "engine/engine/rendering/EffectMacro.h"

namespace Engine {

// Includes nested deeper than this, a file that includes itself directly or through others,
// and includes past the count limit of one run stay in the text, each with one logged error
// naming the file: an effect's source is outside data and must not make the scan run forever.
inline constexpr std::size_t kMaxEffectIncludeDepth = 32;
inline constexpr std::size_t kMaxEffectIncludes = 1024;
// What one run may bring into the text (the source, included files and macro definitions, each
// token counting its characters and kEffectTokenCost for its record), and how many tokens the
// directives' searches for their ends may pass. Past either the scan stops with one logged error
// naming the file, macro or directive at hand, and the rest of the text stays as it is: a few
// lines that define a macro as many copies of another and include files many times over would
// otherwise take all memory.
inline constexpr std::size_t kMaxEffectTextSize = 4u * 1024 * 1024;
inline constexpr std::size_t kEffectTokenCost = 16;
inline constexpr std::size_t kMaxEffectScanSteps = 16u * 1024 * 1024;

// The token-level rewriter behind Engine::Effect::Preprocess: the macros enter the define table
// in order (a later one of a name wins); includes are opened through
// Engine::EffectManager::LoadEffectFile. Directive words are recognised in any letter case,
// comments are not.
std::wstring PreprocessEffectSource(const std::wstring& source, const EffectMacroList& macros);

} // namespace Engine
