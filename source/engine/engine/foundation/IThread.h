#pragma once

namespace Engine {

// A long-lived work item of the work pool: the engine's loop workers. Run returns when the
// worker's loop ends.
class IThread {
public:
    virtual ~IThread() = default;
    virtual void Run() = 0;
};

} // namespace Engine
