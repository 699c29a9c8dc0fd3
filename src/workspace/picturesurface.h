#pragma once
// A window's picture box: a widget that shows a picture at its top left and
// its own window colour where the picture does not reach. It paints every
// pixel it covers, so it is marked opaque and the viewport beneath it does
// not fill its background first at every new picture.

class QImage;
class QPaintEvent;
class QWidget;

// Marks box as painting all it covers (call once, when it is made).
void makeOpaquePictureBox(QWidget &box);

// Paints event's region of box: image at the top left, box's window colour
// around it (all of it when image is null).
void paintPictureBox(QWidget &box, const QPaintEvent &event, const QImage &image);
