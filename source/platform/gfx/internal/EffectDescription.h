#pragma once
// An effect's structure as the compiler reads it and the blob carries it: parameters,
// techniques with annotations and passes, and for each pass its render states and its GLSL
// stages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Platform::GfxInternal {

struct PreprocessedSource;

enum class ParameterType : std::uint8_t { Int, Float, Float2, Float3, Float4, Float3x3, Float4x4, Texture, Count };

struct ParameterDescription {
    std::string name;
    ParameterType type = ParameterType::Float;
    // Sampler state of a texture parameter (D3DTEXF_* and D3DTADDRESS_* values).
    std::uint32_t filter = 2;
    std::uint32_t mipFilter = 0;
    std::uint32_t addressU = 3;
    std::uint32_t addressV = 3;
};

struct PassDescription {
    std::string name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> states;
    std::string vertexSource;
    std::string fragmentSource;
    // Set when the blob carried a program binary instead of sources.
    std::uint32_t binaryFormat = 0;
    std::vector<std::uint8_t> binary;
};

struct TechniqueDescription {
    std::string name;
    std::vector<std::pair<std::string, std::int32_t>> annotations;
    std::vector<PassDescription> passes;
};

struct EffectDescription {
    std::vector<ParameterDescription> parameters;
    std::vector<TechniqueDescription> techniques;
};

// Bounds on one effect, read from source or from a blob: every pass is a program to compile or
// load, and every pass's stages carry the common code and the parameters again.
inline constexpr std::size_t kMaxPasses = 256;
inline constexpr std::size_t kMaxStageSourceBytes = 64u * 1024 * 1024;

// Every fragment stage with a vec4 output discards what fails the device's alpha test
// (ALPHATESTENABLE, ALPHAFUNC, ALPHAREF), which the device hands over in these uniforms: the
// D3DCMP function (0 or ALWAYS: no test) and the reference as 0..1.
inline constexpr const char* kAlphaFuncUniform = "vd_AlphaFunc";
inline constexpr const char* kAlphaRefUniform = "vd_AlphaRef";

// Reads the structure and builds each pass's GLSL sources. Errors name file and line.
bool ParseEffect(const PreprocessedSource& source, EffectDescription& effect, std::vector<std::string>& errors);

// Turns GLSL log lines "<source>:<line>(<column>): ..." into "<file>(<line>): ...".
std::string MapShaderLog(const std::string& log, const std::vector<std::string>& files);

// The blob: a header (magic, version, length, checksum, driver identity) and the structure
// with each pass's program binary or, when there is none, its sources.
std::vector<std::uint8_t> WriteBlob(const EffectDescription& effect, const std::string& driverIdentity);
bool IsBlob(const void* data, std::size_t size);
// False with a message for truncated, foreign, tampered or other-driver bytes.
bool ReadBlob(const void* data, std::size_t size, const std::string& driverIdentity, EffectDescription& effect,
              std::string& message);

} // namespace Platform::GfxInternal
