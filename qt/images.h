// The program's images: PNG bytes carried in the program, decoded from memory into QImage.
#pragma once

#include <cstddef>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ui/ids.h"

// Decodes a PNG held in memory with libpng's sequential reader. Every colour type and bit depth
// comes out as 8 bits per channel: RGBA8888 when the file carries transparency, RGBX8888 when it
// is opaque. Broken, truncated or absurdly large data gives a null image.
QImage DecodePng(const unsigned char* data, std::size_t size);

// The embedded file of an image id, or of the program icon; an empty span (nullptr, 0) when the
// program carries none.
struct PngBytes {
    const unsigned char* data;
    std::size_t size;
};
PngBytes EmbeddedImageBytes(ImageId image);
PngBytes EmbeddedIconBytes();
// The embedded double-size file of an image id: the arrow and the toolbar icons are also drawn
// at twice their size, for screens with two device pixels to the point. An empty span where the
// image has none.
PngBytes EmbeddedDoubleImageBytes(ImageId image);

// Decodes one image, and its double-size form where there is one, into the program's image
// table; a failure leaves the entry null, and the widgets that show it stay without a picture.
void DecodeImage(ImageId image);
// The decoded image, or a null image when it was not decoded (yet) or failed to decode.
const QImage& GetImage(ImageId image);
// The decoded image as a pixmap for a screen of the given device pixel ratio: above 1, the
// double-size image marked with ratio 2 (the same size in the layout, twice the pixels), where
// it decoded; the image itself otherwise. A null pixmap when neither decoded.
QPixmap ImagePixmap(ImageId image, qreal device_pixel_ratio);
// The decoded image as an icon holding both sizes, so each screen draws the one that fits it.
QIcon ImageIcon(ImageId image);
// The 32 x 32 program icon, decoded on every call.
QImage DecodeProgramIcon();
// Drops every decoded image.
void ReleaseImages();
