#pragma once

#include <cmath>

// Small fixed-size vectors and matrices under the names the engine has always used
// (cml::vector<float, cml::fixed<2,-1>> and friends). Only what the engine needs: plain
// values on the stack, elements reached by index, arithmetic in the element type.
namespace cml {

template <int Rows, int Cols = -1>
struct fixed {};

template <typename Element, typename Storage>
class vector;

template <typename Element, typename Storage>
class matrix;

template <typename Element, int Size>
class vector<Element, fixed<Size, -1>> {
public:
    using value_type = Element;

    constexpr vector() = default;
    constexpr vector(Element e0, Element e1) requires(Size == 2)
        : m_elements{e0, e1}
    {
    }
    constexpr vector(Element e0, Element e1, Element e2) requires(Size == 3)
        : m_elements{e0, e1, e2}
    {
    }
    constexpr vector(Element e0, Element e1, Element e2, Element e3) requires(Size == 4)
        : m_elements{e0, e1, e2, e3}
    {
    }

    static constexpr int size() { return Size; }

    constexpr Element& operator[](int index) { return m_elements[index]; }
    constexpr const Element& operator[](int index) const { return m_elements[index]; }
    constexpr Element* data() { return m_elements; }
    constexpr const Element* data() const { return m_elements; }

    constexpr vector& zero()
    {
        for (Element& element : m_elements)
            element = Element(0);
        return *this;
    }

    // Sum of squares in the element type; the root is taken in double precision and
    // converted back, so integer vectors report a truncated length.
    constexpr Element length_squared() const
    {
        Element sum = Element(0);
        for (const Element& element : m_elements)
            sum += element * element;
        return sum;
    }
    Element length() const { return static_cast<Element>(std::sqrt(static_cast<double>(length_squared()))); }

    constexpr vector& operator+=(const vector& other)
    {
        for (int i = 0; i < Size; ++i)
            m_elements[i] += other.m_elements[i];
        return *this;
    }
    constexpr vector& operator-=(const vector& other)
    {
        for (int i = 0; i < Size; ++i)
            m_elements[i] -= other.m_elements[i];
        return *this;
    }
    constexpr vector& operator*=(Element factor)
    {
        for (Element& element : m_elements)
            element *= factor;
        return *this;
    }
    constexpr vector& operator/=(Element divisor)
    {
        for (Element& element : m_elements)
            element /= divisor;
        return *this;
    }

    friend constexpr vector operator+(vector left, const vector& right) { return left += right; }
    friend constexpr vector operator-(vector left, const vector& right) { return left -= right; }
    friend constexpr vector operator*(vector left, Element factor) { return left *= factor; }
    friend constexpr vector operator*(Element factor, vector right) { return right *= factor; }
    friend constexpr vector operator/(vector left, Element divisor) { return left /= divisor; }
    friend constexpr vector operator-(const vector& operand) { return vector() - operand; }

    friend constexpr bool operator==(const vector& left, const vector& right)
    {
        for (int i = 0; i < Size; ++i) {
            if (!(left.m_elements[i] == right.m_elements[i]))
                return false;
        }
        return true;
    }

private:
    Element m_elements[Size]{};
};

// Elements in row order: (i, j) is row i, column j.
template <typename Element, int Rows, int Cols>
class matrix<Element, fixed<Rows, Cols>> {
public:
    using value_type = Element;

    constexpr matrix() = default;

    static constexpr matrix identity()
    {
        matrix result;
        for (int i = 0; i < Rows && i < Cols; ++i)
            result.m_elements[i][i] = Element(1);
        return result;
    }

    static constexpr int rows() { return Rows; }
    static constexpr int cols() { return Cols; }

    constexpr Element& operator()(int row, int col) { return m_elements[row][col]; }
    constexpr const Element& operator()(int row, int col) const { return m_elements[row][col]; }

    friend constexpr bool operator==(const matrix& left, const matrix& right)
    {
        for (int i = 0; i < Rows; ++i) {
            for (int j = 0; j < Cols; ++j) {
                if (!(left.m_elements[i][j] == right.m_elements[i][j]))
                    return false;
            }
        }
        return true;
    }

private:
    Element m_elements[Rows][Cols]{};
};

using vector2f = vector<float, fixed<2>>;
using vector2i = vector<int, fixed<2>>;
using vector3f = vector<float, fixed<3>>;
using vector4f = vector<float, fixed<4>>;
using matrix22f = matrix<float, fixed<2, 2>>;
using matrix33f = matrix<float, fixed<3, 3>>;
using matrix33i = matrix<int, fixed<3, 3>>;

// result(i, j) = sum over k of left(i, k) * right(k, j)
template <typename Element, int Rows, int Inner, int Cols>
constexpr matrix<Element, fixed<Rows, Cols>> operator*(const matrix<Element, fixed<Rows, Inner>>& left,
                                                       const matrix<Element, fixed<Inner, Cols>>& right)
{
    matrix<Element, fixed<Rows, Cols>> result;
    for (int i = 0; i < Rows; ++i) {
        for (int j = 0; j < Cols; ++j) {
            Element sum = Element(0);
            for (int k = 0; k < Inner; ++k)
                sum += left(i, k) * right(k, j);
            result(i, j) = sum;
        }
    }
    return result;
}

// Matrix times column vector: result[i] = sum over k of m(i, k) * v[k].
template <typename Element, int Rows, int Cols>
constexpr vector<Element, fixed<Rows>> operator*(const matrix<Element, fixed<Rows, Cols>>& m,
                                                 const vector<Element, fixed<Cols>>& v)
{
    vector<Element, fixed<Rows>> result;
    for (int i = 0; i < Rows; ++i) {
        Element sum = Element(0);
        for (int k = 0; k < Cols; ++k)
            sum += m(i, k) * v[k];
        result[i] = sum;
    }
    return result;
}

// Row vector times matrix: result[j] = sum over k of v[k] * m(k, j).
template <typename Element, int Rows, int Cols>
constexpr vector<Element, fixed<Cols>> operator*(const vector<Element, fixed<Rows>>& v,
                                                 const matrix<Element, fixed<Rows, Cols>>& m)
{
    vector<Element, fixed<Cols>> result;
    for (int j = 0; j < Cols; ++j) {
        Element sum = Element(0);
        for (int k = 0; k < Rows; ++k)
            sum += v[k] * m(k, j);
        result[j] = sum;
    }
    return result;
}

// Adjugate times 1 / determinant. A singular matrix is not caught: floats give infinities
// or NaN, integers divide by zero. Integer instances multiply by the integer quotient
// 1 / det, which is 0 unless det is 1 or -1.
template <typename Element>
constexpr matrix<Element, fixed<2, 2>> inverse(const matrix<Element, fixed<2, 2>>& m)
{
    const Element reciprocal = Element(1) / (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0));
    matrix<Element, fixed<2, 2>> result;
    result(0, 0) = m(1, 1) * reciprocal;
    result(0, 1) = -m(0, 1) * reciprocal;
    result(1, 0) = -m(1, 0) * reciprocal;
    result(1, 1) = m(0, 0) * reciprocal;
    return result;
}

template <typename Element, int Size>
constexpr Element dot(const vector<Element, fixed<Size>>& left, const vector<Element, fixed<Size>>& right)
{
    Element sum = Element(0);
    for (int i = 0; i < Size; ++i)
        sum += left[i] * right[i];
    return sum;
}

template <typename Element>
constexpr vector<Element, fixed<3>> cross(const vector<Element, fixed<3>>& left, const vector<Element, fixed<3>>& right)
{
    return {left[1] * right[2] - left[2] * right[1],
            left[2] * right[0] - left[0] * right[2],
            left[0] * right[1] - left[1] * right[0]};
}

template <typename Element, int Size>
Element length(const vector<Element, fixed<Size>>& v)
{
    return v.length();
}

} // namespace cml
