#pragma once
// What a viewport shows of its picture box: the box's picture where it lies,
// the viewport's colour everywhere else. Counts the pixels that differ
// (skipping what lies under skip, a child drawn over the picture).

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

inline int pictureBoxMismatches(QWidget *viewport, const QWidget *box, const QImage &picture, const QColor &around,
                                const QRect &skip = {})
{
    const QImage shown = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect pic(box->pos(), picture.size());
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint at(x, y);
            if (skip.contains(at))
                continue;
            const QRgb want = pic.contains(at) ? picture.pixel(at - pic.topLeft()) : around.rgb();
            wrong += (shown.pixel(at) | 0xff000000) != (want | 0xff000000);
        }
    return wrong;
}
