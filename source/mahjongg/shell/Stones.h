#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/ReadableTypeName.h"
#include "misc/BaseSelectValue.h"

namespace Engine {
class Animation2D;
}

namespace Mahjongg {

class MahjonggPropertys;

// A tile set the player can pick: the name of a tile set of the game options and the copy of
// the animation shown in the chooser. Items of the StonesManager.
class Stones : public Misc::BaseSelectValue {
public:
    explicit Stones(std::shared_ptr<MahjonggPropertys> options);
    ~Stones() override;

    // "SET" as the tile set's name; "THUMB": a copy of that animation as the thumbnail.
    void LoadData(const Engine::XML::Node& node) override;
    // Makes the tile set the options' actual one (a name the options do not hold changes nothing).
    void OnSelected() override;
    void OnDeselected() override;

    const std::wstring& GetSetName() const { return m_setName; }
    const std::shared_ptr<Engine::Animation2D>& GetThumbnail() const { return m_thumbnail; }

private:
    std::wstring m_setName;
    std::shared_ptr<Engine::Animation2D> m_thumbnail;
    std::shared_ptr<MahjonggPropertys> m_options;
};

} // namespace Mahjongg

namespace Engine {
template <>
struct ReadableTypeName<Mahjongg::Stones> {
    static std::wstring Get() { return L"class Mahjongg::Stones"; }
};
} // namespace Engine
