#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/rendering/EffectMacro.h"

namespace Engine {

class Effect;
class File;
class IRenderer;

// Loads effect lists and hands out effects by name. The registry of effects belongs to the
// back-end's manager; this class keeps the macros every effect gets before its own, and finds
// effect files by their names or under the effect root folder.
class EffectManager : public Object {
public:
    explicit EffectManager(IRenderer* renderer = nullptr);
    ~EffectManager() override;

    // Appends the first "DEFAULT_MACROS" child's macros and loads every "EFFECT" child whose
    // name is not registered yet.
    bool Load(const XML::Node& node) override;
    // The list file by its name, else under the effect root folder.
    virtual void Load(const std::wstring& fileName);

    // Empty when no effect has that name.
    virtual std::weak_ptr<Effect> GetEffect(const std::wstring& name) = 0;
    // False for an empty reference and for a name that is taken.
    virtual bool AddEffect(const std::shared_ptr<Effect>& effect) = 0;
    // An effect bound to the renderer and this manager, not registered.
    virtual std::shared_ptr<Effect> NewEffect() = 0;

    const EffectMacroList& GetDefaultMacros() const { return m_defaultMacros; }
    IRenderer* GetRenderer() const { return m_renderer; }

    // Opens the effect file by its name, else under the effect root folder; logs when neither
    // is found.
    static bool LoadEffectFile(File& file, const std::wstring& name);
    // The file a "FILE" node describes, tried under the effect root folder when its name alone
    // is not found; whether the file holds data.
    static bool LoadEffectFileFromNode(File& file, const XML::Node& node);

    // Empty until the engine's start-up sets it; used unchanged, trailing backslash and all.
    // The render loop's view: effects load there, and on the main thread while no loop worker
    // runs.
    static const std::wstring& EffectRootFolder();
    // Any thread; the render loop takes the folder at the start of its next step.
    static void SetEffectRootFolder(std::wstring folder);

protected:
    EffectMacroList& DefaultMacros() { return m_defaultMacros; }

private:
    IRenderer* m_renderer;
    EffectMacroList m_defaultMacros;
};

} // namespace Engine
