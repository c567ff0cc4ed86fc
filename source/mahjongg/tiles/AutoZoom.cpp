/*
 * Turns one player switch into two camera settings of the shared game options, the centring flag
 * and the total maximum scale.
 */
#include "mahjongg/tiles/AutoZoom.h"

#include <utility>

#include "mahjongg/tiles/MahjonggPropertys.h"

namespace Mahjongg {
namespace {

constexpr float kZoomingMaxScale = 1.0f;
constexpr float kFixedMaxScale = 0.4f;

} // namespace

template <class Profil>
AutoZoom<Profil>::AutoZoom(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
                           const std::wstring& checkBoxName)
    : GameOptionSwitch<Profil>(std::move(options), variableName, checkBoxName, false)
{
}

template <class Profil>
void AutoZoom<Profil>::Apply()
{
    MahjonggPropertys::Settings& settings = this->Options().GetSettings();
    settings.autoCenter = this->GetValue();
    // Only the scale in use is written; maxScaleGesDefault keeps its loaded value, whereas loading
    // "MAX_SCALE_GES" sets both.
    settings.maxScaleGes = this->GetValue() ? kZoomingMaxScale : kFixedMaxScale;
}

template class AutoZoom<Misc::BaseProfil>;

} // namespace Mahjongg
