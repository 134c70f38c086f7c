// A 4 x 4 matrix in column-major order (m[column * 4 + row]), as OpenGL takes it.
// Points are column vectors: a transform A applied after B is A * B.
#pragma once

#include "math/Vec2.h"
#include "math/Vec3.h"

namespace cocos2d {

class Mat4 {
  public:
    float m[16];

    Mat4();  // identity
    Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
         float m32, float m33, float m34, float m41, float m42, float m43, float m44);  // row by row

    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createTranslation(const Vec3& t, Mat4* dst) { createTranslation(t.x, t.y, t.z, dst); }
    static void createScale(float x, float y, float z, Mat4* dst);
    static void createScale(const Vec3& s, Mat4* dst) { createScale(s.x, s.y, s.z, dst); }
    // Counter-clockwise rotation about z by angle radians.
    static void createRotationZ(float angle, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar, Mat4* dst);
    static void multiply(const Mat4& a, const Mat4& b, Mat4* dst);  // dst = a * b; dst may alias

    void setIdentity();
    // False (and this unchanged) when the matrix is singular.
    bool inverse();
    Mat4 getInversed() const;
    void multiply(const Mat4& b) { multiply(*this, b, this); }

    // The plane's fast path: z = 0, w = 1, no projection.
    Vec2 transformPoint(const Vec2& point) const {
        return Vec2(m[0] * point.x + m[4] * point.y + m[12], m[1] * point.x + m[5] * point.y + m[13]);
    }

    Mat4 operator*(const Mat4& b) const;

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;
};

}  // namespace cocos2d
