/*
 * Paints a picture box: the image at its top left, then the window colour over the part of the
 * event's region that the image does not cover.
 */
#include "workspace/picturesurface.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

void makeOpaquePictureBox(QWidget &box) { box.setAttribute(Qt::WA_OpaquePaintEvent); }

void paintPictureBox(QWidget &box, const QPaintEvent &event, const QImage &image)
{
    QPainter p(&box);
    QRegion rest = event.region();
    if (!image.isNull()) {
        p.drawImage(0, 0, image);
        // Only what lies outside the image is filled, so no pixel is painted twice.
        rest -= QRect(QPoint(0, 0), image.size());
    }
    const QColor around = box.palette().color(QPalette::Window);
    for (const QRect &r : rest)
        p.fillRect(r, around);
}
