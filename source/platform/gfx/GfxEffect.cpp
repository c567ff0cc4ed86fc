/*
 * Turns effect descriptions, parsed from text or read from a blob, into linked OpenGL programs and
 * samplers, and plays their passes on a GfxDevice. CreateEffect fills an EffectData and hands it
 * to a GfxEffect, while GfxEffectCompiler runs the same program build only to write a blob.
 * Drawing follows Begin, BeginPass, draws, EndPass, End. The value setters change memory on the
 * CPU only; BeginPass and CommitChanges copy the values into an EffectBinding and submit it to the
 * device core. Parameters are matched by index: the description's list, the values and each pass's
 * uniform locations run in the same order.
 */
#include "platform/gfx/GfxEffect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "platform/gfx/GfxBuffer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxEffectInclude.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/internal/DeviceCore.h"
#include "platform/gfx/internal/EffectDescription.h"
#include "platform/gfx/internal/EffectPreprocessor.h"

namespace Platform {

using GfxInternal::ContextScope;
using GfxInternal::DeviceCore;
using GfxInternal::EffectDescription;
using GfxInternal::ParameterType;

namespace GfxInternal {

// The parameter's type decides which members count: integer for Int, values for the float types,
// and texture, sampler and unit for Texture. Matrices lie in values row by row.
struct ParameterValue {
    float values[16] = {};
    std::int32_t integer = 0;
    GfxTexture* texture = nullptr;
    GLuint sampler = 0;
    GLint unit = -1;
};

// GetAnnotationByName hands out its address as the handle, so the vector that holds it must not
// change once the effect exists.
struct Annotation {
    std::string name;
    std::int32_t value = 0;
};

// Holds one location per effect parameter, in the description's order; -1 marks a parameter this
// program does not use.
struct Pass {
    GLuint program = 0;
    std::vector<GLint> locations;
};

// Its address is the technique handle callers keep, and its place in the vector is also its index
// in description.techniques.
struct Technique {
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<Pass> passes;
};

struct EffectData {
    // A plain pointer; the reference that keeps the device alive is taken in GfxEffect's
    // constructor and dropped in its destructor.
    GfxDevice* device = nullptr;
    std::shared_ptr<DeviceCore> core;
    // Hashed into the key of each binding, to tell this effect's bindings from those of another
    // effect with equal values.
    const std::uint64_t serial = NextSerial();
    EffectDescription description;
    std::vector<ParameterValue> values;
    std::vector<Technique> techniques;
    // Points into techniques; subtracting techniques.data() gives the index that finds the
    // matching description.
    const Technique* current = nullptr;
    bool begun = false;
    // -1 except between BeginPass and EndPass, which is how CommitChanges and EndPass know whether
    // a pass is open.
    std::int32_t activePass = -1;
    bool saveStates = true;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> savedStates;
};

namespace {

// Returns a shader the caller must delete or hand on, or 0 after appending the compile errors to
// log. The files go to MapShaderLog with the driver's message.
GLuint CompileStage(GLenum kind, const std::string& source, const std::vector<std::string>& files, std::string& log)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return shader;
    GLint size = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
    // The reported length counts the terminating null and is 0 when there is no log, so at least
    // one character is allocated and the strlen below trims the rest. A log of "bad" reports 4 and
    // ends as 3 characters.
    std::string message(static_cast<std::size_t>(std::max(size, 1)), '\0');
    glGetShaderInfoLog(shader, size, nullptr, message.data());
    message.resize(std::strlen(message.c_str()));
    log += MapShaderLog(message, files);
    glDeleteShader(shader);
    return 0;
}

// Asked before glProgramBinary, which raises a GL error for a format the driver does not list.
bool BinaryFormatOffered(GLenum format)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    // glGetIntegerv writes as many values as the driver has formats, with no bound, so a count
    // above the array's 64 has to be turned away before the second query.
    if (count <= 0 || count > 64)
        return false;
    GLint formats[64] = {};
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats);
    return std::find(formats, formats + count, static_cast<GLint>(format)) != formats + count;
}

} // namespace

// Builds every pass's program: from its binary when there is one, else from its sources. With
// keepBinaries the passes get their program binaries written back. Runs inside a ContextScope.
bool BuildPrograms(DeviceCore& core, EffectDescription& description, const std::vector<std::string>& files,
                   bool keepBinaries, std::vector<Technique>& techniques, std::string& log)
{
    // On each failing return the technique under construction is pushed first, so the caller's
    // DeletePrograms reaches the programs made so far. A caller must therefore call DeletePrograms
    // after a failure too.
    for (TechniqueDescription& techniqueDescription : description.techniques) {
        Technique technique;
        technique.name = techniqueDescription.name;
        for (const auto& [name, value] : techniqueDescription.annotations)
            technique.annotations.push_back(Annotation{name, value});
        for (PassDescription& passDescription : techniqueDescription.passes) {
            Pass pass;
            pass.program = glCreateProgram();
            // Stored before anything can fail, so the new program is already owned by the
            // technique. This is a copy; the locations are added further down to the stored
            // element, not to the local pass.
            technique.passes.push_back(pass);
            const GLuint program = pass.program;
            if (!passDescription.binary.empty()) {
                if (!BinaryFormatOffered(passDescription.binaryFormat)) {
                    log += "pass " + passDescription.name + ": the driver does not offer the program binary's format\n";
                    techniques.push_back(std::move(technique));
                    return false;
                }
                // Loading a binary also sets the link status, so a driver that rejects it is
                // caught by the same check that serves programs linked from source.
                glProgramBinary(program, passDescription.binaryFormat, passDescription.binary.data(),
                                static_cast<GLsizei>(passDescription.binary.size()));
            } else {
                const GLuint vertex = CompileStage(GL_VERTEX_SHADER, passDescription.vertexSource, files, log);
                const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, passDescription.fragmentSource, files, log);
                // Both stages are compiled before either is checked, so one failed build reports
                // the errors of both. glDeleteShader ignores 0, so the stage that failed needs no
                // test.
                if (vertex == 0 || fragment == 0) {
                    glDeleteShader(vertex);
                    glDeleteShader(fragment);
                    techniques.push_back(std::move(technique));
                    return false;
                }
                // The hint takes effect at the next link, so it has to be set before LinkStages.
                if (keepBinaries && core.programBinaries)
                    glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
                LinkStages(program, vertex, fragment);
            }
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            if (linked != GL_TRUE) {
                GLint size = 0;
                glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
                std::string message(static_cast<std::size_t>(std::max(size, 1)), '\0');
                glGetProgramInfoLog(program, size, nullptr, message.data());
                message.resize(std::strlen(message.c_str()));
                log += "pass " + passDescription.name + ": the program does not link: " + message + "\n";
                techniques.push_back(std::move(technique));
                return false;
            }
            // Only passes just built from source are read back; one that came with a binary keeps
            // it.
            if (keepBinaries && core.programBinaries && passDescription.binary.empty()) {
                GLint size = 0;
                glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &size);
                // A driver may report no binary for the program. The pass then keeps an empty
                // binary, and CompileEffect leaves its sources in the blob.
                if (size > 0) {
                    std::vector<std::uint8_t> binary(static_cast<std::size_t>(size));
                    GLenum format = 0;
                    GLsizei written = 0;
                    glGetProgramBinary(program, size, &written, &format, binary.data());
                    if (written > 0) {
                        binary.resize(static_cast<std::size_t>(written));
                        passDescription.binary = std::move(binary);
                        passDescription.binaryFormat = format;
                    }
                }
            }
            // A location is stored for each parameter, even when it is -1, because Upload uses the
            // parameter's index to look it up.
            Pass& stored = technique.passes.back();
            for (const ParameterDescription& parameter : description.parameters)
                stored.locations.push_back(glGetUniformLocation(program, parameter.name.c_str()));
        }
        techniques.push_back(std::move(technique));
    }
    return true;
}

// Needs the GL context current. The list is emptied as well, so a second call deletes nothing
// twice.
void DeletePrograms(std::vector<Technique>& techniques)
{
    for (Technique& technique : techniques) {
        for (Pass& pass : technique.passes)
            glDeleteProgram(pass.program);
    }
    techniques.clear();
}

} // namespace GfxInternal

namespace {

using GfxInternal::EffectData;

// D3DTADDRESS_CLAMP and any value without a case of its own clamp to the edge.
GLint AddressMode(std::uint32_t address)
{
    switch (address) {
    case D3DTADDRESS_WRAP: return GL_REPEAT;
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_CLAMP_TO_EDGE;
    }
}

// Callers may pass null when they want no messages. Empty text stores a null buffer, which is how
// the entry points clear the output before they do any work.
void Report(GfxBuffer** messages, const std::string& text)
{
    if (messages != nullptr)
        *messages = text.empty() ? nullptr : GfxBuffer::FromText(text);
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Returns the index of the first parameter with exactly this name, or -1 for a null or unknown
// name; callers must test for -1 before using it as an index.
std::int32_t FindParameter(const EffectData& data, const char* name)
{
    if (name == nullptr)
        return -1;
    const auto& parameters = data.description.parameters;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// glUniform calls write to the current program, so the pass's program must be in use already.
// values, pass.locations and description.parameters must have equal lengths.
void Upload(const GfxInternal::Pass& pass, const EffectDescription& description,
            const std::vector<GfxInternal::ParameterValue>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        const GLint location = pass.locations[i];
        const GfxInternal::ParameterValue& value = values[i];
        const ParameterType type = description.parameters[i].type;
        // Binding comes before the location test, so each texture parameter's unit gets its
        // texture and sampler even when this pass does not read it. An empty slot binds texture 0,
        // which removes what an earlier binding left on the unit.
        if (type == ParameterType::Texture) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(value.unit));
            glBindTexture(GL_TEXTURE_2D, value.texture != nullptr ? value.texture->Data().glTexture : 0);
            glBindSampler(static_cast<GLuint>(value.unit), value.sampler);
        }
        if (location < 0)
            continue;
        switch (type) {
        case ParameterType::Int: glUniform1i(location, value.integer); break;
        case ParameterType::Float: glUniform1f(location, value.values[0]); break;
        case ParameterType::Float2: glUniform2fv(location, 1, value.values); break;
        case ParameterType::Float3: glUniform3fv(location, 1, value.values); break;
        case ParameterType::Float4: glUniform4fv(location, 1, value.values); break;
        // GL_TRUE transposes on upload, because the values are stored by rows and GLSL matrices by
        // columns: in a 4x4, values[3] is row 0, column 3, and arrives as m[3][0].
        case ParameterType::Float3x3: glUniformMatrix3fv(location, 1, GL_TRUE, value.values); break;
        case ParameterType::Float4x4: glUniformMatrix4fv(location, 1, GL_TRUE, value.values); break;
        case ParameterType::Texture: glUniform1i(location, value.unit); break;
        case ParameterType::Count: break;
        }
    }
}

// The number of bytes a parameter of the type takes.
std::uint32_t ValueBytes(ParameterType type)
{
    switch (type) {
    case ParameterType::Int:
    case ParameterType::Float: return 4;
    case ParameterType::Float2: return 8;
    case ParameterType::Float3: return 12;
    case ParameterType::Float4: return 16;
    case ParameterType::Float3x3: return 36;
    case ParameterType::Float4x4: return 64;
    // Textures end here; SetValue takes 0 to mean that the parameter cannot be set from raw bytes.
    default: return 0;
    }
}

// The begun pass with a copy of the effect's values, holding the effect (and with it the
// program and samplers) and the textures while a frame keeps it.
class EffectBinding final : public GfxInternal::ProgramBinding {
public:
    // The values are copied, so setters called later do not alter a frame already recorded, while
    // the description and pass are references that stay valid through the effect reference taken
    // here. A pass must be active, since activePass is used as an index. The key hashes effect,
    // technique, pass and values, so equal keys stand for the same drawing inputs.
    EffectBinding(GfxEffect& effect, const EffectData& data)
        : m_effect(&effect)
        , m_description(data.description)
        , m_pass(data.current->passes[static_cast<std::size_t>(data.activePass)])
        , m_values(data.values)
    {
        GfxInternal::KeyHash hash;
        hash.Add(data.serial);
        hash.Add(static_cast<std::uint64_t>(data.current - data.techniques.data()));
        hash.Add(static_cast<std::uint64_t>(data.activePass));
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            const GfxInternal::ParameterValue& value = m_values[i];
            const ParameterType type = m_description.parameters[i].type;
            if (type == ParameterType::Texture) {
                // A texture enters the key by its serial, with 0 for an empty slot.
                hash.Add(value.texture != nullptr ? value.texture->Data().serial : 0);
                if (value.texture != nullptr) {
                    value.texture->AddRef();
                    textures.push_back(value.texture);
                }
            } else if (type == ParameterType::Int) {
                hash.Add(static_cast<std::uint32_t>(value.integer));
            } else {
                // Hashes only the bytes the type uses, for example 12 of the 64 for a Float3.
                hash.AddBytes(value.values, ValueBytes(type));
            }
        }
        key = hash.Value();
        effect.AddRef();
    }
    // Gives back each reference the constructor took. The effect goes last, because its release
    // may destroy the data that m_description and m_pass refer to.
    ~EffectBinding() override
    {
        for (GfxTexture* texture : textures)
            texture->Release();
        m_effect->Release();
    }
    EffectBinding(const EffectBinding&) = delete;
    EffectBinding& operator=(const EffectBinding&) = delete;

    // The program is made current first, since Upload sets uniforms on whichever program is in
    // use.
    std::uint32_t Apply() const override
    {
        glUseProgram(m_pass.program);
        Upload(m_pass, m_description, m_values);
        return m_pass.program;
    }

private:
    GfxEffect* m_effect;
    // This and m_pass point into the effect's own data, so they are valid only while m_effect
    // holds its reference.
    const EffectDescription& m_description;
    const GfxInternal::Pass& m_pass;
    const std::vector<GfxInternal::ParameterValue> m_values;
};

} // namespace

GfxEffect::GfxEffect(std::unique_ptr<EffectData> data)
    : m_data(std::move(data))
{
    m_data->device->AddRef();
}

// Closes an effect still begun, so the saved render states go back to the device, and only then
// frees the textures, samplers and programs.
GfxEffect::~GfxEffect()
{
    {
        // Deleting GL objects needs the current context. The scope closes before the device is
        // released below, as that may be the device's last reference.
        ContextScope scope(*m_data->core);
        if (m_data->begun)
            End();
        for (GfxInternal::ParameterValue& value : m_data->values) {
            if (value.texture != nullptr)
                value.texture->Release();
            if (value.sampler != 0)
                glDeleteSamplers(1, &value.sampler);
        }
        GfxInternal::DeletePrograms(m_data->techniques);
    }
    m_data->device->Release();
}

// The handle is the address of the stored technique, valid as long as this effect lives.
GfxEffectHandle GfxEffect::GetTechniqueByName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const GfxInternal::Technique& technique : m_data->techniques) {
        if (technique.name == name)
            return &technique;
    }
    return nullptr;
}

GfxEffectHandle GfxEffect::GetTechnique(std::uint32_t index) const
{
    return index < m_data->techniques.size() ? &m_data->techniques[index] : nullptr;
}

// Null until SetTechnique succeeds or Begin falls back to the first technique.
GfxEffectHandle GfxEffect::GetCurrentTechnique() const
{
    return m_data->current;
}

// Compares the handle by address with this effect's own techniques before it is read as anything.
// Whatever matches none is then read as text, so it must point to a null-terminated name.
GfxResult GfxEffect::SetTechnique(GfxEffectHandle technique)
{
    if (technique == nullptr)
        return D3DERR_INVALIDCALL;
    for (const GfxInternal::Technique& candidate : m_data->techniques) {
        if (&candidate == technique) {
            m_data->current = &candidate;
            return D3D_OK;
        }
    }
    // D3DX accepts a name where a handle goes.
    GfxEffectHandle named = GetTechniqueByName(static_cast<const char*>(technique));
    if (named == nullptr)
        return D3DERR_INVALIDCALL;
    m_data->current = static_cast<const GfxInternal::Technique*>(named);
    return D3D_OK;
}

GfxEffectHandle GfxEffect::GetAnnotationByName(GfxEffectHandle technique, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const GfxInternal::Technique& candidate : m_data->techniques) {
        if (&candidate != technique)
            continue;
        for (const GfxInternal::Annotation& annotation : candidate.annotations) {
            if (annotation.name == name)
                return &annotation;
        }
    }
    return nullptr;
}

// Looks the handle up by address among all techniques' annotations instead of dereferencing it, so
// a pointer that is not one of them gives D3DERR_INVALIDCALL.
GfxResult GfxEffect::GetInt(GfxEffectHandle annotation, std::int32_t* value) const
{
    if (annotation == nullptr || value == nullptr)
        return D3DERR_INVALIDCALL;
    for (const GfxInternal::Technique& technique : m_data->techniques) {
        for (const GfxInternal::Annotation& candidate : technique.annotations) {
            if (&candidate == annotation) {
                *value = candidate.value;
                return D3D_OK;
            }
        }
    }
    return D3DERR_INVALIDCALL;
}

// Without a chosen technique the first one is used; an effect with none, or one already begun, is
// refused. Unless D3DXFX_DONOTSAVESTATE is given, it records the current value of each state that
// any pass of the technique sets, for End to restore.
GfxResult GfxEffect::Begin(std::uint32_t* passes, std::uint32_t flags)
{
    EffectData& data = *m_data;
    if (data.current == nullptr && !data.techniques.empty())
        data.current = &data.techniques.front();
    if (data.current == nullptr || data.begun)
        return D3DERR_INVALIDCALL;
    data.begun = true;
    data.saveStates = (flags & D3DXFX_DONOTSAVESTATE) == 0;
    data.savedStates.clear();
    if (data.saveStates) {
        // BuildPrograms keeps the description's order, so the same index finds the technique's
        // description, which holds the pass states.
        const auto index = static_cast<std::size_t>(data.current - data.techniques.data());
        for (const GfxInternal::PassDescription& pass : data.description.techniques[index].passes) {
            for (const auto& [state, value] : pass.states) {
                std::uint32_t old = 0;
                data.device->GetRenderState(state, &old);
                data.savedStates.emplace_back(state, old);
            }
        }
    }
    if (passes != nullptr)
        *passes = static_cast<std::uint32_t>(data.current->passes.size());
    return D3D_OK;
}

// Fails outside Begin and End, while another pass is open, or for an index past the last pass.
GfxResult GfxEffect::BeginPass(std::uint32_t pass)
{
    EffectData& data = *m_data;
    if (!data.begun || data.activePass >= 0 || pass >= data.current->passes.size())
        return D3DERR_INVALIDCALL;
    // One lock spans the states, the program and the binding, so device calls from another thread
    // cannot fall between them.
    GfxInternal::DeviceLock lock(*data.core);
    const auto index = static_cast<std::size_t>(data.current - data.techniques.data());
    for (const auto& [state, value] : data.description.techniques[index].passes[pass].states)
        data.device->SetRenderState(state, value);
    // Has to be set before SubmitBinding, because EffectBinding picks its pass by activePass.
    data.activePass = static_cast<std::int32_t>(pass);
    data.core->program = data.current->passes[pass].program;
    SubmitBinding();
    return D3D_OK;
}

// Needed after changing a value inside an open pass: the binding in use holds a copy from
// BeginPass, so draws would go on with the old values.
GfxResult GfxEffect::CommitChanges()
{
    if (m_data->activePass < 0)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_data->core);
    SubmitBinding();
    return D3D_OK;
}

// Leaves the pass's render states as they are; End puts them back. Dropping the core's binding
// does not destroy it while a recorded command still shares it.
GfxResult GfxEffect::EndPass()
{
    if (m_data->activePass < 0)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_data->core);
    m_data->activePass = -1;
    m_data->core->program = 0;
    m_data->core->binding.reset();
    return D3D_OK;
}

// Makes a fresh binding each time, because an earlier one may still belong to recorded draws. The
// core and the recorded command share it. Call it only with a pass active and the device lock
// held.
void GfxEffect::SubmitBinding()
{
    DeviceCore& core = *m_data->core;
    core.binding = std::make_shared<const EffectBinding>(*this, *m_data);
    GfxInternal::FrameCommand command(GfxInternal::FrameCommand::Kind::Program);
    command.program = core.binding;
    core.Submit(std::move(command));
}

GfxResult GfxEffect::End()
{
    EffectData& data = *m_data;
    if (!data.begun)
        return D3DERR_INVALIDCALL;
    // A pass left open is closed first, so its program and binding do not outlive the effect's
    // Begin and End.
    if (data.activePass >= 0)
        EndPass();
    // Put back in reverse, so a state two passes set ends with its value from before Begin.
    for (auto saved = data.savedStates.rbegin(); saved != data.savedStates.rend(); ++saved)
        data.device->SetRenderState(saved->first, saved->second);
    data.savedStates.clear();
    data.begun = false;
    return D3D_OK;
}

// Copies raw bytes without conversion, never more than the parameter's type holds. Fewer bytes
// change only the front: 4 bytes into a Float4 set x and leave y, z and w. Inside an open pass the
// change needs CommitChanges to be drawn.
GfxResult GfxEffect::SetValue(const char* name, const void* value, std::uint32_t bytes)
{
    const std::int32_t index = FindParameter(*m_data, name);
    if (index < 0 || value == nullptr)
        return D3DERR_INVALIDCALL;
    const auto i = static_cast<std::size_t>(index);
    const ParameterType type = m_data->description.parameters[i].type;
    const std::uint32_t size = ValueBytes(type);
    if (size == 0)
        return D3DERR_INVALIDCALL;
    GfxInternal::ParameterValue& target = m_data->values[i];
    if (type == ParameterType::Int)
        std::memcpy(&target.integer, value, std::min(bytes, size));
    else
        std::memcpy(target.values, value, std::min(bytes, size));
    return D3D_OK;
}

// Reads as many floats as the parameter takes, at most four; for a Float3, 12 of the 16 bytes are
// copied and w is dropped.
GfxResult GfxEffect::SetVector(const char* name, const float* vector4)
{
    return SetValue(name, vector4, 16);
}

GfxResult GfxEffect::SetMatrix(const char* name, const float* matrix4x4)
{
    return SetValue(name, matrix4x4, 64);
}

// SetValue copies bits, so an Int parameter needs a real conversion first, which cuts off the
// fraction: 2.9 is stored as 2. An unknown name falls through to SetValue, which refuses it.
GfxResult GfxEffect::SetFloat(const char* name, float value)
{
    const std::int32_t index = FindParameter(*m_data, name);
    if (index >= 0 && m_data->description.parameters[static_cast<std::size_t>(index)].type == ParameterType::Int)
        return SetInt(name, static_cast<std::int32_t>(value));
    return SetValue(name, &value, 4);
}

// The counterpart of SetFloat: for a parameter that is not an Int, 3 is stored as 3.0f. In a
// vector or matrix only the first element changes.
GfxResult GfxEffect::SetInt(const char* name, std::int32_t value)
{
    const std::int32_t index = FindParameter(*m_data, name);
    if (index >= 0 && m_data->description.parameters[static_cast<std::size_t>(index)].type != ParameterType::Int) {
        const auto converted = static_cast<float>(value);
        return SetValue(name, &converted, 4);
    }
    return SetValue(name, &value, 4);
}

GfxResult GfxEffect::SetTexture(const char* name, GfxTexture* texture)
{
    const std::int32_t index = FindParameter(*m_data, name);
    if (index < 0 || m_data->description.parameters[static_cast<std::size_t>(index)].type != ParameterType::Texture)
        return D3DERR_INVALIDCALL;
    GfxTexture*& slot = m_data->values[static_cast<std::size_t>(index)].texture;
    // The new reference is taken before the old one is dropped, so setting the texture already in
    // the slot cannot destroy it. Null empties the slot.
    if (texture != nullptr)
        texture->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = texture;
    return D3D_OK;
}

// Keeps programs, samplers and values as they are, so callers that follow the D3DX lost-device
// sequence need not set them again.
GfxResult GfxEffect::OnLostDevice()
{
    return D3D_OK;
}

GfxResult GfxEffect::OnResetDevice()
{
    return D3D_OK;
}

namespace {

// The files stay beside the description because shader errors appear only when the programs are
// built, and CompileStage needs them to map the messages.
struct EffectSource {
    EffectDescription description;
    std::vector<std::string> files;
};

// Preprocesses and reads an effect text; false with the messages when it has errors.
bool ReadSource(const char* text, std::uint32_t length, const GfxMacro* macros, GfxEffectInclude* include,
                EffectSource& source, std::string& messages)
{
    // The text is taken by its length, so it needs no terminating null.
    GfxInternal::PreprocessedSource preprocessed = GfxInternal::Preprocess(std::string(text, length), "", macros, include);
    if (!preprocessed.errors.empty()) {
        messages = Join(preprocessed.errors);
        return false;
    }
    std::vector<std::string> errors;
    if (!GfxInternal::ParseEffect(preprocessed, source.description, errors)) {
        messages = Join(errors);
        return false;
    }
    source.files = preprocessed.files;
    return true;
}

} // namespace

// Takes either a blob or effect text and tells them apart by content. Bad input gives
// D3DXERR_INVALIDDATA for a blob and E_FAIL for text, with the reason in messages. The macros and
// include are used for text only.
GfxResult CreateEffect(GfxDevice* device, const void* data, std::uint32_t length, const GfxMacro* macros,
                       GfxEffectInclude* include, std::uint32_t, void*, GfxEffect** effect, GfxBuffer** messages)
{
    // Clears the output before the argument checks, so a caller that looks at messages after any
    // failure finds null or a real buffer.
    Report(messages, {});
    if (device == nullptr || data == nullptr || effect == nullptr || length == 0)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    auto effectData = std::make_unique<EffectData>();
    effectData->device = device;
    effectData->core = device->SharedCore();
    std::vector<std::string> files;
    std::string message;
    if (GfxInternal::IsBlob(data, length)) {
        if (!GfxInternal::ReadBlob(data, length, effectData->core->driverIdentity, effectData->description, message)) {
            Report(messages, message + "\n");
            return D3DXERR_INVALIDDATA;
        }
    } else {
        EffectSource source;
        if (!ReadSource(static_cast<const char*>(data), length, macros, include, source, message)) {
            Report(messages, message);
            return E_FAIL;
        }
        effectData->description = std::move(source.description);
        files = std::move(source.files);
    }
    ContextScope scope(*effectData->core);
    // For a blob, files is empty. Passes that carry binaries load them, and passes that carry
    // sources are compiled here.
    if (!GfxInternal::BuildPrograms(*effectData->core, effectData->description, files, false, effectData->techniques,
                                    message)) {
        GfxInternal::DeletePrograms(effectData->techniques);
        Report(messages, message);
        return GfxInternal::IsBlob(data, length) ? D3DXERR_INVALIDDATA : E_FAIL;
    }
    GLint unit = 0;
    effectData->values.resize(effectData->description.parameters.size());
    for (std::size_t i = 0; i < effectData->values.size(); ++i) {
        const GfxInternal::ParameterDescription& parameter = effectData->description.parameters[i];
        if (parameter.type != ParameterType::Texture)
            continue;
        GfxInternal::ParameterValue& value = effectData->values[i];
        // Units count texture parameters only: with the types Float4, Texture, Int, Texture, the
        // textures get units 0 and 1. Other parameters keep -1.
        value.unit = unit++;
        glGenSamplers(1, &value.sampler);
        const bool point = parameter.filter == D3DTEXF_POINT;
        GLint minFilter = point ? GL_NEAREST : GL_LINEAR;
        // With D3DTEXF_NONE only the base level is sampled. Any other mip filter blends between
        // two levels, and point then affects only the choice of texel within each level.
        if (parameter.mipFilter != D3DTEXF_NONE)
            minFilter = point ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
        glSamplerParameteri(value.sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(value.sampler, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(value.sampler, GL_TEXTURE_WRAP_S, AddressMode(parameter.addressU));
        glSamplerParameteri(value.sampler, GL_TEXTURE_WRAP_T, AddressMode(parameter.addressV));
    }
    // OpenGL 3.3 guarantees a fragment shader no more than 16 texture units. The samplers exist by
    // now, so they are deleted here together with the programs; the 0 of other parameters is
    // ignored.
    if (unit > 16) {
        Report(messages, "the effect has more than 16 textures\n");
        for (GfxInternal::ParameterValue& value : effectData->values)
            glDeleteSamplers(1, &value.sampler);
        GfxInternal::DeletePrograms(effectData->techniques);
        return E_FAIL;
    }
    *effect = new GfxEffect(std::move(effectData));
    return D3D_OK;
}

// Keeps the parsed source, so CompileEffect can run more than once without preprocessing again.
struct GfxEffectCompiler::State {
    GfxDevice* device = nullptr;
    EffectSource source;
};

// Holds a device reference, because CompileEffect uses the device's core each time it is called.
GfxEffectCompiler::GfxEffectCompiler(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
    m_state->device->AddRef();
}

GfxEffectCompiler::~GfxEffectCompiler()
{
    m_state->device->Release();
}

// Only preprocesses and parses, with no GL work, so errors in the shaders themselves show up
// later, in CompileEffect.
GfxResult CreateEffectCompiler(GfxDevice* device, const char* source, std::uint32_t length, const GfxMacro* macros,
                               GfxEffectInclude* include, std::uint32_t, GfxEffectCompiler** compiler,
                               GfxBuffer** messages)
{
    Report(messages, {});
    if (device == nullptr || source == nullptr || compiler == nullptr)
        return D3DERR_INVALIDCALL;
    *compiler = nullptr;
    auto state = std::make_unique<GfxEffectCompiler::State>();
    state->device = device;
    std::string message;
    if (!ReadSource(source, length, macros, include, state->source, message)) {
        Report(messages, message);
        return E_FAIL;
    }
    *compiler = new GfxEffectCompiler(std::move(state));
    return D3D_OK;
}

// Builds the programs only to prove that they compile and link and to collect their binaries, then
// deletes them; the result is the blob that CreateEffect accepts.
GfxResult GfxEffectCompiler::CompileEffect(std::uint32_t, GfxBuffer** effect, GfxBuffer** messages)
{
    Report(messages, {});
    if (effect == nullptr)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    GfxInternal::DeviceCore& core = m_state->device->Core();
    // Works on a copy, since the build writes binaries into it and the sources are cleared below.
    // The compiler's own description stays whole for the next call.
    EffectDescription description = m_state->source.description;
    std::vector<GfxInternal::Technique> techniques;
    std::string log;
    bool built = false;
    {
        ContextScope scope(core);
        built = GfxInternal::BuildPrograms(core, description, m_state->source.files, true, techniques, log);
        // Runs after success and failure alike, while the context is still current.
        GfxInternal::DeletePrograms(techniques);
    }
    if (!built) {
        Report(messages, log);
        return E_FAIL;
    }
    // With binaries the sources are not needed; without, they are what the effect is made from.
    for (GfxInternal::TechniqueDescription& technique : description.techniques) {
        for (GfxInternal::PassDescription& pass : technique.passes) {
            // Decided pass by pass, so one blob may hold binaries for some passes and sources for
            // others.
            if (!pass.binary.empty()) {
                pass.vertexSource.clear();
                pass.fragmentSource.clear();
            }
        }
    }
    *effect = GfxBuffer::FromBytes(GfxInternal::WriteBlob(description, core.driverIdentity));
    // The build adds to log only when it fails, so after success this leaves messages null.
    Report(messages, log);
    return D3D_OK;
}

} // namespace Platform
