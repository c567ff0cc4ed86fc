#pragma once
// A level kind whose every slot the level base leaves open does nothing: enough to read boards
// and run the base's rules over their tiles. Tests, benchmarks and fuzz targets share it.

#include <memory>
#include <vector>

#include "mahjongg/level/BaseLevel.h"

namespace LevelTest {

class InertLevel : public Mahjongg::BaseLevel {
public:
    using BaseLevel::BaseLevel;

    void SkipAnimations(bool&) override {}
    void UpdateDebugText() override {}
    bool OnClick(const cml::vector2f&) override { return false; }
    void OnHover(const cml::vector2f&) override {}
    void Mix(float&, bool&) override {}
    bool Tipp() override { return false; }
    bool Undo() override { return false; }
    bool Redo() override { return false; }
    void GiveUp() override {}
    void Finish(bool&) override {}
    std::shared_ptr<Mahjongg::CameraGUISlot> GetCamera() override { return nullptr; }
    std::shared_ptr<Mahjongg::CameraGUISlot> GetCamera() const override { return nullptr; }
    std::vector<std::shared_ptr<Mahjongg::CameraGUISlot>> GetCameras() override { return {}; }
    void UpdateTime(double&) override {}
    void Shuffle(float&, bool&) override {}
    void TakeSnapshot(bool, bool) override {}

protected:
    bool StepSnapshots(std::int32_t) override { return false; }
};

} // namespace LevelTest
