/*
 * Builds, multiplies and inverts 4 x 4 matrices stored column by column. The create functions
 * start from the identity or from zeros and fill in only the entries they need, with translation
 * in m[12] to m[14]. Multiplication and inversion work out their results in a local array before
 * writing, because the destination may also be an operand.
 */
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

namespace cocos2d {

namespace {
// Reads the same by rows or by columns, so it can be copied straight into m.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

const Mat4 Mat4::IDENTITY;
const Mat4 Mat4::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

Mat4::Mat4() {
    std::memcpy(m, kIdentity, sizeof(m));
}

// The arguments come in row order and are transposed into storage: m12, first row and second
// column, lands in m[4].
Mat4::Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
           float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
    m[0] = m11;
    m[1] = m21;
    m[2] = m31;
    m[3] = m41;
    m[4] = m12;
    m[5] = m22;
    m[6] = m32;
    m[7] = m42;
    m[8] = m13;
    m[9] = m23;
    m[10] = m33;
    m[11] = m43;
    m[12] = m14;
    m[13] = m24;
    m[14] = m34;
    m[15] = m44;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    dst->setIdentity();
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

void Mat4::createScale(float x, float y, float z, Mat4* dst) {
    dst->setIdentity();
    dst->m[0] = x;
    dst->m[5] = y;
    dst->m[10] = z;
}

// A quarter turn makes c 0 and s 1, so the point (1, 0) goes to (0, 1).
void Mat4::createRotationZ(float angle, Mat4* dst) {
    dst->setIdentity();
    float c = std::cos(angle);
    float s = std::sin(angle);
    dst->m[0] = c;
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

// Maps the box to -1..1 on each axis. With left 0 and right 800, m[0] is 0.0025 and m[12] is -1,
// so x = 0 goes to -1 and x = 800 to 1. Opposite edges must differ, or the divisions are by zero.
void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                       float zFar, Mat4* dst) {
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::multiply(const Mat4& a, const Mat4& b, Mat4* dst) {
    float r[16];
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            // Row of a times column of b. For a translation by 10 times a scale by 2, x = 3
            // becomes 16: b acts first.
            r[col * 4 + row] = a.m[row] * b.m[col * 4] + a.m[4 + row] * b.m[col * 4 + 1] +
                               a.m[8 + row] * b.m[col * 4 + 2] + a.m[12 + row] * b.m[col * 4 + 3];
        }
    }
    std::memcpy(dst->m, r, sizeof(r));
}

void Mat4::setIdentity() {
    std::memcpy(m, kIdentity, sizeof(m));
}

bool Mat4::inverse() {
    // Cofactor expansion by 2 x 2 sub-determinants.
    float a0 = m[0] * m[5] - m[1] * m[4];
    float a1 = m[0] * m[6] - m[2] * m[4];
    float a2 = m[0] * m[7] - m[3] * m[4];
    float a3 = m[1] * m[6] - m[2] * m[5];
    float a4 = m[1] * m[7] - m[3] * m[5];
    float a5 = m[2] * m[7] - m[3] * m[6];
    float b0 = m[8] * m[13] - m[9] * m[12];
    float b1 = m[8] * m[14] - m[10] * m[12];
    float b2 = m[8] * m[15] - m[11] * m[12];
    float b3 = m[9] * m[14] - m[10] * m[13];
    float b4 = m[9] * m[15] - m[11] * m[13];
    float b5 = m[10] * m[15] - m[11] * m[14];
    // The a terms come from the first two columns and the b terms from the last two; the identity
    // has a0 = b5 = 1 and the rest 0, so det is 1.
    float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    // The limit is absolute, so a very small scale counts as singular too: 0.00005 on three axes
    // gives about 1.25e-13.
    if (std::fabs(det) <= 1e-12f) {
        return false;
    }
    // Kept apart from m, whose old entries are read up to the last line. A scale by 2 on three
    // axes gives inv[0] = 4 and det = 8, hence 0.5.
    float inv[16];
    inv[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    inv[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    inv[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    inv[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
    inv[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    inv[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    inv[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    inv[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
    inv[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    inv[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    inv[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    inv[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
    inv[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    inv[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    inv[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    inv[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;
    float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) {
        m[i] = inv[i] * invDet;
    }
    return true;
}

// A singular matrix comes back as an uninverted copy; call inverse() to learn whether it worked.
Mat4 Mat4::getInversed() const {
    Mat4 r = *this;
    r.inverse();
    return r;
}

Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 r;
    multiply(*this, b, &r);
    return r;
}

}  // namespace cocos2d
