#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/rendering/EffectMacro.h"

namespace Engine {

class EffectManager;
class Texture2D;

// A named shader program with its own macros, the effects nested in it (held by its registry)
// and a parameter cache. Drawing code sets parameters by name; only values that changed reach
// the back-end, in one fixed order, when the caller commits.
class Effect : public NamedObject, public BaseManagerSharedPtr<Effect> {
public:
    using Vector4 = std::array<float, 4>;
    using Vector3 = std::array<float, 3>;
    using Vector2 = std::array<float, 2>;
    using Matrix = std::array<float, 16>;
    using Matrix3 = std::array<float, 9>;

    Effect(const std::wstring& name, EffectManager* manager);
    ~Effect() override;

    // Reads the name, appends the own "MACRO" entries and loads the "EFFECT" children as
    // sub-effects made by the manager; a name already held is skipped.
    bool Load(const XML::Node& node) override;

    virtual bool CreateFromString(const std::wstring& source, bool precompiled) = 0;
    virtual bool CreateFromNode(const XML::Node& node) = 0;
    virtual void* GetNativeEffect() const = 0;
    virtual std::weak_ptr<Effect> GetSubEffect(const std::wstring& name) const;

    // Empties the sub-effects and every cache; the own macros stay.
    void Clear() override;

    // commitNow commits every dirty entry of every kind.
    void SetVector4(const std::wstring& name, const Vector4& value, bool commitNow = false);
    void SetVector3(const std::wstring& name, const Vector3& value, bool commitNow = false);
    void SetVector2(const std::wstring& name, const Vector2& value, bool commitNow = false);
    // Matrices are not compared: every set sends them again.
    void SetMatrix(const std::wstring& name, const Matrix& value, bool commitNow = false);
    void SetMatrix3(const std::wstring& name, const Matrix3& value, bool commitNow = false);
    void SetFloat(const std::wstring& name, float value, bool commitNow = false);
    void SetInt(const std::wstring& name, std::int32_t value, bool commitNow = false);
    // The texture is held weakly; it counts as changed when it resolves to another object.
    void SetTexture(const std::wstring& name, const std::shared_ptr<Texture2D>& texture, bool commitNow = false);
    // Sends the dirty entries kind by kind (vector4, vector3, vector2, float, int, matrix,
    // matrix3, texture), names in code-unit order, then CommitChanges.
    void CommitParameters();

    std::vector<std::shared_ptr<Effect>> GetSubEffects() const { return GetAll(); }
    // The manager's default macros, then the own ones (not those of an enclosing effect).
    EffectMacroList GetMacros() const;
    const EffectMacroList& GetOwnMacros() const { return m_macros; }
    EffectManager* GetManager() const { return m_manager; }
    bool IsCreated() const { return m_created; }

    // The source with includes inlined, macros applied and conditional blocks resolved; the text
    // stays exactly as it was wherever nothing applies.
    std::wstring Preprocess(const std::wstring& source) const;

protected:
    virtual void setVector4Impl(const std::wstring& name, const Vector4& value) = 0;
    virtual void setVector3Impl(const std::wstring& name, const Vector3& value) = 0;
    virtual void setVector2Impl(const std::wstring& name, const Vector2& value) = 0;
    virtual void setMatrixImpl(const std::wstring& name, const Matrix& value) = 0;
    virtual void setMatrix3Impl(const std::wstring& name, const Matrix3& value) = 0;
    virtual void setFloatImpl(const std::wstring& name, float value) = 0;
    virtual void setIntImpl(const std::wstring& name, std::int32_t value) = 0;
    virtual void setTextureImpl(const std::wstring& name, const std::shared_ptr<Texture2D>& texture) = 0;
    virtual void CommitChanges() {}

    // After a device loss every texture must be bound anew. Returns their names in commit order.
    std::vector<std::wstring> MarkTexturesDirty();
    void SetCreated(bool created) { m_created = created; }

private:
    template <class T>
    struct Entry {
        T value;
        bool dirty;
    };
    template <class T>
    using Cache = std::map<std::wstring, Entry<T>, Utf16Less>;

    template <class T, class Changed>
    void Store(Cache<T>& cache, const std::wstring& name, const T& value, Changed changed, bool commitNow);

    bool m_created = false;
    EffectMacroList m_macros;
    EffectManager* m_manager;
    Cache<Vector4> m_vector4;
    Cache<Vector3> m_vector3;
    Cache<Vector2> m_vector2;
    Cache<float> m_float;
    Cache<std::int32_t> m_int;
    Cache<Matrix> m_matrix;
    Cache<Matrix3> m_matrix3;
    Cache<std::weak_ptr<Texture2D>> m_texture;
    // Set with any dirty flag, so that a commit with nothing to send walks no cache.
    bool m_anyDirty = false;
};

} // namespace Engine
