#include "engine/engine/foundation/LinearInterpolation.h"

#include "engine/engine/foundation/Cml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Interpolation = Engine::LinearInterpolation<float, float>;

// Writes the signals as "end", "start" and "changed".
class SignalLog : public SigSlot::has_slots {
public:
    void Listen(Interpolation& interpolation)
    {
        interpolation.SignalReachedEnd.connect(this, &SignalLog::onEnd);
        interpolation.SignalReachedStart.connect(this, &SignalLog::onStart);
        interpolation.SignalChanged.connect(this, &SignalLog::onChanged);
    }

    std::vector<std::string> lines;

private:
    int onEnd(Interpolation&)
    {
        lines.push_back("end");
        return 0;
    }
    int onStart(Interpolation&)
    {
        lines.push_back("start");
        return 0;
    }
    int onChanged(Interpolation&)
    {
        lines.push_back("changed");
        return 0;
    }
};

using Lines = std::vector<std::string>;

// From 10 to 20 at the given position.
Interpolation Make(float position, float speed = 1.0f, bool running = true)
{
    Interpolation interpolation;
    interpolation.Set(10.0f, 20.0f, 10.0f, position, false);
    interpolation.speed = speed;
    interpolation.running = running;
    return interpolation;
}

TEST(LinearInterpolation, StepsByTime)
{
    struct {
        const char* what;
        float position, speed, elapsed;
        bool running;
        std::uint32_t flags;
        float newPosition, value;
        Lines signals;
    } cases[] = {
        {"not running", 0.5f, 1.0f, 0.3f, false, 0, 0.5f, 10.0f, {}},
        {"forward to the end", 0.5f, 2.0f, 0.3f, true, 5, 1.0f, 20.0f, {"end", "changed"}},
        {"backward to the start", 0.2f, -1.0f, 0.5f, true, 3, 0.0f, 10.0f, {"start", "changed"}},
        {"within", 0.2f, 1.0f, 0.3f, true, 1, 0.5f, 15.0f, {"changed"}},
        {"at the end already", 1.0f, 1.0f, 0.1f, true, 0, 1.0f, 10.0f, {}},
        {"no time", 0.5f, 1.0f, 0.0f, true, 0, 0.5f, 10.0f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Interpolation interpolation = Make(c.position, c.speed, c.running);
        SignalLog log;
        log.Listen(interpolation);
        EXPECT_EQ(interpolation.Update(c.elapsed), c.flags);
        EXPECT_FLOAT_EQ(interpolation.position, c.newPosition);
        EXPECT_FLOAT_EQ(interpolation.GetValue(), c.value);
        EXPECT_EQ(log.lines, c.signals);
    }
}

TEST(LinearInterpolation, SetPositionBendsByTheExponentAndLimits)
{
    Interpolation interpolation = Make(0.0f);
    interpolation.exponent = 2.0f;
    SignalLog log;
    log.Listen(interpolation);

    interpolation.SetPosition(0.5f);
    EXPECT_FLOAT_EQ(interpolation.GetValue(), 12.5f);
    EXPECT_EQ(log.lines, Lines{"changed"});

    // The same position again recomputes the value from a changed end, silently.
    interpolation.SetEnd(30.0f);
    interpolation.SetPosition(0.5f);
    EXPECT_FLOAT_EQ(interpolation.GetValue(), 15.0f);
    EXPECT_EQ(log.lines, Lines{"changed"});

    interpolation.SetPosition(1.5f);
    EXPECT_EQ(interpolation.position, 1.0f);
    EXPECT_FLOAT_EQ(interpolation.GetValue(), 30.0f);
    EXPECT_EQ(log.lines, (Lines{"changed", "end", "changed"}));
}

TEST(LinearInterpolation, SetStoresAsGivenAndSignalsByThePositionAlone)
{
    Interpolation interpolation;
    SignalLog log;
    log.Listen(interpolation);
    interpolation.Set(1.0f, 2.0f, 7.0f, 0.0f, false);
    EXPECT_TRUE(log.lines.empty());
    interpolation.Set(1.0f, 2.0f, 7.0f, 0.0f, true);
    EXPECT_EQ(log.lines, (Lines{"start", "changed"}));
    EXPECT_EQ(interpolation.GetValue(), 7.0f);
    log.lines.clear();
    interpolation.Set(1.0f, 2.0f, 2.0f, 3.0f, true);
    EXPECT_EQ(interpolation.position, 3.0f);
    EXPECT_EQ(log.lines, (Lines{"end", "changed"}));
}

TEST(LinearInterpolation, RestartFromCurrentAndCopies)
{
    Interpolation interpolation = Make(0.0f);
    interpolation.SetPosition(0.5f);
    interpolation.RestartFromCurrent();
    interpolation.SetTarget(25.0f);
    EXPECT_EQ(interpolation.start, 15.0f);
    EXPECT_EQ(interpolation.position, 0.0f);

    // A copy notifies the same receivers.
    SignalLog log;
    log.Listen(interpolation);
    Interpolation copy = interpolation;
    copy.Advance(1.0f);
    EXPECT_EQ(copy.GetValue(), 25.0f);
    EXPECT_EQ(log.lines, (Lines{"end", "changed"}));
}

// Counts the signals of any interpolator.
template <class T>
struct Counts : SigSlot::has_slots {
    using Interpolator = Engine::LinearInterpolation<T, float>;
    explicit Counts(Interpolator& interpolator)
    {
        interpolator.SignalReachedEnd.connect(this, &Counts::onEnd);
        interpolator.SignalChanged.connect(this, &Counts::onChanged);
    }
    int onEnd(Interpolator&)
    {
        ++ends;
        return 0;
    }
    int onChanged(Interpolator&)
    {
        ++changes;
        return 0;
    }
    int ends = 0;
    int changes = 0;
};

// Offsets and scales: every component on its own, bent by the exponent.
TEST(LinearInterpolation, TwoComponentVectorsBlendPerComponent)
{
    Engine::LinearInterpolation<cml::vector2f, float> offset;
    offset.Set(cml::vector2f(-10.0f, 4.0f), cml::vector2f(30.0f, -4.0f), cml::vector2f(-10.0f, 4.0f), 0.0f, false);
    offset.exponent = 2.0f;
    offset.running = true;
    offset.speed = 0.5f;
    Counts<cml::vector2f> counts(offset);
    EXPECT_EQ(offset.Update(1.0f), 1u); // position 0.5, weight 0.25
    EXPECT_FLOAT_EQ(offset.GetValue()[0], 0.0f);
    EXPECT_FLOAT_EQ(offset.GetValue()[1], 2.0f);
    EXPECT_EQ(offset.Update(3.0f), 5u) << "the end arrives";
    EXPECT_EQ(offset.GetValue(), cml::vector2f(30.0f, -4.0f));
    EXPECT_EQ(offset.Update(1.0f), 0u) << "and is reported once";
    EXPECT_EQ(counts.ends, 1);
    EXPECT_EQ(counts.changes, 2);
}

// Colours: the four channels blend alike; a copy blends on its own but notifies the same
// receivers.
TEST(LinearInterpolation, FourComponentVectorsBlendPerComponent)
{
    using Colour = cml::vector4f;
    Engine::LinearInterpolation<Colour, float> colour;
    colour.Set(Colour(1.0f, 0.0f, 0.5f, 1.0f), Colour(0.0f, 1.0f, 0.5f, 0.0f), Colour(1.0f, 0.0f, 0.5f, 1.0f), 0.0f,
               false);
    Counts<Colour> counts(colour);
    colour.SetPosition(0.25f);
    EXPECT_FLOAT_EQ(colour.GetValue()[0], 0.75f);
    EXPECT_FLOAT_EQ(colour.GetValue()[1], 0.25f);
    EXPECT_FLOAT_EQ(colour.GetValue()[2], 0.5f);
    EXPECT_FLOAT_EQ(colour.GetValue()[3], 0.75f);

    Engine::LinearInterpolation<Colour, float> copy = colour;
    copy.SetEnd(Colour(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(copy.GetValue(), colour.GetValue()) << "SetEnd leaves the value";
    EXPECT_EQ(copy.Advance(0.75f), 5u);
    EXPECT_EQ(copy.GetValue(), Colour(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(colour.GetValue()[3], 0.75f) << "the original stays";
    EXPECT_EQ(counts.ends, 1);
    EXPECT_EQ(counts.changes, 2);
}

} // namespace
