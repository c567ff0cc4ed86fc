#pragma once

#include <gtest/gtest.h>

#include "engine/engine/resources/MyEngine.h"

namespace TestSupport {

// Every test of an executable that includes this starts with the process's engine as a new
// engine has it (once one was built), whatever the test before it left: the tests then pass
// in any order, in one process.
class EngineResetListener final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { Engine::MyEngine::ResetForTests(); }
};

inline const bool kEngineResetInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineResetListener);
    return true;
}();

} // namespace TestSupport
