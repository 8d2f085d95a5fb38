#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;

// 4x4 single-precision matrix, column-major: element (row r, column c) is at
// index 4c + r, so the translation sits at indices 12, 13 and 14. Matrices act
// on column vectors (p' = M * p).
class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() { SetIdentity(); }
    explicit Matrix4x4f(const float data[16]);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }

    Vector3f GetAxisX() const { return {m_Data[0], m_Data[1], m_Data[2]}; }
    Vector3f GetAxisY() const { return {m_Data[4], m_Data[5], m_Data[6]}; }
    Vector3f GetAxisZ() const { return {m_Data[8], m_Data[9], m_Data[10]}; }
    Vector3f GetPosition() const { return {m_Data[12], m_Data[13], m_Data[14]}; }

    // Construction; each overwrites all sixteen elements.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetAxesTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetPositionAndAxes(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetTR(const Vector3f& t, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& t, const Quaternionf& q);
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotan, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Upper 3x3 from a column-major 3x3, the rest identity.
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& FromMatrix3x3(const float m[9]);

    // In place.
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& v);
    Matrix4x4f& Transpose();
    Matrix4x4f& AdjustDepthRange(float zNear, float zFar);
    Matrix4x4f& operator*=(const Matrix4x4f& b);

    float GetDeterminant() const;
    // 0 unit scale, 1 uniform scale, 2 non-uniform scale.
    int GetAxisScaleKind(float epsilon) const;
    Vector3f GetLossyScale() const;

    Vector3f MultiplyPoint3(const Vector3f& p) const;
    Vector3f MultiplyVector3(const Vector3f& v) const;

    // General inverse by Gauss-Jordan elimination with partial pivoting. Fails
    // (out all zero) only on an exactly zero pivot.
    static bool InvertFull(const Matrix4x4f& in, Matrix4x4f& out);
    // Inverse of an affine matrix; fails (out all zero) when the squared 3x3
    // determinant is below 1e-25.
    static bool Invert3DAffine(const Matrix4x4f& in, Matrix4x4f& out);

    static const Matrix4x4f identity;
};

enum AxisScaleKind
{
    kUnitScale = 0,
    kUniformScale = 1,
    kNonUniformScale = 2
};

void CopyMatrix16(float out[16], const float in[16]);
inline void CopyMatrix16(Matrix4x4f& out, const Matrix4x4f& in) { CopyMatrix16(out.m_Data, in.m_Data); }
// self = self * b; b may be self.
void MultiplyMatrices4x4(Matrix4x4f& self, const Matrix4x4f& b);
// out = a * b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// Affine product: upper 3x4 of a * b, row 3 of out = (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b);
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 0.00001f);
// out[i] = upper 3x3 of m * in[i] for count vectors at the given byte strides.
void TransformVectors3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count);

Matrix4x4f QuaternionToMatrix4x4(const Quaternionf& q);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m);

// True when any of the four boxes (centres and half extents given as x, y, z
// lanes) overlaps any of count boxes stored as (cx, cy, cz, ex, ey, ez);
// touching counts as overlap.
bool AnyBoxOverlap4(const float centres[3][4], const float extents[3][4], const float* boxes, size_t count);
