#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine::AnimatedMesh2D {

class AnimatedMesh;
class AnimationInstance;

// A set of effects that scripts the instances of one animated mesh: a start effect, pairs of
// condition and effect checked on every update of the mesh, and a stop pair that ends the set.
// Sets held by an animated-mesh manager are templates; windows start clones of them.
class AnimatedAnimations : public NamedObject, public SigSlot::has_slots {
public:
    // The set's own time and loop counter.
    struct EffectClock {
        float time = 0.0f;
        std::uint32_t loops = 0;
    };

    class Condition {
    public:
        void Load(const XML::Node& node);
        void Save(XML::Node& node) const;
        // The instance tests over the targets, then the clock tests, then the sub-conditions.
        bool Check(AnimatedMesh& mesh, const EffectClock& clock);
        void Reset();

        bool andInstance = true;
        std::set<std::wstring> instanceNames;
        bool andInstanceConditions = true;
        // ConditionEvent flags.
        std::int32_t events = 0;
        float instanceTime = 0.0f;
        std::uint32_t instanceLoops = 0;
        float time = 0.0f;
        std::uint32_t loops = 0;
        bool invert = false;
        bool andSubs = true;
        std::vector<std::shared_ptr<Condition>> subs;
        EffectClock previous;
    };

    class Effect {
    public:
        void Load(const XML::Node& node);
        void Save(XML::Node& node) const;
        // In a fixed order whatever the order of the action names: add, play, stop, rewind,
        // speed, play type, remove, clock time, clock loops, then the sub-effects.
        void Apply(AnimatedMesh& mesh, EffectClock& clock) const;

        std::wstring prefab;
        std::wstring rename;
        std::set<std::wstring> instanceNames;
        float speed = 1.0f;
        // PlayType flags.
        std::int32_t playMode = 0;
        // EffectAction flags.
        std::int32_t actions = 0;
        float time = 0.0f;
        std::uint32_t loops = 0;
        std::vector<std::shared_ptr<Effect>> subs;
    };

    class ConditionEffect {
    public:
        ConditionEffect() = default;
        // Deep: the copy's conditions start with a zero previous clock.
        ConditionEffect(const ConditionEffect& other);
        ConditionEffect& operator=(const ConditionEffect&) = delete;

        void Load(const XML::Node& node);
        void Save(XML::Node& node) const;
        // Applies the effect when the count allows and the condition holds.
        bool Evaluate(AnimatedMesh& mesh, EffectClock& clock);
        void Reset();

        std::shared_ptr<Condition> condition;
        std::shared_ptr<Effect> effect;
        std::uint32_t maxCount = 1;
        std::uint32_t count = 0;
    };

    AnimatedAnimations();
    explicit AnimatedAnimations(const std::wstring& name);
    // Loads the set from the node; named by its object id without a "NAME".
    explicit AnimatedAnimations(const XML::Node& node);
    // A deep copy that is idle and bound to no mesh.
    AnimatedAnimations(const AnimatedAnimations& other);
    AnimatedAnimations& operator=(const AnimatedAnimations&) = delete;
    ~AnimatedAnimations() override;

    bool Load(const XML::Node& node) override;
    void Save(XML::Node& node) const override;
    std::unique_ptr<Object> Clone() const override;
    std::shared_ptr<AnimatedAnimations> CloneAnimations() const;

    // Binds the mesh and runs the set from time 0; a running set or an empty mesh is ignored.
    void Start(const std::shared_ptr<AnimatedMesh>& mesh);
    int onMeshUpdate(AnimatedMesh& mesh, const float& dt);
    bool IsRunning() const { return m_running; }
    const EffectClock& GetClock() const { return m_clock; }
    const std::shared_ptr<AnimatedMesh>& GetMesh() const { return m_mesh; }

    std::vector<std::shared_ptr<ConditionEffect>> pairs;
    std::shared_ptr<ConditionEffect> stopPair;
    std::shared_ptr<Effect> startEffect;
    bool waitForFirstEffect = true;

    SigSlot::signal1<AnimatedAnimations&> StartedSignal;
    SigSlot::signal1<AnimatedAnimations&> StoppedSignal;

private:
    void EvaluatePairs();

    std::shared_ptr<AnimatedMesh> m_mesh;
    EffectClock m_clock;
    bool m_running = false;
    bool m_fired = false;
};

} // namespace Engine::AnimatedMesh2D
