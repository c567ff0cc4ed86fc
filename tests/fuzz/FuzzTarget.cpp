/*
 * Holds the process's list of fuzz targets and the helpers that targets share. Registration
 * objects append to the list, and Targets hands it out for running.
 */
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSeverity.h"
#include "engine/engine/foundation/StringUtils.h"

namespace Fuzz {
namespace {

std::vector<Target>& Registry()
{
    // Built on first use, so a registration in another source file can run during static
    // initialization without depending on the order of initialization between files.
    static std::vector<Target> targets;
    return targets;
}

} // namespace

Registration::Registration(std::string name, TargetFunction run)
{
    Registry().push_back({std::move(name), run});
}

const std::vector<Target>& Targets()
{
    return Registry();
}

void Prepare()
{
    QuietConsole();
}

void QuietConsole()
{
    for (const std::int32_t severity :
         {Engine::LogSeverity::ERR, Engine::LogSeverity::WARN, Engine::LogSeverity::INFO, Engine::LogSeverity::DBG})
        Engine::Log::ConsoleLevel(severity) = 0;
}

std::wstring Text(Bytes input, std::uint32_t codePage)
{
    return Engine::ToWideString(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), codePage);
}

std::vector<Bytes> Split(Bytes input, std::string_view separator)
{
    std::vector<Bytes> pieces;
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    std::size_t start = 0;
    // With separator ";", "a;;b" gives "a", an empty piece and "b". The remainder is added after
    // the loop, so an empty input still gives one empty piece.
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size())
        pieces.push_back(input.subspan(start, at - start));
    pieces.push_back(input.subspan(start));
    return pieces;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz target expectation failed: %s\n", what);
    std::abort();
}

} // namespace Fuzz
