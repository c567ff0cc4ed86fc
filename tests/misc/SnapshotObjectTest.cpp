/*
 * These tests pin down how a snapshot list moves its current index, clamps out-of-range requests,
 * and releases entries. A counter whose snapshots record each restore and release makes those
 * effects visible from outside. A table of scripted calls runs against fresh counters and checks
 * every return value, then the final state. Two further tests cover release order, including a
 * snapshot that outlives its owner, and the virtual calls through which a composite object keeps
 * several lists in step.
 */
#include "misc/SnapshotObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Values of released snapshots, in the order they went; kept outside the owner, whose
// snapshots are released after its own members are gone.
using ReleaseLog = std::vector<int>;

// An undoable counter: each snapshot holds the value, restoring writes it back and records it.
class Counter : public Misc::SnapshotObject {
public:
    // The default argument is evaluated per construction, so counters built without a log do not
    // share one. The pointer must not be null, because every snapshot's destructor writes through
    // it.
    explicit Counter(std::shared_ptr<ReleaseLog> released = std::make_shared<ReleaseLog>())
        : m_released(std::move(released))
    {
    }

    std::shared_ptr<Misc::Snapshot> CreateSnapshot() override
    {
        return std::make_shared<CounterSnapshot>(*this, value);
    }

    int value = 0;
    // Grows by one on every restore, even when the index stays put, so a clamped undo or redo
    // still leaves a trace here.
    std::vector<int> restored;

private:
    class CounterSnapshot final : public Misc::Snapshot {
    public:
        CounterSnapshot(Counter& owner, int saved)
            : m_owner(owner)
            , m_saved(saved)
            , m_released(owner.m_released)
        {
        }
        // Touches only the snapshot's own members. The owner may already be partly or wholly
        // destroyed at this point, so reading m_owner here would be invalid.
        ~CounterSnapshot() override { m_released->push_back(m_saved); }
        void Restore() override
        {
            m_owner.value = m_saved;
            m_owner.restored.push_back(m_saved);
        }

    private:
        // A plain reference that does not keep the counter alive; Restore may be called only while
        // the owner exists.
        Counter& m_owner;
        int m_saved;
        std::shared_ptr<ReleaseLog> m_released;
    };

    std::shared_ptr<ReleaseLog> m_released;
};

// Sets the value and takes a snapshot as every move does.
void Move(Counter& counter, int value)
{
    counter.value = value;
    counter.TakeSnapshot(true, true);
}

enum class Op { Set, Move, Append, Step, RestoreTo, DiscardFrom, DiscardRelative };

// One scripted step. The 64-bit argument holds both signed offsets and unsigned indexes, and
// Perform narrows it to the type the operation takes.
struct Call {
    Op op;
    std::int64_t argument;
    std::int32_t result = 0; // for the operations that return one
};

// Set, Move and Append return 0, which matches the default expected result, so table rows can
// leave it out for them.
std::int32_t Perform(Counter& counter, const Call& call)
{
    switch (call.op) {
    case Op::Set:
        counter.value = static_cast<int>(call.argument);
        return 0;
    case Op::Move:
        Move(counter, static_cast<int>(call.argument));
        return 0;
    case Op::Append:
        counter.value = static_cast<int>(call.argument);
        // Passing false for the first flag keeps the redo entries, unlike Move, which drops them
        // before storing.
        counter.TakeSnapshot(false, true);
        return 0;
    case Op::Step:
        return counter.Step(static_cast<std::int32_t>(call.argument));
    case Op::RestoreTo:
        // A negative argument wraps to a large unsigned index: -1 becomes 4294967295, which lies
        // beyond the list and so selects the newest entry.
        return counter.RestoreTo(static_cast<std::uint32_t>(call.argument));
    case Op::DiscardFrom:
        return counter.DiscardFrom(static_cast<std::int32_t>(call.argument));
    case Op::DiscardRelative:
        return counter.DiscardRelative(static_cast<std::int32_t>(call.argument));
    }
    return 0;
}

} // namespace

TEST(SnapshotObject, UndoRedoAndDiscardOnACounter)
{
    struct Case {
        const char* name;
        int moves; // snapshots of the values 0, 1, ... taken first
        std::vector<Call> calls;
        // Index of the current entry, or -1 when the list is empty.
        std::int32_t current;
        std::int32_t count;
        int value;
        std::vector<int> restored;
    };
    // Step and RestoreTo are expected to return the distance the index moved, whereas the discard
    // operations return the new current index. With index 1 of 5 entries, discarding from 7 gives
    // 4, not the distance 3. Discarding also leaves the value alone: after dropping all of 0, 1, 2
    // the counter still reads 2, and a following undo restores nothing and returns 0.
    const Case cases[] = {
        {"a fresh object has nothing to undo or redo", 0,
         {{Op::Step, -1, 0}, {Op::Step, 1, 0}, {Op::Step, 0, 0}, {Op::RestoreTo, 0, 0}},
         -1, 0, 0, {}},
        {"undo at the first entry restores it again", 1, {{Op::Set, 9}, {Op::Step, -1, 0}}, 0, 1, 0, {0}},
        {"redo at the last entry restores it again", 3, {{Op::Set, 9}, {Op::Step, 1, 0}}, 2, 3, 2, {2}},
        {"undo and redo walk the list, clamped at both ends", 3,
         {{Op::Step, -1, -1}, {Op::Step, -1, -1}, {Op::Step, -1, 0}, {Op::Step, 2, 2}, {Op::Step, -5, -2},
          {Op::Step, 9, 2}},
         2, 3, 2, {1, 0, 0, 2, 0, 2}},
        {"a move after two undos drops the redo entries", 4,
         {{Op::Step, -1, -1}, {Op::Step, -1, -1}, {Op::Move, 7}, {Op::Step, 1, 0}},
         2, 3, 7, {2, 1, 7}},
        {"step 0 after two undos restores the newest", 4,
         {{Op::Step, -1, -1}, {Op::Step, -1, -1}, {Op::Step, 0, 2}},
         3, 4, 3, {2, 1, 3}},
        {"restoring beyond the list restores the newest", 3,
         {{Op::RestoreTo, 0, -2}, {Op::RestoreTo, 10, 2}, {Op::RestoreTo, -1, 0}, {Op::RestoreTo, 1, -1}},
         1, 3, 1, {0, 2, 2, 1}},
        {"discarding one back from index 2 of 5 keeps entry 0", 5,
         {{Op::RestoreTo, 2, -2}, {Op::DiscardRelative, -1, 0}},
         0, 1, 2, {2}},
        {"discarding beyond the list drops nothing", 3, {{Op::DiscardRelative, 5, 2}}, 2, 3, 2, {}},
        {"discarding far back drops every entry", 3, {{Op::DiscardRelative, -10, -1}, {Op::Step, -1, 0}}, -1, 0, 2, {}},
        {"discarding from an index makes the one before it current", 4,
         {{Op::RestoreTo, 0, -3}, {Op::DiscardFrom, 2, 1}, {Op::Step, 1, 0}},
         1, 2, 1, {0, 1}},
        // The index is clamped into [0, count] first, so the current index stays in the list.
        {"discarding from beyond the count keeps the current index in the list", 5,
         {{Op::RestoreTo, 1, -3}, {Op::DiscardFrom, 7, 4}, {Op::Step, 1, 0}},
         4, 5, 4, {1, 4}},
        {"discarding from a negative index empties the list", 3,
         {{Op::DiscardFrom, -4, -1}, {Op::Move, 5}, {Op::Step, -1, 0}},
         0, 1, 5, {5}},
        // Storing without dropping after an undo appends behind the redo entries and moves the
        // index by one only; no caller does this, and the list stays consistent.
        {"storing without dropping appends behind the redo entries", 3,
         {{Op::Step, -1, -1}, {Op::Append, 8}, {Op::Step, 0, 1}},
         3, 4, 8, {1, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counter counter;
        // Move i stores value i at index i, so a restored value in the table also names the entry
        // it came from.
        for (int i = 0; i < c.moves; ++i)
            Move(counter, i);
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i));
            EXPECT_EQ(Perform(counter, c.calls[i]), c.calls[i].result);
        }
        EXPECT_EQ(counter.GetCurrentIndex(), c.current);
        EXPECT_EQ(counter.GetSnapshotCount(), c.count);
        EXPECT_EQ(counter.value, c.value);
        EXPECT_EQ(counter.restored, c.restored);
    }
}

TEST(SnapshotObject, EntriesAreReleasedFromTheBackAndWithTheirOwner)
{
    auto released = std::make_shared<ReleaseLog>();
    std::shared_ptr<Misc::Snapshot> kept;
    {
        Counter counter(released);
        for (int i = 0; i < 6; ++i)
            Move(counter, i);
        // Leaves 0, 1, 2 with index 2 current. The log shows the dropped entries going newest
        // first.
        counter.DiscardFrom(3);
        EXPECT_EQ(*released, (ReleaseLog{5, 4, 3}));

        // Goes back to index 1, so the next move has one redo entry, 2, to drop before it stores
        // 9.
        counter.Step(-1);
        Move(counter, 9);
        EXPECT_EQ(*released, (ReleaseLog{5, 4, 3, 2}));

        // This snapshot also saves 9 but never enters the list, so the counter's destruction must
        // not release it.
        kept = counter.CreateSnapshot();
        released->clear();
    }
    EXPECT_EQ(*released, (ReleaseLog{9, 1, 0}));
    // The counter is gone by now, yet the log is still reachable because the snapshot shares
    // ownership of it. Its release adds the final 9.
    kept.reset();
    EXPECT_EQ(*released, (ReleaseLog{9, 1, 0, 9}));
}

namespace {

// A board keeps its own list and its tiles' lists in step by forwarding the calls that change
// them; Step and DiscardRelative reach the overrides through the virtual table.
class Board : public Counter {
public:
    // Passing the same flags to every tile keeps all lists equal in length and current index,
    // which is what lets the other overrides forward a plain index.
    void TakeSnapshot(bool dropRedo, bool store) override
    {
        Counter::TakeSnapshot(dropRedo, store);
        for (Counter& tile : tiles)
            tile.TakeSnapshot(dropRedo, store);
    }
    // The call is logged before any work, so the log shows the index exactly as the caller passed
    // it. The tiles' results are ignored; the board's own is returned.
    std::int32_t DiscardFrom(std::int32_t index) override
    {
        calls.push_back("DiscardFrom " + std::to_string(index));
        for (Counter& tile : tiles)
            tile.DiscardFrom(index);
        return Counter::DiscardFrom(index);
    }
    std::int32_t RestoreTo(std::uint32_t index) override
    {
        calls.push_back("RestoreTo " + std::to_string(index));
        for (Counter& tile : tiles)
            tile.RestoreTo(index);
        return Counter::RestoreTo(index);
    }

    Counter tiles[2];
    std::vector<std::string> calls;
};

} // namespace

TEST(SnapshotObject, OverridesSeeTheCallsOfStepAndDiscardRelative)
{
    Board board;
    for (int move = 0; move < 4; ++move) {
        board.value = move;
        // Offsets of 10 and 20 keep the histories apart, so a value restored into the wrong object
        // would show up.
        board.tiles[0].value = 10 + move;
        board.tiles[1].value = 20 + move;
        board.TakeSnapshot(true, true);
    }

    EXPECT_EQ(board.Step(-2), -2);
    // Step(0) arrives at the override as RestoreTo(4294967295), the unsigned form of -1, and moves
    // the index from 1 to the newest entry, 3.
    EXPECT_EQ(board.Step(0), 2);
    EXPECT_EQ(board.Step(-1), -1);
    // From index 2, an offset of -5 would give -3, but the override receives 0, so the clamping
    // happens before the virtual call.
    EXPECT_EQ(board.DiscardRelative(-5), -1);
    EXPECT_EQ(board.calls, (std::vector<std::string>{"RestoreTo 1", "RestoreTo 4294967295", "RestoreTo 2",
                                                     "DiscardFrom 0"}));
    EXPECT_EQ(board.tiles[0].restored, (std::vector<int>{11, 13, 12}));
    EXPECT_EQ(board.tiles[1].restored, (std::vector<int>{21, 23, 22}));
    for (const Counter& tile : board.tiles) {
        EXPECT_EQ(tile.GetSnapshotCount(), 0);
        EXPECT_EQ(tile.GetCurrentIndex(), -1);
    }
}
