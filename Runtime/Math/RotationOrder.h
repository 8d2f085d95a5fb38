#pragma once

// Rotation orders: the letters name the axes in the order their rotations are
// applied to a vector, so the matrix is the product of the axis rotations in
// reverse order (XYZ = Rz * Ry * Rx). Angles are in radians.
enum RotationOrder
{
    XYZ = 0,
    XZY = 1,
    YZX = 2,
    YXZ = 3,
    ZXY = 4,
    ZYX = 5,
    kRotationOrderCount = 6,
    kDefaultRotationOrder = ZXY
};
