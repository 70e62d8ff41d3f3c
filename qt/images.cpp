#include "qt/images.h"

#include <array>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "qt/embedded_images.h"

namespace {

// Larger images than this are certainly not ours; refusing them keeps a corrupt header from
// asking for gigabytes.
constexpr png_uint_32 MAX_DIMENSION = 4096;

// The one list of the program's image files: the embedded file name (qt/images/NAME.png) of
// each image id, "" where the id is unused, and the program icon's.
constexpr std::array<const char*, IMAGE_COUNT> IMAGE_FILES = {
    "arrow",     // ImageArrow
    "logo",      // ImageLogo
    "quit",      // ImageQuit
    "new",       // ImageNew
    "",          // 4 is not used
    "clipboard", // ImageClipboard
    "pin",       // ImagePin
    "help",      // ImageHelp
    "about",     // ImageAbout
};
constexpr const char* ICON_FILE = "icon";
// A double-size file is named after its image with this suffix.
constexpr const char* DOUBLE_SUFFIX = "_2x";

std::array<QImage, IMAGE_COUNT> g_images;
std::array<QImage, IMAGE_COUNT> g_double_images;

PngBytes FindEmbedded(const char* name) {
    for (std::size_t i = 0; i < EMBEDDED_PNG_COUNT; ++i) {
        if (std::strcmp(EMBEDDED_PNGS[i].name, name) == 0 && EMBEDDED_PNGS[i].size > 0) {
            return {EMBEDDED_PNGS[i].data, EMBEDDED_PNGS[i].size};
        }
    }
    return {nullptr, 0};
}

struct MemoryReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset) {
        png_error(png, "truncated PNG data");
    }
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// libpng reports errors by longjmp, so the two steps that call into it touch only plain data
// inside their setjmp frames; the QImage is created between them, outside any such frame.
struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryReader reader{};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
};

// Header and transformations: everything to 8-bit RGB plus an alpha or filler byte.
bool ReadHeader(Decoder& d) {
    if (setjmp(png_jmpbuf(d.png))) {
        return false;
    }
    png_set_user_limits(d.png, MAX_DIMENSION, MAX_DIMENSION);
    png_set_read_fn(d.png, &d.reader, ReadFromMemory);
    png_read_info(d.png, d.info);
    int bit_depth = 0;
    int colour_type = 0;
    png_get_IHDR(d.png, d.info, &d.width, &d.height, &bit_depth, &colour_type, nullptr, nullptr,
                 nullptr);
    d.alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 ||
              png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
    png_set_expand(d.png); // palette to RGB, low-depth grey to 8 bits, tRNS to alpha
    png_set_strip_16(d.png);
    png_set_gray_to_rgb(d.png);
    if (!d.alpha) {
        png_set_filler(d.png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    return png_get_rowbytes(d.png, d.info) == static_cast<png_size_t>(d.width) * 4;
}

bool ReadRows(Decoder& d, png_bytep* rows) {
    if (setjmp(png_jmpbuf(d.png))) {
        return false;
    }
    png_read_image(d.png, rows);
    png_read_end(d.png, nullptr);
    return true;
}

void IgnoreWarning(png_structp, png_const_charp) {}

} // namespace

QImage DecodePng(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return {};
    }
    Decoder d;
    d.reader = {data, size, 0};
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
    if (d.png == nullptr) {
        return {};
    }
    d.info = png_create_info_struct(d.png);
    QImage image;
    if (d.info != nullptr && ReadHeader(d)) {
        image = QImage(static_cast<int>(d.width), static_cast<int>(d.height),
                       d.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
        std::vector<png_bytep> rows(d.height);
        for (png_uint_32 y = 0; y < d.height; ++y) {
            rows[y] = image.scanLine(static_cast<int>(y));
        }
        if (image.isNull() || !ReadRows(d, rows.data())) {
            image = QImage();
        }
    }
    png_destroy_read_struct(&d.png, d.info != nullptr ? &d.info : nullptr, nullptr);
    return image;
}

PngBytes EmbeddedImageBytes(ImageId image) {
    if (image < 0 || image >= IMAGE_COUNT || IMAGE_FILES[image][0] == '\0') {
        return {nullptr, 0};
    }
    return FindEmbedded(IMAGE_FILES[image]);
}

PngBytes EmbeddedIconBytes() {
    return FindEmbedded(ICON_FILE);
}

PngBytes EmbeddedDoubleImageBytes(ImageId image) {
    if (image < 0 || image >= IMAGE_COUNT || IMAGE_FILES[image][0] == '\0') {
        return {nullptr, 0};
    }
    const std::string name = std::string(IMAGE_FILES[image]) + DOUBLE_SUFFIX;
    return FindEmbedded(name.c_str());
}

void DecodeImage(ImageId image) {
    if (image < 0 || image >= IMAGE_COUNT) {
        return;
    }
    const PngBytes bytes = EmbeddedImageBytes(image);
    g_images[image] = DecodePng(bytes.data, bytes.size);
    const PngBytes twice = EmbeddedDoubleImageBytes(image);
    g_double_images[image] = DecodePng(twice.data, twice.size);
}

const QImage& GetImage(ImageId image) {
    static const QImage none;
    if (image < 0 || image >= IMAGE_COUNT) {
        return none;
    }
    return g_images[image];
}

QPixmap ImagePixmap(ImageId image, qreal device_pixel_ratio) {
    if (image < 0 || image >= IMAGE_COUNT) {
        return {};
    }
    if (device_pixel_ratio > 1 && !g_double_images[image].isNull()) {
        QPixmap pixmap = QPixmap::fromImage(g_double_images[image]);
        pixmap.setDevicePixelRatio(2);
        return pixmap;
    }
    if (g_images[image].isNull()) {
        return {};
    }
    return QPixmap::fromImage(g_images[image]);
}

QIcon ImageIcon(ImageId image) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap pixmap = ImagePixmap(image, ratio);
        if (!pixmap.isNull()) {
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}

QImage DecodeProgramIcon() {
    const PngBytes bytes = EmbeddedIconBytes();
    return DecodePng(bytes.data, bytes.size);
}

void ReleaseImages() {
    for (QImage& image : g_images) {
        image = QImage();
    }
    for (QImage& image : g_double_images) {
        image = QImage();
    }
}
