/*
 * Buffers shader parameters between drawing code and a back-end, and builds nested effects from
 * XML. Every setter goes through Store, which records the value in the map for its kind and marks
 * it dirty; CommitParameters later hands the marked values to the virtual setters and clears the
 * marks. One shared flag tells whether any map may hold a mark, so code that marks an entry must
 * raise it too, or the commit passes the entry by.
 */
#include "engine/engine/rendering/Effect.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/EffectPreprocessor.h"

namespace Engine {

namespace {

// Floating-point inequality component by component, so NaN always counts as changed.
template <std::size_t N>
bool Differs(const std::array<float, N>& a, const std::array<float, N>& b)
{
    // Plain comparison also treats 0.0 and -0.0 as equal, so a change of sign on zero alone is not
    // sent.
    for (std::size_t i = 0; i < N; ++i) {
        if (a[i] != b[i])
            return true;
    }
    return false;
}

} // namespace

Effect::Effect(const std::wstring& name, EffectManager* manager)
    : NamedObject(name)
    , m_manager(manager)
{
}

Effect::~Effect()
{
    BaseManagerSharedPtr<Effect>::Clear();
}

bool Effect::Load(const XML::Node& node)
{
    Object::Load(node);
    ReadEffectMacros(m_macros, node);
    for (const XML::Node* child : node.GetChildren(L"EFFECT")) {
        std::wstring name;
        // The name is checked before anything is created. A child without a name goes on to
        // creation, and one that fails there is dropped without failing the whole load.
        if (child->GetAttribute(name, L"NAME") && !GetSubEffect(name).expired())
            continue;
        if (!m_manager)
            continue;
        const std::shared_ptr<Effect> effect = m_manager->NewEffect();
        if (effect && effect->CreateFromNode(*child))
            Add(effect);
    }
    return true;
}

std::weak_ptr<Effect> Effect::GetSubEffect(const std::wstring& name) const
{
    return Get(name);
}

void Effect::Clear()
{
    BaseManagerSharedPtr<Effect>::Clear();
    m_vector4.clear();
    m_vector3.clear();
    m_vector2.clear();
    m_float.clear();
    m_int.clear();
    m_matrix.clear();
    m_matrix3.clear();
    m_texture.clear();
    // With the maps empty no mark is left to send. The next set of any name counts as new and is
    // sent, even if the back-end still has that value.
    m_anyDirty = false;
}

// Compares with the value last stored, not the one last sent: after a committed 1, setting 2 and
// then 1 sends 1 again. An equal value leaves an earlier dirty mark in place, and several sets
// before a commit send just the last value.
template <class T, class Changed>
void Effect::Store(Cache<T>& cache, const std::wstring& name, const T& value, Changed changed, bool commitNow)
{
    const auto found = cache.find(name);
    if (found == cache.end()) {
        cache.emplace(name, Entry<T>{value, true});
        m_anyDirty = true;
    } else if (changed(found->second.value, value)) {
        found->second.value = value;
        found->second.dirty = true;
        m_anyDirty = true;
    }
    if (commitNow)
        CommitParameters();
}

void Effect::SetVector4(const std::wstring& name, const Vector4& value, bool commitNow)
{
    Store(m_vector4, name, value, Differs<4>, commitNow);
}

void Effect::SetVector3(const std::wstring& name, const Vector3& value, bool commitNow)
{
    Store(m_vector3, name, value, Differs<3>, commitNow);
}

void Effect::SetVector2(const std::wstring& name, const Vector2& value, bool commitNow)
{
    Store(m_vector2, name, value, Differs<2>, commitNow);
}

void Effect::SetMatrix(const std::wstring& name, const Matrix& value, bool commitNow)
{
    Store(m_matrix, name, value, [](const Matrix&, const Matrix&) { return true; }, commitNow);
}

void Effect::SetMatrix3(const std::wstring& name, const Matrix3& value, bool commitNow)
{
    Store(m_matrix3, name, value, [](const Matrix3&, const Matrix3&) { return true; }, commitNow);
}

void Effect::SetFloat(const std::wstring& name, float value, bool commitNow)
{
    Store(m_float, name, value, [](float a, float b) { return a != b; }, commitNow);
}

void Effect::SetInt(const std::wstring& name, std::int32_t value, bool commitNow)
{
    Store(m_int, name, value, [](std::int32_t a, std::int32_t b) { return a != b; }, commitNow);
}

void Effect::SetTexture(const std::wstring& name, const std::shared_ptr<Texture2D>& texture, bool commitNow)
{
    const std::weak_ptr<Texture2D> value = texture;
    const auto changed = [](const std::weak_ptr<Texture2D>& stored, const std::weak_ptr<Texture2D>& offered) {
        // Comparing locked pointers makes a destroyed texture count as null, so a new texture that
        // reuses its address is still seen as a change.
        return stored.lock() != offered.lock();
    };
    Store(m_texture, name, value, changed, commitNow);
}

void Effect::CommitParameters()
{
    if (m_anyDirty) {
        // This flag and each entry's mark are cleared before the setters run, so a mark raised
        // again during a setter call is not wiped out afterwards.
        m_anyDirty = false;
        const auto send = [](auto& cache, const auto& setter) {
            for (auto& [name, entry] : cache) {
                if (entry.dirty) {
                    entry.dirty = false;
                    setter(name, entry.value);
                }
            }
        };
        send(m_vector4, [this](const std::wstring& name, const Vector4& v) { setVector4Impl(name, v); });
        send(m_vector3, [this](const std::wstring& name, const Vector3& v) { setVector3Impl(name, v); });
        send(m_vector2, [this](const std::wstring& name, const Vector2& v) { setVector2Impl(name, v); });
        send(m_float, [this](const std::wstring& name, float v) { setFloatImpl(name, v); });
        send(m_int, [this](const std::wstring& name, std::int32_t v) { setIntImpl(name, v); });
        send(m_matrix, [this](const std::wstring& name, const Matrix& v) { setMatrixImpl(name, v); });
        send(m_matrix3, [this](const std::wstring& name, const Matrix3& v) { setMatrix3Impl(name, v); });
        send(m_texture, [this](const std::wstring& name, const std::weak_ptr<Texture2D>& v) {
            // A texture destroyed since it was set reaches the back-end as null.
            setTextureImpl(name, v.lock());
        });
    }
    // Runs even when nothing was dirty, so a back-end can count on it at each commit.
    CommitChanges();
}

std::vector<std::wstring> Effect::MarkTexturesDirty()
{
    std::vector<std::wstring> names;
    names.reserve(m_texture.size());
    for (auto& entry : m_texture) {
        // Nothing is sent here; the values go out with the next CommitParameters.
        entry.second.dirty = true;
        m_anyDirty = true;
        names.push_back(entry.first);
    }
    return names;
}

EffectMacroList Effect::GetMacros() const
{
    EffectMacroList macros;
    if (m_manager)
        macros = m_manager->GetDefaultMacros();
    // The order matters: the preprocessor lets the later entry of a name win, so with a default of
    // A as 1 and an own A as 2, the effect sees 2.
    macros.insert(macros.end(), m_macros.begin(), m_macros.end());
    return macros;
}

std::wstring Effect::Preprocess(const std::wstring& source) const
{
    return PreprocessEffectSource(source, GetMacros());
}

} // namespace Engine
