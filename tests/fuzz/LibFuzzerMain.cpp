// libFuzzer's entry points for an executable built from one target.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Check(Fuzz::Targets().size() == 1, "a fuzz executable holds one target");
    Fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Targets().front().run(Fuzz::Bytes(data, size));
    return 0;
}
