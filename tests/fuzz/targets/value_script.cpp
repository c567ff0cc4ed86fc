// Value scripts: a script node read from a node file ("COMMANDS", "STACK", "VARIABLE",
// "STACK_SIZE"), compiled and run twice on a machine whose stack the host bounds, as every
// host does; then the commands' text once more, compiled on its own.
#include <algorithm>
#include <cstdint>

#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/VM.h"
#include "engine/engine/foundation/VMProgram.h"
#include "engine/engine/foundation/VMRandomizer.h"
#include "fuzz/FuzzTarget.h"

namespace {

// The largest stack a host gives a script.
constexpr std::uint32_t kStackBudget = 4096;

void Run(Fuzz::Bytes input)
{
    // The generator is shared by the process: start each input from the same state.
    Engine::GetVMRandomizer() = Engine::MyMath::RandomizerKISS();

    Engine::XML::Node node;
    if (Engine::XML::NodeFile::FromBytes(node, input, false)) {
        const Engine::VMProgram program(node);
        Engine::VM machine(static_cast<std::int32_t>(std::min(program.GetStackSize(), kStackBudget)));
        Engine::VMValue result;
        machine.Execute(program, result);
        machine.Run(program);
    }

    Engine::VMProgram text;
    text.Compile(Fuzz::Text(input, 65001));
    Engine::VM machine(static_cast<std::int32_t>(Engine::VMProgram::kDefaultStackSize));
    machine.Run(text);
}

const Fuzz::Registration kTarget{"value_script", Run};

} // namespace
