/*
 * Turns the lines of a preprocessed effect into parameters, techniques and passes with complete
 * GLSL stage sources, and stores such a description as a checksummed byte blob that can be read
 * back. ParseEffect first sorts the lines by their @ directives, then resolves the stage names of
 * each pass and has BuildStage assemble the text. The #line numbers put in there are what
 * MapShaderLog later uses to turn driver messages back into file names and lines. WriteBlob and
 * ReadBlob must agree field by field on order and width, and both use the driver identity, so a
 * blob is accepted only under the identity it was written with.
 */
#include "platform/gfx/internal/EffectDescription.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <zlib.h>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/internal/EffectPreprocessor.h"

namespace Platform::GfxInternal {
namespace {

// Source-string number of the lines the compiler writes around the effect's own.
constexpr std::uint32_t kGeneratedSource = 1000;

// Keys are upper case because ParseEffect looks them up through Upper, so a pass may write ZEnable
// or zenable. A state left out of this table cannot be set by an effect: it is reported as an
// unknown pass setting.
const std::map<std::string, std::uint32_t>& StateNames()
{
    // Built once on the first call and shared afterwards, so the returned reference stays valid.
    static const std::map<std::string, std::uint32_t> names = {
        {"ZENABLE", D3DRS_ZENABLE},
        {"FILLMODE", D3DRS_FILLMODE},
        {"ZWRITEENABLE", D3DRS_ZWRITEENABLE},
        {"ALPHATESTENABLE", D3DRS_ALPHATESTENABLE},
        {"SRCBLEND", D3DRS_SRCBLEND},
        {"DESTBLEND", D3DRS_DESTBLEND},
        {"CULLMODE", D3DRS_CULLMODE},
        {"ZFUNC", D3DRS_ZFUNC},
        {"ALPHAREF", D3DRS_ALPHAREF},
        {"ALPHAFUNC", D3DRS_ALPHAFUNC},
        {"ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE},
        {"STENCILENABLE", D3DRS_STENCILENABLE},
        {"STENCILFAIL", D3DRS_STENCILFAIL},
        {"STENCILZFAIL", D3DRS_STENCILZFAIL},
        {"STENCILPASS", D3DRS_STENCILPASS},
        {"STENCILFUNC", D3DRS_STENCILFUNC},
        {"STENCILREF", D3DRS_STENCILREF},
        {"STENCILMASK", D3DRS_STENCILMASK},
        {"STENCILWRITEMASK", D3DRS_STENCILWRITEMASK},
        {"MULTISAMPLEANTIALIAS", D3DRS_MULTISAMPLEANTIALIAS},
        {"COLORWRITEENABLE", D3DRS_COLORWRITEENABLE},
        {"BLENDOP", D3DRS_BLENDOP},
        {"SCISSORTESTENABLE", D3DRS_SCISSORTESTENABLE},
        {"SLOPESCALEDEPTHBIAS", D3DRS_SLOPESCALEDEPTHBIAS},
        {"TWOSIDEDSTENCILMODE", D3DRS_TWOSIDEDSTENCILMODE},
        {"CCW_STENCILFAIL", D3DRS_CCW_STENCILFAIL},
        {"CCW_STENCILZFAIL", D3DRS_CCW_STENCILZFAIL},
        {"CCW_STENCILPASS", D3DRS_CCW_STENCILPASS},
        {"CCW_STENCILFUNC", D3DRS_CCW_STENCILFUNC},
        {"BLENDFACTOR", D3DRS_BLENDFACTOR},
        {"DEPTHBIAS", D3DRS_DEPTHBIAS},
        {"SEPARATEALPHABLENDENABLE", D3DRS_SEPARATEALPHABLENDENABLE},
        {"SRCBLENDALPHA", D3DRS_SRCBLENDALPHA},
        {"DESTBLENDALPHA", D3DRS_DESTBLENDALPHA},
        {"BLENDOPALPHA", D3DRS_BLENDOPALPHA},
    };
    return names;
}

// Both arrays are indexed by ParameterType: the position of a name found here becomes the enum
// value, and that value picks the GLSL type. The asserts below compare only the lengths, so a new
// type must go at the same place in the enum and in both arrays.
const char* const kTypeNames[] = {"int", "float", "float2", "float3", "float4", "float3x3", "float4x4", "texture"};
const char* const kGlslTypes[] = {"int", "float", "vec2", "vec3", "vec4", "mat3", "mat4", "sampler2D"};
static_assert(std::size(kTypeNames) == static_cast<std::size_t>(ParameterType::Count));
static_assert(std::size(kGlslTypes) == static_cast<std::size_t>(ParameterType::Count));

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 may have.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Accepts 1 to 256 characters, letters, digits and underscores, not starting with a digit.
// Parameter names are pasted into GLSL declarations, which is why ReadBlob applies the same test
// to the names it reads.
bool IsIdentifier(const std::string& text)
{
    if (text.empty() || text.size() > 256 || !(std::isalpha(static_cast<unsigned char>(text[0])) != 0 || text[0] == '_'))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

// Takes TRUE and FALSE in any case, or a number in C notation: base 0 makes "0x10" 16 and "010" 8.
// The whole text must be used up, so "12x" fails. The value may be overwritten even when the
// result is false, so callers use it only on success.
bool ParseInteger(const std::string& text, std::int64_t& value)
{
    const std::string upper = Upper(text);
    if (upper == "TRUE") {
        value = 1;
        return true;
    }
    if (upper == "FALSE") {
        value = 0;
        return true;
    }
    // Without this test strtoll would stop at once on the terminator, and an empty text would pass
    // as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return end != nullptr && *end == '\0';
}

// The body of one @vertex or @fragment block. The pointers lead into the lines of the
// PreprocessedSource, which therefore has to outlive the section and must not be changed
// meanwhile.
struct Section {
    bool vertex = false;
    std::vector<const SourceLine*> lines;
};

// Gives the "name(line)" form that MapShaderLog also produces, so parse errors and driver errors
// look alike. The line's file number must be a valid index into the source's files.
std::string Origin(const PreprocessedSource& source, const SourceLine& line)
{
    return source.files[line.file] + "(" + std::to_string(line.line) + ")";
}

void AppendLines(std::string& text, const std::vector<const SourceLine*>& lines)
{
    const SourceLine* previous = nullptr;
    for (const SourceLine* line : lines) {
        if (previous == nullptr || previous->file != line->file || previous->line + 1 != line->line)
            text += "#line " + std::to_string(line->line) + " " + std::to_string(line->file) + "\n";
        text += line->text;
        text += '\n';
        previous = line;
    }
}

// The name of the fragment stage's first vec4 output ("out vec4 name;", maybe with a layout);
// empty when it has none.
std::string FragmentOutput(const std::vector<const SourceLine*>& common, const std::vector<const SourceLine*>& stage)
{
    static const std::regex s_output(R"((^|[\s;)])out\s+(highp\s+|mediump\s+|lowp\s+)?vec4\s+([A-Za-z_][A-Za-z0-9_]*)\s*;)");
    // The stage's own lines are searched before the common ones, so an output declared in the
    // stage wins. Matching goes line by line, so a declaration has to stand on one line to be
    // found.
    for (const std::vector<const SourceLine*>* lines : {&stage, &common}) {
        for (const SourceLine* line : *lines) {
            // A cheap test that spares most lines the much slower regular expression.
            if (line->text.find("out") == std::string::npos)
                continue;
            std::smatch match;
            if (std::regex_search(line->text, match, s_output))
                return match[3].str();
        }
    }
    return {};
}

// Order matters in the assembled text: #version has to come first, and the uniforms and attributes
// must be declared before the common code and the stage code that use them. The effect's own main
// is renamed so that a generated main can call it and then adjust or test its result.
std::string BuildStage(bool vertex, const std::vector<ParameterDescription>& parameters,
                       const std::vector<const SourceLine*>& common, const std::vector<const SourceLine*>& stage)
{
    // Generated lines get a source number of their own, so a driver message about them is not
    // blamed on a line of the effect.
    std::string text = "#version 330 core\n#line 1 " + std::to_string(kGeneratedSource) + "\n";
    // Every parameter is declared in both stages of each pass, whether or not the stage reads it.
    // The filter and address settings of a texture have no place in GLSL and stay in the
    // description.
    for (const ParameterDescription& parameter : parameters)
        text += std::string("uniform ") + kGlslTypes[static_cast<int>(parameter.type)] + " " + parameter.name + ";\n";
    if (vertex) {
        // Fixed attribute locations, matching the device's vertex declarations.
        text += "layout(location = 0) in vec4 POSITION;\n"
                "layout(location = 1) in vec4 COLOR0;\n"
                "layout(location = 2) in vec4 TEXCOORD0;\n"
                "layout(location = 3) in vec4 TEXCOORD1;\n"
                "layout(location = 4) in vec4 TEXCOORD2;\n"
                "layout(location = 5) in vec4 TEXCOORD3;\n"
                "layout(location = 6) in vec4 COLOR1;\n";
    }
    // The rename covers the common lines as well as the stage, and is undone below, because the
    // generated main must keep its real name for GLSL to find the entry point.
    text += "#define main vd_stage_main\n";
    AppendLines(text, common);
    AppendLines(text, stage);
    text += "#line 1 " + std::to_string(kGeneratedSource) + "\n#undef main\n";
    // The wrapper runs after the effect's main, so it sees the final position or colour. The alpha
    // cases carry the numbers of D3DCMPFUNC, from 1 for never to 7 for greater or equal, and the
    // default covers 8, always. An alpha of 0.5 becomes floor(127.5 + 0.5) = 128, so it equals a
    // reference of 128 / 255.
    if (vertex) {
        // D3D9 clip space (z from 0 to 1, row 0 at the top) into GL's: targets keep row 0 first.
        text += "void main() { vd_stage_main(); gl_Position = vec4(gl_Position.x, -gl_Position.y, "
                "2.0 * gl_Position.z - gl_Position.w, gl_Position.w); }\n";
    } else if (const std::string output = FragmentOutput(common, stage); !output.empty()) {
        // The alpha is compared as the 8-bit value Direct3D compares.
        text += std::string("uniform int ") + kAlphaFuncUniform + ";\nuniform float " + kAlphaRefUniform +
                ";\n"
                "bool vd_AlphaPasses(float alpha)\n"
                "{\n"
                "    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);\n"
                "    float r = floor(" + kAlphaRefUniform + " * 255.0 + 0.5);\n"
                "    switch (" + kAlphaFuncUniform + ") {\n"
                "    case 1: return false;\n"
                "    case 2: return a < r;\n"
                "    case 3: return a == r;\n"
                "    case 4: return a <= r;\n"
                "    case 5: return a > r;\n"
                "    case 6: return a != r;\n"
                "    case 7: return a >= r;\n"
                "    default: return true;\n"
                "    }\n"
                "}\n"
                "void main() { vd_stage_main(); if (!vd_AlphaPasses(" + output + ".a)) discard; }\n";
    } else {
        // A fragment stage in which no vec4 output was found has no alpha to compare, so it runs
        // without the test and without its two uniforms.
        text += "void main() { vd_stage_main(); }\n";
    }
    return text;
}

// Collects the blob in memory. Numbers are written byte by byte, lowest first, so the layout does
// not depend on the byte order of the machine.
class Writer {
public:
    void U8(std::uint8_t value) { m_bytes.push_back(value); }
    void U32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    // The length goes in front of the data as 32 bits, which is what Reader::String and
    // Reader::Bytes expect: a 3-byte text takes 7 bytes.
    void Bytes(const void* data, std::size_t size)
    {
        U32(static_cast<std::uint32_t>(size));
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    void String(const std::string& text) { Bytes(text.data(), text.size()); }
    // Gives out the vector itself, not a copy, because WriteBlob patches the header in place once
    // the size is known.
    std::vector<std::uint8_t>& Result() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Every read is checked against what is left; a count can never promise more elements than
// the remaining bytes could hold.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool U8(std::uint8_t& value)
    {
        // The position never passes the size, so this unsigned subtraction cannot wrap. Testing
        // the position plus the width against the size could overflow instead.
        if (m_size - m_position < 1)
            return false;
        value = m_data[m_position++];
        return true;
    }
    bool U32(std::uint32_t& value)
    {
        if (m_size - m_position < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(m_data[m_position + static_cast<std::size_t>(i)]) << (8 * i);
        m_position += 4;
        return true;
    }
    // The minimum is the size of an element whose strings and lists are all empty. With 100 bytes
    // left and a minimum of 21, a count of 4 needs 84 and passes, while 5 needs 105 and fails
    // before a loop starts on it.
    bool Count(std::uint32_t& value, std::size_t minimumElementSize)
    {
        return U32(value) && static_cast<std::size_t>(value) * minimumElementSize <= m_size - m_position;
    }
    bool String(std::string& text)
    {
        std::uint32_t length = 0;
        // Once the count has passed, length bytes are known to remain, so the copy and the step
        // forward need no further test.
        if (!Count(length, 1))
            return false;
        text.assign(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += length;
        return true;
    }
    bool Bytes(std::vector<std::uint8_t>& bytes)
    {
        std::uint32_t length = 0;
        if (!Count(length, 1))
            return false;
        bytes.assign(m_data + m_position, m_data + m_position + length);
        m_position += length;
        return true;
    }
    bool AtEnd() const { return m_position == m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// The first four bytes of a blob, written and compared as plain characters, with no terminator.
constexpr char kMagic[4] = {'V', 'D', 'F', 'X'};
// 2: fragment stages carry the alpha test.
constexpr std::uint32_t kBlobVersion = 2;
// Magic, version, length and checksum, four bytes each. The checksum covers what follows these 16
// bytes, so it need not include itself.
constexpr std::size_t kHeaderSize = 16;

// CRC-32 from zlib. Its length argument is a uInt, which can be narrower than size_t, so the data
// goes in by pieces of at most 1 GiB, each continuing from the value of the last.
std::uint32_t Checksum(const std::uint8_t* data, std::size_t size)
{
    uLong value = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        value = crc32(value, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

// Expects an effect without techniques and an empty error list: the stage names are indexed by
// technique from 0, and any entry in the list makes the result false. On failure the effect may be
// left partly filled.
bool ParseEffect(const PreprocessedSource& source, EffectDescription& effect, std::vector<std::string>& errors)
{
    std::vector<const SourceLine*> common;
    std::map<std::string, Section> sections;
    // The list that plain lines go to, or null outside a section. The @param, @technique and @pass
    // directives reset it, so code after them needs a new section directive.
    std::vector<const SourceLine*>* current = nullptr;
    struct PassStages {
        std::string vertex;
        std::string fragment;
        const SourceLine* origin;
    };
    // Runs parallel to effect.techniques and their passes: each technique adds an entry to both,
    // and each accepted pass too. A push to one without the other would pair passes with the wrong
    // stages.
    std::vector<std::vector<PassStages>> stages;
    std::set<std::string> parameterNames;
    std::size_t passCount = 0;
    const auto error = [&](const SourceLine& line, const std::string& message) {
        // Stops at 50 messages so that one early mistake, such as a misspelt section directive,
        // does not bury the rest under complaints about each line below it.
        if (errors.size() < 50)
            errors.push_back(Origin(source, line) + ": error: " + message);
    };

    for (const SourceLine& line : source.lines) {
        const auto first = line.text.find_first_not_of(" \t");
        // Blank lines inside a section are kept, which keeps the line numbers consecutive and
        // saves #line directives. Outside a section they are ignored.
        if (first == std::string::npos || line.text[first] != '@') {
            if (current != nullptr)
                current->push_back(&line);
            else if (first != std::string::npos)
                error(line, "code outside a section (@common, @vertex or @fragment)");
            continue;
        }
        std::istringstream words(line.text.substr(first + 1));
        std::vector<std::string> tokens;
        for (std::string token; words >> token;)
            tokens.push_back(token);
        const std::string directive = tokens.empty() ? std::string() : tokens[0];
        if (directive == "param") {
            current = nullptr;
            if (tokens.size() < 3 || !IsIdentifier(tokens[2])) {
                error(line, "@param needs a type and a name");
                continue;
            }
            ParameterDescription parameter;
            parameter.name = tokens[2];
            const auto type = std::find(std::begin(kTypeNames), std::end(kTypeNames), tokens[1]);
            if (type == std::end(kTypeNames)) {
                error(line, "unknown parameter type " + tokens[1]);
                continue;
            }
            parameter.type = static_cast<ParameterType>(type - std::begin(kTypeNames));
            // Options are KEY=VALUE in any case, and only textures take them. For example,
            // "filter=mipmap address=clamp" gives linear filtering within and between mip levels,
            // and clamping on both axes. A token without an equals sign has an empty value and
            // ends up as an error.
            for (std::size_t i = 3; i < tokens.size(); ++i) {
                const auto equals = tokens[i].find('=');
                const std::string key = Upper(tokens[i].substr(0, equals));
                const std::string value = equals == std::string::npos ? std::string() : Upper(tokens[i].substr(equals + 1));
                const std::map<std::string, std::uint32_t> addresses = {
                    {"WRAP", D3DTADDRESS_WRAP}, {"MIRROR", D3DTADDRESS_MIRROR}, {"CLAMP", D3DTADDRESS_CLAMP}, {"BORDER", D3DTADDRESS_BORDER}};
                if (parameter.type == ParameterType::Texture && key == "FILTER" &&
                    (value == "POINT" || value == "LINEAR" || value == "MIPMAP")) {
                    parameter.filter = value == "POINT" ? D3DTEXF_POINT : D3DTEXF_LINEAR;
                    parameter.mipFilter = value == "MIPMAP" ? D3DTEXF_LINEAR : D3DTEXF_NONE;
                } else if (parameter.type == ParameterType::Texture &&
                           (key == "ADDRESS" || key == "ADDRESSU" || key == "ADDRESSV") && addresses.count(value) != 0) {
                    // Each test excludes the other axis, so ADDRESS sets both while ADDRESSU and
                    // ADDRESSV set one.
                    if (key != "ADDRESSV")
                        parameter.addressU = addresses.at(value);
                    if (key != "ADDRESSU")
                        parameter.addressV = addresses.at(value);
                } else {
                    error(line, "unknown parameter option " + tokens[i]);
                }
            }
            // The names must be unique because each becomes a global uniform, and GLSL refuses a
            // second declaration. The first one is kept.
            if (!parameterNames.insert(parameter.name).second)
                error(line, "parameter " + parameter.name + " is declared twice");
            else
                effect.parameters.push_back(parameter);
        } else if (directive == "technique") {
            current = nullptr;
            if (tokens.size() < 2 || !IsIdentifier(tokens[1])) {
                error(line, "@technique needs a name");
                continue;
            }
            TechniqueDescription technique;
            technique.name = tokens[1];
            for (std::size_t i = 2; i < tokens.size(); ++i) {
                const auto equals = tokens[i].find('=');
                std::int64_t value = 0;
                if (equals == std::string::npos || !IsIdentifier(tokens[i].substr(0, equals)) ||
                    !ParseInteger(tokens[i].substr(equals + 1), value)) {
                    error(line, "annotations are NAME=integer, not " + tokens[i]);
                    continue;
                }
                // Wider integers keep only their low 32 bits, so 0xFFFFFFFF is stored as -1.
                technique.annotations.emplace_back(tokens[i].substr(0, equals), static_cast<std::int32_t>(value));
            }
            effect.techniques.push_back(technique);
            stages.emplace_back();
        } else if (directive == "pass") {
            current = nullptr;
            if (effect.techniques.empty()) {
                error(line, "@pass outside a technique");
                continue;
            }
            if (tokens.size() < 2 || !IsIdentifier(tokens[1])) {
                error(line, "@pass needs a name");
                continue;
            }
            // Counts the passes of all techniques together. The excess is reported at the first
            // pass over the limit only, and that pass and the ones after it are dropped.
            if (++passCount > kMaxPasses) {
                if (passCount == kMaxPasses + 1)
                    error(line, "more than " + std::to_string(kMaxPasses) + " passes in the effect");
                continue;
            }
            PassDescription pass;
            pass.name = tokens[1];
            // The stage names are only noted here and looked up after the last line, so a pass may
            // stand above the stages it uses. The origin lets those later errors point at this
            // line.
            PassStages names{{}, {}, &line};
            for (std::size_t i = 2; i < tokens.size(); ++i) {
                const auto equals = tokens[i].find('=');
                const std::string key = tokens[i].substr(0, equals);
                const std::string value = equals == std::string::npos ? std::string() : tokens[i].substr(equals + 1);
                std::int64_t number = 0;
                // The words vertex and fragment must be lower case, unlike state names. State
                // values are integers or TRUE and FALSE: "ZENABLE=true" stores 1, while
                // "ZFUNC=LESS" is rejected because LESS is not a number.
                if (key == "vertex") {
                    names.vertex = value;
                } else if (key == "fragment") {
                    names.fragment = value;
                } else if (const auto state = StateNames().find(Upper(key)); state != StateNames().end() &&
                                                                              ParseInteger(value, number)) {
                    pass.states.emplace_back(state->second, static_cast<std::uint32_t>(number));
                } else {
                    error(line, "unknown pass setting " + tokens[i]);
                }
            }
            effect.techniques.back().passes.push_back(pass);
            stages.back().push_back(names);
        } else if (directive == "common") {
            // May occur more than once: each block adds to the same list, which goes into every
            // stage ahead of the stage's own lines.
            current = &common;
        } else if (directive == "vertex" || directive == "fragment") {
            if (tokens.size() < 2 || !IsIdentifier(tokens[1])) {
                error(line, "@" + directive + " needs a name");
                current = nullptr;
                continue;
            }
            // Vertex and fragment stages share one set of names, so a vertex stage and a fragment
            // stage cannot both be called Main.
            if (sections.count(tokens[1]) != 0) {
                error(line, "stage " + tokens[1] + " is defined twice");
                current = nullptr;
                continue;
            }
            Section& section = sections[tokens[1]];
            section.vertex = directive == "vertex";
            // The pointer stays good while further sections are added, because inserting into a
            // std::map does not move its elements.
            current = &section.lines;
        } else {
            error(line, "unknown directive @" + directive);
            current = nullptr;
        }
    }
    // Reported only when nothing else went wrong, since a faulty @technique line already has its
    // own message. The list of files must not be empty here.
    if (effect.techniques.empty() && errors.empty())
        errors.push_back(source.files[0] + "(1): error: the effect has no technique");
    // Stages are built only for an effect without errors so far, and only up to their bound.
    const bool build = errors.empty();
    std::size_t stageBytes = 0;
    for (std::size_t t = 0; t < effect.techniques.size(); ++t) {
        TechniqueDescription& technique = effect.techniques[t];
        if (technique.passes.empty())
            errors.push_back(source.files[0] + "(1): error: technique " + technique.name + " has no pass");
        for (std::size_t p = 0; p < technique.passes.size(); ++p) {
            const PassStages& names = stages[t][p];
            const auto vertex = sections.find(names.vertex);
            const auto fragment = sections.find(names.fragment);
            // A name that exists but belongs to the other kind of stage counts as missing, so a
            // pass cannot use a fragment stage as its vertex stage.
            if (vertex == sections.end() || !vertex->second.vertex) {
                error(*names.origin, "pass " + technique.passes[p].name + " needs a vertex stage (vertex=NAME)");
                continue;
            }
            if (fragment == sections.end() || fragment->second.vertex) {
                error(*names.origin, "pass " + technique.passes[p].name + " needs a fragment stage (fragment=NAME)");
                continue;
            }
            // The names are still checked when nothing is to be built, so that one run reports
            // these errors along with the earlier ones.
            if (!build)
                continue;
            technique.passes[p].vertexSource = BuildStage(true, effect.parameters, common, vertex->second.lines);
            technique.passes[p].fragmentSource = BuildStage(false, effect.parameters, common, fragment->second.lines);
            // The common lines are copied into both stages of each pass, so a modest source with
            // many passes can grow large. The sum is tested after every pass, so the text held
            // goes past the limit by at most one pass.
            stageBytes += technique.passes[p].vertexSource.size() + technique.passes[p].fragmentSource.size();
            if (stageBytes > kMaxStageSourceBytes) {
                error(*names.origin, "the stages of the effect grow past " + std::to_string(kMaxStageSourceBytes) +
                                         " bytes at pass " + technique.passes[p].name);
                return false;
            }
        }
    }
    return errors.empty();
}

// Rewrites messages that start as "file:line(column)": with files[1] being "a.fx", the line
// "1:12(5): error: x" becomes "a.fx(12): error: x". The column is dropped. Lines of another form
// are passed on unchanged, and empty lines are left out.
std::string MapShaderLog(const std::string& log, const std::vector<std::string>& files)
{
    std::istringstream lines(log);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        unsigned long file = 0;
        unsigned long number = 0;
        char* end = nullptr;
        file = std::strtoul(line.c_str(), &end, 10);
        if (end != line.c_str() && *end == ':') {
            const char* start = end + 1;
            number = std::strtoul(start, &end, 10);
            if (end != start && *end == '(') {
                const char* close = std::strchr(end, ')');
                if (close != nullptr) {
                    // The generated source number is meant to lie beyond the list of files, so
                    // messages about wrapper lines come out under this name.
                    const std::string name = file < files.size() ? files[file] : "<generated>";
                    result += name + "(" + std::to_string(number) + ")" + std::string(close + 1) + "\n";
                    continue;
                }
            }
        }
        result += line + "\n";
    }
    return result;
}

// Strings and lists are preceded by their length or count. Any change to the fields or their order
// has to be made in ReadBlob too, with a new kBlobVersion, or older blobs would be read wrongly.
std::vector<std::uint8_t> WriteBlob(const EffectDescription& effect, const std::string& driverIdentity)
{
    Writer writer;
    for (const char c : kMagic)
        writer.U8(static_cast<std::uint8_t>(c));
    writer.U32(kBlobVersion);
    // These two words hold the place at offsets 8 and 12, since neither value is known until the
    // body has been written.
    writer.U32(0); // length, filled in below
    writer.U32(0); // checksum
    writer.String(driverIdentity);
    writer.U32(static_cast<std::uint32_t>(effect.parameters.size()));
    for (const ParameterDescription& parameter : effect.parameters) {
        writer.String(parameter.name);
        writer.U8(static_cast<std::uint8_t>(parameter.type));
        writer.U32(parameter.filter);
        writer.U32(parameter.mipFilter);
        writer.U32(parameter.addressU);
        writer.U32(parameter.addressV);
    }
    writer.U32(static_cast<std::uint32_t>(effect.techniques.size()));
    for (const TechniqueDescription& technique : effect.techniques) {
        writer.String(technique.name);
        writer.U32(static_cast<std::uint32_t>(technique.annotations.size()));
        for (const auto& [name, value] : technique.annotations) {
            writer.String(name);
            writer.U32(static_cast<std::uint32_t>(value));
        }
        writer.U32(static_cast<std::uint32_t>(technique.passes.size()));
        for (const PassDescription& pass : technique.passes) {
            writer.String(pass.name);
            writer.U32(static_cast<std::uint32_t>(pass.states.size()));
            for (const auto& [state, value] : pass.states) {
                writer.U32(state);
                writer.U32(value);
            }
            // The byte before the data tells ReadBlob what follows: 1 for a program binary with
            // its format, 0 for the two sources. A pass with a binary is stored without its
            // sources.
            if (!pass.binary.empty()) {
                writer.U8(1);
                writer.U32(pass.binaryFormat);
                writer.Bytes(pass.binary.data(), pass.binary.size());
            } else {
                writer.U8(0);
                writer.String(pass.vertexSource);
                writer.String(pass.fragmentSource);
            }
        }
    }
    std::vector<std::uint8_t>& bytes = writer.Result();
    // The length counts the whole blob with its header, because ReadBlob compares it with the size
    // it is given.
    const auto length = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t checksum = Checksum(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize);
    for (int i = 0; i < 4; ++i) {
        bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
        bytes[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(checksum >> (8 * i));
    }
    // The name refers to the writer's member, so without the move the return would copy the whole
    // blob.
    return std::move(bytes);
}

// Looks at the first four bytes only, to tell a blob from other data. Null or shorter data gives
// false, and a true result says nothing about the rest.
bool IsBlob(const void* data, std::size_t size)
{
    return data != nullptr && size >= sizeof(kMagic) && std::memcmp(data, kMagic, sizeof(kMagic)) == 0;
}

// The effect is replaced only after everything has been read, so on failure it keeps its former
// content and the message says why. The header is checked before the body, which lets a blob of
// another layout be named as such and not as damaged.
bool ReadBlob(const void* data, std::size_t size, const std::string& driverIdentity, EffectDescription& effect,
              std::string& message)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!IsBlob(data, size)) {
        message = "not a compiled effect";
        return false;
    }
    Reader header(bytes, std::min(size, kHeaderSize));
    std::uint8_t magic = 0;
    std::uint32_t version = 0;
    std::uint32_t length = 0;
    std::uint32_t checksum = 0;
    // Steps over the magic. The results can be ignored because IsBlob has already found these four
    // bytes.
    for (int i = 0; i < 4; ++i)
        header.U8(magic);
    if (!header.U32(version) || !header.U32(length) || !header.U32(checksum)) {
        message = "the compiled effect is truncated";
        return false;
    }
    if (version != kBlobVersion) {
        message = "the compiled effect has version " + std::to_string(version) + ", not " + std::to_string(kBlobVersion);
        return false;
    }
    // Reading the full header has shown that size is at least 16, so the subtractions of
    // kHeaderSize below cannot wrap. A cut-off blob and one with bytes added both fail here.
    if (length != size) {
        message = "the compiled effect is " + std::to_string(size) + " bytes long but says " + std::to_string(length);
        return false;
    }
    if (Checksum(bytes + kHeaderSize, size - kHeaderSize) != checksum) {
        message = "the compiled effect's checksum does not match";
        return false;
    }
    Reader reader(bytes + kHeaderSize, size - kHeaderSize);
    std::string identity;
    if (!reader.String(identity)) {
        message = "the compiled effect is damaged";
        return false;
    }
    // Applies to blobs with sources as well as to those with binaries. At most 200 characters of
    // the stored identity go into the message.
    if (identity != driverIdentity) {
        message = "the compiled effect was made by another driver (" + identity.substr(0, 200) + ")";
        return false;
    }
    EffectDescription result;
    const auto damaged = [&] {
        message = "the compiled effect is damaged";
        return false;
    };
    std::uint32_t count = 0;
    std::size_t passCount = 0;
    // The smallest parameter takes 21 bytes: 4 for the length of the name, 1 for the type and 16
    // for the four sampler settings.
    if (!reader.Count(count, 21))
        return damaged();
    for (std::uint32_t i = 0; i < count; ++i) {
        ParameterDescription parameter;
        std::uint8_t type = 0;
        // The type is compared with Count before the cast, because it later serves as an index
        // into the type arrays.
        if (!reader.String(parameter.name) || !reader.U8(type) || !reader.U32(parameter.filter) ||
            !reader.U32(parameter.mipFilter) || !reader.U32(parameter.addressU) || !reader.U32(parameter.addressV) ||
            type >= static_cast<std::uint8_t>(ParameterType::Count) || !IsIdentifier(parameter.name))
            return damaged();
        parameter.type = static_cast<ParameterType>(type);
        result.parameters.push_back(parameter);
    }
    // Twelve bytes are the length of the name, the number of annotations and the number of passes.
    // An annotation takes at least 8, its name length and its value.
    if (!reader.Count(count, 12))
        return damaged();
    for (std::uint32_t t = 0; t < count; ++t) {
        TechniqueDescription technique;
        std::uint32_t annotations = 0;
        if (!reader.String(technique.name) || !reader.Count(annotations, 8))
            return damaged();
        for (std::uint32_t a = 0; a < annotations; ++a) {
            std::string name;
            std::uint32_t value = 0;
            if (!reader.String(name) || !reader.U32(value))
                return damaged();
            technique.annotations.emplace_back(name, static_cast<std::int32_t>(value));
        }
        std::uint32_t passes = 0;
        // The smallest pass has 9 bytes: the length of its name, the number of states and the kind
        // byte.
        if (!reader.Count(passes, 9))
            return damaged();
        // Summed over all techniques, like the limit in ParseEffect, and tested before the passes
        // are read.
        passCount += passes;
        if (passCount > kMaxPasses) {
            message = "the compiled effect has more than " + std::to_string(kMaxPasses) + " passes";
            return false;
        }
        for (std::uint32_t p = 0; p < passes; ++p) {
            PassDescription pass;
            std::uint32_t states = 0;
            if (!reader.String(pass.name) || !reader.Count(states, 8))
                return damaged();
            for (std::uint32_t s = 0; s < states; ++s) {
                std::uint32_t state = 0;
                std::uint32_t value = 0;
                // Keeps each state number in the result below kRenderStateCount, which the
                // checksum alone cannot ensure.
                if (!reader.U32(state) || !reader.U32(value) || state >= kRenderStateCount)
                    return damaged();
                pass.states.emplace_back(state, value);
            }
            std::uint8_t kind = 0;
            if (!reader.U8(kind))
                return damaged();
            // An empty binary is refused because WriteBlob marks a pass with 1 only when it has
            // one. Kinds other than 0 and 1 count as damage.
            if (kind == 1) {
                if (!reader.U32(pass.binaryFormat) || !reader.Bytes(pass.binary) || pass.binary.empty())
                    return damaged();
            } else if (kind != 0 || !reader.String(pass.vertexSource) || !reader.String(pass.fragmentSource)) {
                return damaged();
            }
            technique.passes.push_back(std::move(pass));
        }
        result.techniques.push_back(std::move(technique));
    }
    // Bytes left over mean that the fields were not read as they were written. An effect without
    // techniques is refused here as it is in ParseEffect.
    if (!reader.AtEnd() || result.techniques.empty())
        return damaged();
    effect = std::move(result);
    return true;
}

} // namespace Platform::GfxInternal
