#pragma once
// Text macros: names such as "$(PRODUCT_NAME)" or "$(SCREEN_SIZE)" that stand for a live value
// of the running engine. A macro is recognised only when a whole text is exactly its name
// (case-sensitive); nothing is replaced inside a longer text. Values are computed on every
// call, numbers in the default form of a wide stream (reals with six significant digits).
//
// A macro that needs the application parameters goes through the engine's getter and passes on
// its Engine::error when they are missing.

#include <string>

namespace Engine {

// True, with text set to the macro's value, when name is a macro name; otherwise false and text
// is left alone.
bool ExpandTextMacrosInto(std::wstring& text, const std::wstring& name);

// The macro's value when text is a macro name, else text unchanged.
std::wstring ExpandTextMacros(const std::wstring& text);

} // namespace Engine
