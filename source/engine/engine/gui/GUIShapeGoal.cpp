/*
 * Reads a named window shape from an XML node and answers its getters through the inherit records.
 * Load fills the inherited shape fields and the record array side by side, both addressed by the
 * same Field number. A getter hands its record, its own member and the matching GUIShape getter to
 * GoalResolution::Resolve, which picks the source. A setter stores through GUIShape and then marks
 * the record ORG, so a value set by hand is the one read back. The owner window is held as a plain
 * pointer and is what the resolution starts from.
 */
#include "engine/engine/gui/GUIShapeGoal.h"

#include <array>
#include <cstddef>
#include <optional>

#include "engine/engine/foundation/EnumTable.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/gui/internal/GoalResolution.h"

namespace Engine {

namespace {

using Vector = GUIShape::Vector;

// The policy type that the getters give to GoalResolution::Resolve: it says which kind of object
// is resolved and how to obtain one from a state or by name.
struct ShapeKind {
    using Block = GUIShape;
    static const GUIShape* FromState(const GUIAnim& state) { return state.GetShape(0); }
    static const GUIShape* Named(const GUIWindow& window, const std::wstring& name)
    {
        return window.FindShapeGoal(name);
    }
};

// The numbers of a blank-separated attribute (at most four are read) and how many it holds;
// nothing without the attribute.
struct Numbers {
    std::array<float, 4> values{};
    std::size_t count = 0;
};

// The count is kept beside the values because callers choose their reading by how many numbers
// were written, which the filled array alone doesn't show. It is the size of the whole list, so it
// can exceed four.
std::optional<Numbers> ReadNumbers(const XML::Node& node, const wchar_t* key)
{
    const XML::Attribute* attribute = node.FindAttribute(key);
    if (attribute == nullptr)
        return std::nullopt;
    const XML::ValueList list(attribute->GetText(), L' ');
    Numbers numbers;
    numbers.count = list.Size();
    list.GetFloats(numbers.values, false);
    return numbers;
}

float Quotient(float numerator, float denominator)
{
    // A zero, negative or NaN divisor fails this comparison and gives 0, so no division by zero
    // reaches a ratio or a limit.
    return denominator > 0.0f ? numerator / denominator : 0.0f;
}

// One or two floats; one number sets both.
bool ReadPoint(const XML::Node& node, const wchar_t* key, Vector& point)
{
    std::array<float, 2> values{};
    if (!node.GetFloatValues(key, values, false))
        return false;
    point = Vector(values[0], values[1]);
    return true;
}

// "MIN_SIZE_RELATIV" and "MAX_SIZE_RELATIV": a b (a missing b is 0), or a b c d read as a / c and
// b / d (a missing d repeats c), each quotient 0 unless its own divisor is positive.
Vector SizeLimit(const Numbers& numbers)
{
    const auto& v = numbers.values;
    // For example "0.2 0.3" is taken as it stands, while "64 32 256 128" becomes 64 / 256 and 32 /
    // 128, that is (0.25, 0.25).
    if (numbers.count < 3)
        return {v[0], numbers.count < 2 ? 0.0f : v[1]};
    return {Quotient(v[0], v[2]), Quotient(v[1], v[3])};
}

// The inherit record's key of each field, by field.
struct InheritKey {
    GUIShapeGoal::Field member;
    const wchar_t* key;
};
// Load uses one index for this table and for the records, so a row out of place would load a key
// into another field's record. The two assertions below turn a missing or misplaced row into a
// build error when Field changes.
constexpr std::array kInheritKeys{
    InheritKey{GUIShapeGoal::RELATIV, L"RELATIV_INHERT"},
    InheritKey{GUIShapeGoal::ABSOLUT, L"ABSOLUT_INHERT"},
    InheritKey{GUIShapeGoal::VERH_PARAM, L"VERH_PARAM_INHERT"},
    InheritKey{GUIShapeGoal::VERH_PARAM_CENTER, L"VERH_PARAM_CENTER_INHERT"},
    InheritKey{GUIShapeGoal::VERH_PARAM_USE_MIN, L"VERH_PARAM_USE_MIN_INHERT"},
    InheritKey{GUIShapeGoal::ROTATION, L"ROTATION_INHERT"},
    InheritKey{GUIShapeGoal::ROTCENTER, L"ROTCENTER_INHERT"},
    InheritKey{GUIShapeGoal::MOVE_RELATIV, L"MOVE_RELATIV_INHERT"},
    InheritKey{GUIShapeGoal::SIZE_RELATIV, L"SIZE_RELATIV_INHERT"},
    InheritKey{GUIShapeGoal::MIN_SIZE_RELATIV, L"MIN_SIZE_REL_INHERT"},
    InheritKey{GUIShapeGoal::MAX_SIZE_RELATIV, L"MAX_SIZE_REL_INHERT"},
    InheritKey{GUIShapeGoal::ROTATE_MOD_360, L"ROTATE_MOD_360_INHERT"},
};
static_assert(kInheritKeys.size() == GUIShapeGoal::kFieldCount);
static_assert(ListsMembersInOrder(kInheritKeys));

} // namespace

// The shape defaults and the records are built before the body runs, so Load has something to
// override. A virtual call from a constructor stays in this class: an override of Load in a
// derived class would not run here.
GUIShapeGoal::GUIShapeGoal(const XML::Node& node, GUIWindow* owner)
    : m_owner(owner)
{
    Load(node);
}

// Copies member by member, so the copy points to the same owner window until SetOwnerWindow gives
// it another.
GUIShapeGoal::GUIShapeGoal(const GUIShapeGoal& other) = default;
GUIShapeGoal::~GUIShapeGoal() = default;

std::unique_ptr<Object> GUIShapeGoal::Clone() const
{
    return std::make_unique<GUIShapeGoal>(*this);
}

// The order is the precedence: defaults first, then values, then the records named for single
// fields. Values go straight into the members, not through the setters, which would set the
// changed flag.
bool GUIShapeGoal::Load(const XML::Node& node)
{
    Object::Load(node);
    // Must come before the fields. With a default record and a "ROTATION" value, the rotation ends
    // as ORG and the other fields keep the default.
    if (const XML::Node* defaults = node.GetChild(L"DEFAULT_INHERT")) {
        for (GUIGoalInherit& record : m_inherit)
            record.Load(*defaults);
    }

    if (const XML::Node* relative = node.GetChild(L"RELATIV")) {
        m_relativ.Load(*relative, true);
        MakeOwn(RELATIV);
    }
    if (const XML::Node* absolute = node.GetChild(L"ABSOLUT")) {
        m_absolut.Load(*absolute, true);
        MakeOwn(ABSOLUT);
    }
    if (node.GetAttribute(m_rotation, L"ROTATION"))
        MakeOwn(ROTATION);
    if (node.GetAttribute(m_rotation, L"ROTATION_DEG"))
        MakeOwn(ROTATION);
    // The three rotation keys write the same member, so the last one present wins, radians over
    // degrees. The member holds degrees: 1.5707963 radians divided by 0.017453292 gives 90.
    float radians = 0.0f;
    if (node.GetAttribute(radians, L"ROTATION_RAD")) {
        m_rotation = radians / kRadiansPerDegree;
        MakeOwn(ROTATION);
    }
    if (ReadPoint(node, L"ROTCENTER", m_rotCenter))
        MakeOwn(ROTCENTER);
    if (node.GetAttribute(m_rotateMod360, L"ROTATE_MOD_360"))
        MakeOwn(ROTATE_MOD_360);
    if (node.GetAttribute(m_moveRelativ, L"MOVE_RELATIV"))
        MakeOwn(MOVE_RELATIV);
    if (node.GetAttribute(m_sizeRelativ, L"SIZE_RELATIV"))
        MakeOwn(SIZE_RELATIV);
    if (const auto ratio = ReadNumbers(node, L"VERH_PARAM")) {
        const auto& v = ratio->values;
        // Two numbers describe one ratio and its inverse: "4 2" gives (2, 0.5). From three numbers
        // on, the pairs are independent: "4 2 9 3" gives (2, 3).
        if (ratio->count < 3)
            m_verhParam = Vector(Quotient(v[0], v[1]), Quotient(v[1], v[0]));
        else
            m_verhParam = Vector(Quotient(v[0], v[1]), Quotient(v[2], v[3]));
        MakeOwn(VERH_PARAM);
    }
    // Replaces one component and leaves the other as "VERH_PARAM" or the default set it, so this
    // has to follow "VERH_PARAM".
    if (const auto ratioX = ReadNumbers(node, L"VERH_PARAM_X")) {
        m_verhParam[0] = Quotient(ratioX->values[0], ratioX->values[1]);
        MakeOwn(VERH_PARAM);
    }
    if (const auto ratioY = ReadNumbers(node, L"VERH_PARAM_Y")) {
        m_verhParam[1] = Quotient(ratioY->values[0], ratioY->values[1]);
        MakeOwn(VERH_PARAM);
    }
    if (ReadPoint(node, L"VERH_PARAM_CENTER", m_verhParamCenter))
        MakeOwn(VERH_PARAM_CENTER);
    if (node.GetAttribute(m_verhParamUseMin, L"VERH_PARAM_USE_MIN"))
        MakeOwn(VERH_PARAM_USE_MIN);
    if (const auto minimum = ReadNumbers(node, L"MIN_SIZE_RELATIV")) {
        m_minSizeRelativ = SizeLimit(*minimum);
        MakeOwn(MIN_SIZE_RELATIV);
    }
    if (const auto maximum = ReadNumbers(node, L"MAX_SIZE_RELATIV")) {
        m_maxSizeRelativ = SizeLimit(*maximum);
        MakeOwn(MAX_SIZE_RELATIV);
    }

    // Runs last so that a field's own record has the final word over the ORG its value has just
    // set. The value then stays stored in the goal, while the getter follows the record.
    for (std::size_t field = 0; field < kFieldCount; ++field)
        m_inherit[field].LoadChild(node, kInheritKeys[field].key);
    return true;
}

// The getter is passed as a pointer to a virtual member, so a call through it on another goal
// reaches that goal's override and its own records. The result is a reference and can lie in
// another shape, so it is valid no longer than that source.
#define VERDALUNE_SHAPE_GOAL_GETTER(Type, Getter, Field, Member)                                             \
    const Type& GUIShapeGoal::Getter(std::uint32_t step) const                                              \
    {                                                                                                        \
        return GoalResolution::Resolve<ShapeKind>(m_owner, m_inherit[Field], step, Member, &GUIShape::Getter, \
                                                  L"Engine::GUIShapeGoal::" #Getter);                       \
    }

// The getter, field and member in a row must belong together. The compiler can't tell two fields
// of one type apart, so swapping MOVE_RELATIV and SIZE_RELATIV would build and read the wrong
// record.
VERDALUNE_SHAPE_GOAL_GETTER(QUAD<float>, GetRelativ, RELATIV, m_relativ)
VERDALUNE_SHAPE_GOAL_GETTER(QUAD<float>, GetAbsolut, ABSOLUT, m_absolut)
VERDALUNE_SHAPE_GOAL_GETTER(float, GetRotation, ROTATION, m_rotation)
VERDALUNE_SHAPE_GOAL_GETTER(Vector, GetRotCenter, ROTCENTER, m_rotCenter)
VERDALUNE_SHAPE_GOAL_GETTER(bool, GetMoveRelativ, MOVE_RELATIV, m_moveRelativ)
VERDALUNE_SHAPE_GOAL_GETTER(bool, GetSizeRelativ, SIZE_RELATIV, m_sizeRelativ)
VERDALUNE_SHAPE_GOAL_GETTER(Vector, GetVerhParam, VERH_PARAM, m_verhParam)
VERDALUNE_SHAPE_GOAL_GETTER(bool, GetVerhParamUseMin, VERH_PARAM_USE_MIN, m_verhParamUseMin)
VERDALUNE_SHAPE_GOAL_GETTER(Vector, GetVerhParamCenter, VERH_PARAM_CENTER, m_verhParamCenter)
VERDALUNE_SHAPE_GOAL_GETTER(Vector, GetMinSizeRelativ, MIN_SIZE_RELATIV, m_minSizeRelativ)
VERDALUNE_SHAPE_GOAL_GETTER(Vector, GetMaxSizeRelativ, MAX_SIZE_RELATIV, m_maxSizeRelativ)
VERDALUNE_SHAPE_GOAL_GETTER(bool, GetRotateMod360, ROTATE_MOD_360, m_rotateMod360)

#undef VERDALUNE_SHAPE_GOAL_GETTER

#define VERDALUNE_SHAPE_GOAL_SETTER(Type, Setter, Field) \
    void GUIShapeGoal::Setter(const Type& value)         \
    {                                                    \
        GUIShape::Setter(value);                         \
        MakeOwn(Field);                                  \
    }

VERDALUNE_SHAPE_GOAL_SETTER(QUAD<float>, SetRelativ, RELATIV)
VERDALUNE_SHAPE_GOAL_SETTER(QUAD<float>, SetAbsolut, ABSOLUT)
VERDALUNE_SHAPE_GOAL_SETTER(float, SetRotation, ROTATION)
VERDALUNE_SHAPE_GOAL_SETTER(Vector, SetRotCenter, ROTCENTER)
VERDALUNE_SHAPE_GOAL_SETTER(bool, SetMoveRelativ, MOVE_RELATIV)
VERDALUNE_SHAPE_GOAL_SETTER(bool, SetSizeRelativ, SIZE_RELATIV)
VERDALUNE_SHAPE_GOAL_SETTER(Vector, SetVerhParam, VERH_PARAM)
VERDALUNE_SHAPE_GOAL_SETTER(bool, SetVerhParamUseMin, VERH_PARAM_USE_MIN)
VERDALUNE_SHAPE_GOAL_SETTER(Vector, SetVerhParamCenter, VERH_PARAM_CENTER)
VERDALUNE_SHAPE_GOAL_SETTER(Vector, SetMinSizeRelativ, MIN_SIZE_RELATIV)
VERDALUNE_SHAPE_GOAL_SETTER(Vector, SetMaxSizeRelativ, MAX_SIZE_RELATIV)
VERDALUNE_SHAPE_GOAL_SETTER(bool, SetRotateMod360, ROTATE_MOD_360)

#undef VERDALUNE_SHAPE_GOAL_SETTER

} // namespace Engine
