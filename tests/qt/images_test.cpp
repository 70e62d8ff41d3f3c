// The embedded images: every one, and every double-size one, decodes to its size with or without
// alpha as drawn, and broken data decodes to nothing instead of crashing.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "qt/images.h"
#include "tests/qt/qt_support.h"

// Each embedded image, the program icon and each double-size variant must pass through DecodePng
// at the listed size and alpha, and match Qt's own PNG reader pixel for pixel. Each one flagged as
// transparent must also show transparency in a corner.
TEST(Images, EveryEmbeddedImageDecodesToItsSizeAndTransparency) {
    struct Case {
        const char* name;
        PngBytes bytes;
        QSize size;
        bool alpha;
    };
    const Case cases[] = {
        {"ImageArrow", EmbeddedImageBytes(ImageArrow), {20, 20}, true},
        {"ImageLogo", EmbeddedImageBytes(ImageLogo), {32, 32}, false},
        {"ImageQuit", EmbeddedImageBytes(ImageQuit), {24, 24}, true},
        {"ImageNew", EmbeddedImageBytes(ImageNew), {24, 24}, true},
        {"ImageClipboard", EmbeddedImageBytes(ImageClipboard), {24, 24}, true},
        {"ImagePin", EmbeddedImageBytes(ImagePin), {24, 24}, true},
        {"ImageHelp", EmbeddedImageBytes(ImageHelp), {24, 24}, true},
        {"ImageAbout", EmbeddedImageBytes(ImageAbout), {24, 24}, true},
        {"program icon", EmbeddedIconBytes(), {32, 32}, true},
        {"ImageArrow 2x", EmbeddedDoubleImageBytes(ImageArrow), {40, 40}, true},
        {"ImageQuit 2x", EmbeddedDoubleImageBytes(ImageQuit), {48, 48}, true},
        {"ImageNew 2x", EmbeddedDoubleImageBytes(ImageNew), {48, 48}, true},
        {"ImageClipboard 2x", EmbeddedDoubleImageBytes(ImageClipboard), {48, 48}, true},
        {"ImagePin 2x", EmbeddedDoubleImageBytes(ImagePin), {48, 48}, true},
        {"ImageHelp 2x", EmbeddedDoubleImageBytes(ImageHelp), {48, 48}, true},
        {"ImageAbout 2x", EmbeddedDoubleImageBytes(ImageAbout), {48, 48}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null data pointer fails the case at once, so DecodePng is never handed one here.
        ASSERT_NE(c.bytes.data, nullptr);
        const QImage image = DecodePng(c.bytes.data, c.bytes.size);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
        // Same pixels as Qt's own PNG reader gives, as an independent decoder.
        QImage reference;
        ASSERT_TRUE(reference.loadFromData(c.bytes.data, static_cast<int>(c.bytes.size), "PNG"));
        // Both images are converted to ARGB32 first, so the comparison is about pixels and not
        // about which QImage format each decoder picked.
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32),
                  reference.convertToFormat(QImage::Format_ARGB32));
        if (c.alpha) {
            // Only the bottom-left and top-right corners are sampled; either one below full
            // opacity (alpha under 255) passes.
            EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)) < 255 ||
                          qAlpha(image.pixel(image.width() - 1, 0)) < 255,
                      true)
                << "a transparent corner";
        }
    }
    EXPECT_EQ(EmbeddedImageBytes(static_cast<ImageId>(4)).data, nullptr) << "id 4 is unused";
}

// PNGs that Qt writes in grey, 16-bit, palette and RGB layouts must come out of DecodePng with the
// same 7x5 picture as Qt's reader gives. The check is made within a small tolerance.
TEST(Images, OtherPngLayoutsComeOutAsEightBitsPerChannel) {
    struct Case {
        const char* name;
        QImage::Format format;
        bool alpha;
    };
    const Case cases[] = {
        {"grey", QImage::Format_Grayscale8, false},
        {"grey 16", QImage::Format_Grayscale16, false},
        {"palette", QImage::Format_Indexed8, false},
        {"RGB 16", QImage::Format_RGBX64, false},
        {"RGBA 16", QImage::Format_RGBA64, true},
        {"RGB", QImage::Format_RGB888, false},
        {"palette with transparency", QImage::Format_Indexed8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gradient is drawn in a 32-bit format and then converted, so every layout starts from
        // the same pixels. Red runs 0 to 216 across and green 0 to 240 down. Alpha is 40*x+7, from
        // 7 at x=0 to 247 at x=6, so no column is fully opaque or fully clear.
        QImage source(7, 5, c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x)
                source.setPixel(x, y, qRgba(x * 36, y * 60, 90, c.alpha ? 40 * x + 7 : 255));
        }
        // Converting to the case's format is what makes Qt's PNG writer store that layout.
        QImage converted = source.convertToFormat(c.format);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(converted.save(&buffer, "PNG"));
        const QImage decoded =
            DecodePng(reinterpret_cast<const unsigned char*>(png.constData()), png.size());
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), QSize(7, 5));
        // Alpha must be present exactly when the source had it, so the paletted case with
        // transparency has to keep it, while grey, RGB and opaque palette must not gain it.
        EXPECT_EQ(decoded.hasAlphaChannel(), c.alpha);
        QImage reference;
        ASSERT_TRUE(reference.loadFromData(png, "PNG"));
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const QRgb a = decoded.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                // The four channel differences are summed and allowed up to 4, so the two decoders
                // may round differently when 16-bit or paletted samples come down to 8 bits, for
                // example by one in each channel.
                EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b)),
                          4)
                    << x << "," << y;
            }
        }
    }
}

// Truncated, foreign, corrupted and oversized inputs must all give a null QImage; each failure is
// reported by its case name.
TEST(Images, BrokenDataDecodesToNothing) {
    const PngBytes arrow = EmbeddedImageBytes(ImageArrow);
    ASSERT_NE(arrow.data, nullptr);
    // good is a copy of the arrow's bytes; flipped and huge each copy it again, so each edit stays
    // in its own variant.
    const QByteArray good(reinterpret_cast<const char*>(arrow.data), static_cast<int>(arrow.size));
    QByteArray flipped = good;
    flipped[40] = static_cast<char>(flipped[40] ^ 0x55); // inside the compressed pixels
    QByteArray huge = good;                              // width field made 100000
    huge[16] = 0;
    huge[17] = 1;
    huge[18] = static_cast<char>(0x86);
    huge[19] = static_cast<char>(0xa0);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The truncated cases keep only the first n bytes through left(n), so the decoder meets the
    // end of data partway through the file.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"signature only", good.left(8)},
        {"header only", good.left(33)},
        {"half", good.left(good.size() / 2)},
        {"all but the end", good.left(good.size() - 12)},
        {"not a PNG", QByteArray("GIF89a this is something else entirely")},
        {"corrupt header", flipped},
        {"absurd width", huge},
    };
    for (const Case& c : cases) {
        const QImage image =
            DecodePng(reinterpret_cast<const unsigned char*>(c.bytes.constData()), c.bytes.size());
        EXPECT_TRUE(image.isNull()) << c.name;
    }
    // A null pointer with a nonzero size must also give a null image, so the length alone never
    // leads to a read.
    EXPECT_TRUE(DecodePng(nullptr, 100).isNull());
}
