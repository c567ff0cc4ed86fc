#pragma once

#include <string>

namespace Engine {

// What read conditions and value scripts ask of the engine's environment store and its text
// macros.
class IEnvironmentLookup {
public:
    virtual ~IEnvironmentLookup() = default;

    // A variable's value, else the value of the text macro named by the whole key. False when
    // neither exists; the text is then left alone.
    virtual bool GetText(const std::wstring& key, std::wstring& text) const = 0;
    // A variable read as a flag: false for the empty text and "0", true otherwise. False when no
    // variable has that name; the flag is then left alone.
    virtual bool GetBool(const std::wstring& key, bool& flag) const = 0;
    // Adds the variable or overwrites its value.
    virtual void SetVariable(const std::wstring& key, const std::wstring& value) = 0;
    // The value of the text macro named by the whole text (case-sensitive), else the text as it
    // is. Variables play no part.
    virtual std::wstring ExpandTextMacros(const std::wstring& text) const = 0;
};

// The lookup that read conditions and value scripts use. Null, as at start, means nothing answers, so conditions
// fall back to their defaults. The lookup is not owned: whoever installs one removes it before
// it is destroyed.
void SetEnvironmentLookup(IEnvironmentLookup* lookup);
IEnvironmentLookup* GetEnvironmentLookup();

} // namespace Engine
