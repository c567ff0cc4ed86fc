#pragma once

#include <array>

#include "engine/engine/gui/GUIWindowAnimator.h"

namespace Engine {

// Tints the window's colour, alpha included, by a factor colour that moves between the low pair
// C0, C1 ("COLOR_MIN") and the high pair C2, C3 ("COLOR_MAX"): pulsating, a mix within the high
// pair and then within the low pair, in turn; otherwise a mix of C0 and C3. "DIGITAL" jumps from
// a leg's start colour to its end colour half way. A program gives "R", "G", "B" and "A".
class GUIWindowColorLinear : public GUIWindowAnimator {
public:
    using Color = cml::vector4f;

    GUIWindowColorLinear();
    GUIWindowColorLinear(const GUIWindowColorLinear& other);

    std::unique_ptr<GUIWindowAnimator> Clone() const override;
    void Load(const XML::Node& node) override;

    Color NextColor();

    const LinearInterpolation<Color, float>& GetInterpolation() const { return m_leg.interpolation; }
    const std::array<Color, 4>& GetColors() const { return m_colors; }
    // The factor colour at weight 1.
    virtual Color GetFactor() const;

protected:
    void AnimateColor(cml::vector4f& color, float weight) override;
    int Advance(const float& step) override;

    GUIAnimatorLeg<Color> m_leg;
    std::array<Color, 4> m_colors{};
    bool m_pulsate = true;
    bool m_pulsatePhase = false;
    bool m_digital = false;

private:
    void StartLeg();
};

} // namespace Engine
