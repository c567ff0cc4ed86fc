// Chains of keyed values and their segment interpolation, blended by a receiver.
#include "engine/engine/foundation/LinearMultiInterpolationUser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Chain = Engine::LinearMultiInterpolationUser<float, float>;
using Segment = Engine::LinearInterpolationUser<float, float>;

// Blends floats for a chain or a lone segment and writes every signal as a line.
class ChainLog : public SigSlot::has_slots {
public:
    void Listen(Chain& chain)
    {
        chain.SignalBlend.connect(this, &ChainLog::onChainBlend);
        chain.SignalReachedEnd.connect(this, &ChainLog::onChain<'E'>);
        chain.SignalReachedStart.connect(this, &ChainLog::onChain<'S'>);
        chain.SignalChanged.connect(this, &ChainLog::onChain<'C'>);
        chain.SignalReachedEndBy.connect(this, &ChainLog::onBy<'E'>);
        chain.SignalReachedStartBy.connect(this, &ChainLog::onBy<'S'>);
    }
    void Listen(Segment& segment)
    {
        segment.SignalBlend.connect(this, &ChainLog::onSegmentBlend);
        segment.SignalReachedEnd.connect(this, &ChainLog::onSegment<'E'>);
        segment.SignalReachedStart.connect(this, &ChainLog::onSegment<'S'>);
        segment.SignalChanged.connect(this, &ChainLog::onSegment<'C'>);
    }

    std::vector<std::string> lines;

private:
    static const char* Name(char which) { return which == 'E' ? "end" : which == 'S' ? "start" : "changed"; }
    void Blend(const float& from, const float& to, const float& factor, float& out)
    {
        out = (1.0f - factor) * from + factor * to;
        std::ostringstream line;
        line << "blend " << factor;
        lines.push_back(line.str());
    }
    int onChainBlend(Chain&, const float& from, const float& to, const float& factor, float& out)
    {
        Blend(from, to, factor, out);
        return 0;
    }
    int onSegmentBlend(Segment&, const float& from, const float& to, const float& factor, float& out)
    {
        Blend(from, to, factor, out);
        return 0;
    }
    template <char Which>
    int onChain(Chain&)
    {
        lines.push_back(Name(Which));
        return 0;
    }
    template <char Which>
    int onSegment(Segment&)
    {
        lines.push_back(Name(Which));
        return 0;
    }
    template <char Which>
    int onBy(Chain&, const float& by)
    {
        std::ostringstream line;
        line << Name(Which) << "-by " << by;
        lines.push_back(line.str());
        return 0;
    }
};

enum class Step { SetTime, Advance };

TEST(LinearMultiInterpolationUser, ChainsFollowTheirKeys)
{
    struct Case {
        const char* name;
        std::vector<float> values;     // keys appended at the end
        std::vector<float> durations;  // the time to each further key
        float startTime;               // SetTime before the step, signals not logged
        Step step;
        float argument;
        int result;                    // Advance only
        float time;
        float value;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a time on a boundary belongs to the later segment", {0, 10, 40}, {2, 3}, 0, Step::SetTime, 2, 0, 2, 10,
         {"blend 0", "changed"}},
        {"the total is the last segment at fraction 1", {0, 10, 40}, {2, 3}, 0, Step::SetTime, 5, 0, 5, 40,
         {"blend 1", "changed"}},
        {"a time beyond the total is clamped", {0, 10, 40}, {2, 3}, 0, Step::SetTime, 7, 0, 5, 40,
         {"blend 1", "changed"}},
        {"arriving at the end", {0, 10, 40}, {2, 3}, 4.5f, Step::Advance, 1, 5, 5, 40,
         {"end-by -0.5", "end", "blend 1", "changed"}},
        {"arriving at the start", {0, 10, 40}, {2, 3}, 0.25f, Step::Advance, -1, 3, 0, 0,
         {"start-by 0.75", "start", "blend 0", "changed"}},
        {"two equal keys: no segment, the last one at fraction 1", {7, 7}, {0}, 0, Step::SetTime, 1, 0, 0, 7,
         {"blend 1"}},
        {"a time set where it is blends without a change", {0, 10, 40}, {2, 3}, 3.5f, Step::SetTime, 3.5f, 0, 3.5f,
         25, {"blend 0.5"}},
        {"one key neither blends nor signals", {3}, {}, 0, Step::Advance, 1, 0, 0, 0, {}},
        {"a negative or endless duration counts as 0", {0, 10, 40}, {-2, std::numeric_limits<float>::infinity()}, 0,
         Step::SetTime, 1, 0, 0, 40, {"blend 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain;
        ChainLog log;
        log.Listen(chain);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            chain.AddKey(c.values[i], i == 0 ? 0.0f : c.durations[i - 1], true);
        chain.SetTime(c.startTime);
        if (c.step == Step::Advance)
            chain.Advance(0.0f); // takes the update SetTime asked for
        log.lines.clear();

        if (c.step == Step::SetTime)
            chain.SetTime(c.argument);
        else
            EXPECT_EQ(chain.Advance(c.argument), c.result);
        EXPECT_FLOAT_EQ(chain.GetTime(), c.time);
        EXPECT_FLOAT_EQ(chain.GetValue(), c.value);
        EXPECT_EQ(log.lines, c.lines);
    }
}

TEST(LinearMultiInterpolationUser, EndsAreReportedOncePerArrival)
{
    Chain chain;
    ChainLog log;
    log.Listen(chain);
    chain.AddKey(0.0f, 0.0f, true);
    chain.AddKey(10.0f, 2.0f, true);
    chain.AddKey(40.0f, 3.0f, true);
    EXPECT_FLOAT_EQ(chain.GetTotal(), 5.0f);
    chain.SetTime(4.5f);
    EXPECT_TRUE(chain.GetForceUpdate());
    EXPECT_EQ(chain.Advance(1.0f), 5);
    EXPECT_FALSE(chain.GetForceUpdate());
    log.lines.clear();
    EXPECT_EQ(chain.Advance(1.0f), 0);
    EXPECT_TRUE(log.lines.empty());

    // SetTime at the end asks for an update: the next Advance, even by 0, re-blends and reports
    // the end again.
    chain.SetTime(5.0f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"blend 1"}));
    log.lines.clear();
    EXPECT_EQ(chain.Advance(0.0f), 5);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"end-by 0", "end", "blend 1", "changed"}));
}

TEST(LinearMultiInterpolationUser, KeysAtTheFrontTakeTheDurationToTheOldFirst)
{
    Chain chain;
    chain.AddKey(2.0f, 0.0f, true);
    chain.AddKey(1.0f, 4.0f, false);
    chain.AddKey(3.0f, 1.0f, true);
    ASSERT_EQ(chain.GetKeys().size(), 3u);
    EXPECT_FLOAT_EQ(chain.GetKeys()[0].value, 1.0f);
    EXPECT_FLOAT_EQ(chain.GetKeys()[0].duration, 4.0f);
    EXPECT_FLOAT_EQ(chain.GetKeys()[1].duration, 1.0f);
    EXPECT_FLOAT_EQ(chain.GetKeys()[2].duration, 0.0f);
    EXPECT_FLOAT_EQ(chain.GetTotal(), 5.0f);

    float fraction = -1.0f;
    EXPECT_EQ(chain.FindSegment(fraction, 4.5f), 1);
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    chain.ClearKeys();
    EXPECT_FLOAT_EQ(chain.GetTotal(), 0.0f);
    EXPECT_EQ(chain.FindSegment(fraction, 4.5f), 0);
    EXPECT_FLOAT_EQ(fraction, 0.0f);
}

TEST(LinearInterpolationUser, SetReportsByItsArgumentAndAdvanceOnArrival)
{
    struct Case {
        const char* name;
        float position;  // before the step
        bool set;
        float argument;
        int result;
        float after;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Set beyond the end: position 1, factor 1", 0.0f, true, 1.5f, 0, 1.0f, {"blend 1", "end", "changed"}},
        {"Set at the end again reports it again", 1.0f, true, 1.0f, 0, 1.0f, {"blend 1", "end", "changed"}},
        {"Set within", 0.0f, true, 0.25f, 0, 0.25f, {"blend 0.25", "changed"}},
        {"Advance at the end goes nowhere", 1.0f, false, 0.5f, 0, 1.0f, {}},
        {"Advance by 0", 0.5f, false, 0.0f, 0, 0.5f, {}},
        {"Advance onto the end", 0.5f, false, 0.75f, 5, 1.0f, {"blend 1", "end", "changed"}},
        {"Advance onto the start", 0.5f, false, -2.0f, 3, 0.0f, {"blend 0", "start", "changed"}},
        {"Advance within", 0.5f, false, 0.25f, 1, 0.75f, {"blend 0.75", "changed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Segment segment;
        segment.from = 0.0f;
        segment.to = 1.0f;
        segment.position = c.position;
        ChainLog log;
        log.Listen(segment);
        if (c.set)
            segment.Set(0.0f, 1.0f, c.argument);
        else
            EXPECT_EQ(segment.Advance(c.argument), c.result);
        EXPECT_FLOAT_EQ(segment.position, c.after);
        EXPECT_EQ(log.lines, c.lines);
    }
}

TEST(LinearInterpolationUser, TheExponentBendsTheFactorAndUpdateRunsOnlyWhileRunning)
{
    Segment segment;
    ChainLog log;
    log.Listen(segment);
    segment.exponent = 2.0f;
    segment.speed = 0.5f;
    EXPECT_EQ(segment.Update(1.0f), 0);
    segment.running = true;
    EXPECT_EQ(segment.Update(1.0f), 1);
    EXPECT_FLOAT_EQ(segment.position, 0.5f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"blend 0.25", "changed"}));
}

} // namespace
