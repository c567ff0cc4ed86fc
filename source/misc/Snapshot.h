#pragma once

namespace Misc {

// One saved state of an object that can be taken back. The owner makes it from its present
// state (SnapshotObject::CreateSnapshot) and it writes that state back into the owner.
class Snapshot {
public:
    Snapshot() = default;
    virtual ~Snapshot() = default;
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    virtual void Restore() = 0;
};

} // namespace Misc
