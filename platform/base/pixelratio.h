#pragma once
#include <QSize>
#include <cmath>

// The device pixels of an image that covers 'logical' pixels at the pixel ratio 'ratio': each
// side rounded up (265 × 334 at 1.5 gives 398 × 501).
inline QSize devicePixelSize(QSize logical, qreal ratio)
{
    // A hair below the next integer: 334 × 1.75 is 584.5 exactly, 265 × 1.1 a float above 291.5.
    const auto side = [ratio](int n) { return static_cast<int>(std::ceil(n * ratio - 1e-9)); };
    return QSize(side(logical.width()), side(logical.height()));
}
