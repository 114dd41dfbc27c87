// Comparing two grabs of a view: the pixels that differ by more than anti-aliasing drawn
// twice over itself, the box around them and the first of them in reading order.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdlib>

namespace wptest {

struct Difference {
    int count = 0;
    QRect box;
    QPoint first;
};

inline Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3 ||
                std::abs(qBlue(p) - qBlue(q)) > 3) {
                if (d.count++ == 0) d.first = QPoint(x, y);
                d.box |= QRect(x, y, 1, 1);
            }
        }
    return d;
}

}  // namespace wptest
