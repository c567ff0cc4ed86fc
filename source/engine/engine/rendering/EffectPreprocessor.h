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

// The token-level rewriter behind Engine::Effect::Preprocess: the macros enter the define table
// in order (a later one of a name wins); includes are opened through
// Engine::EffectManager::LoadEffectFile. Directive words are recognised in any letter case,
// comments are not.
std::wstring PreprocessEffectSource(const std::wstring& source, const EffectMacroList& macros);

} // namespace Engine
