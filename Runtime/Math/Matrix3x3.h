#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// 3x3 matrix, column-major: element (row r, column c) is at index 3c + r.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() { SetIdentity(); }
    explicit Matrix3x3f(const Matrix4x4f& m);  // the upper-left 3x3
    Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
    {
        Get(0, 0) = m00; Get(0, 1) = m01; Get(0, 2) = m02;
        Get(1, 0) = m10; Get(1, 1) = m11; Get(1, 2) = m12;
        Get(2, 0) = m20; Get(2, 1) = m21; Get(2, 2) = m22;
    }

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }

    Vector3f GetColumn(int c) const { return {Get(0, c), Get(1, c), Get(2, c)}; }
    void SetColumn(int c, const Vector3f& v) { Get(0, c) = v.x; Get(1, c) = v.y; Get(2, c) = v.z; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    float GetDeterminant() const;
    // Inverse through the 4x4 Gauss-Jordan inverse; false (matrix zeroed) when singular.
    bool Invert();
    // Invert, then transpose; returns the inversion's result.
    bool InvertTranspose();
    Matrix3x3f& Transpose();
    // this = this * b
    Matrix3x3f& MultiplyRight(const Matrix3x3f& b);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return {Get(0, 0) * v.x + Get(0, 1) * v.y + Get(0, 2) * v.z,
                Get(1, 0) * v.x + Get(1, 1) * v.y + Get(1, 2) * v.z,
                Get(2, 0) * v.x + Get(2, 1) * v.y + Get(2, 2) * v.z};
    }

    static const Matrix3x3f identity;
};

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);
bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float eps = 0.00001f);
