/*
 * Decodes the program's PNG resources into bitmaps, one per image id, owned here until a later
 * decode replaces them or ReleaseImages drops them. DecodeImage tries the double-size file first
 * at 144 DPI or more, then the plain one. DecodeResource finds and locks the RCDATA bytes and
 * hands them to DecodePngBitmap, which passes them through WIC's stream, decoder and format
 * converter into a DIB section.
 */
#include "win32/images.h"

#include <array>
#include <cctype>
#include <string>

#include <wincodec.h>

#include "app/image_files.h"

namespace {

std::array<HBITMAP, IMAGE_COUNT> g_images{};

// A file is carried as an RCDATA resource named like the file in capitals after "PNG_"
// (PNG_ARROW, PNG_ARROW_2X).
HBITMAP DecodeResource(const std::string& file) {
    std::wstring name = L"PNG_";
    for (const char c : file) {
        name += wchar_t(std::toupper(static_cast<unsigned char>(c)));
    }
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (found == nullptr) {
        return nullptr;
    }
    HGLOBAL loaded = LoadResource(module, found);
    // Resource memory belongs to the loaded module, so it is neither unlocked nor freed here.
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    return DecodePngBitmap(bytes, SizeofResource(module, found), &width, &height);
}

template <typename T> void ReleaseCom(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

HBITMAP DecodePngBitmap(const void* bytes, DWORD size, int* width, int* height) {
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    HBITMAP bitmap = nullptr;
    UINT w = 0;
    UINT h = 0;
    // Each step runs only after the previous one succeeded. The first failure leaves bitmap null
    // and skips to the releases. CoCreateInstance needs COM initialised on this thread. The 4096
    // bound keeps w*h*4 within UINT: at most 67,108,864 bytes.
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(
            stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size)) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA,
                                        WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&w, &h)) && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = LONG(w);
        info.bmiHeader.biHeight = -LONG(h); // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (bitmap != nullptr &&
            FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4, static_cast<BYTE*>(pixels)))) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    // Each release checks for null, so a chain that stopped part-way releases only what it
    // created.
    ReleaseCom(converter);
    ReleaseCom(frame);
    ReleaseCom(decoder);
    ReleaseCom(stream);
    ReleaseCom(factory);
    *width = bitmap != nullptr ? int(w) : 0;
    *height = bitmap != nullptr ? int(h) : 0;
    return bitmap;
}

void DecodeImage(ImageId image, UINT dpi) {
    // An image with an empty file name is left as it is, old bitmap included.
    if (image < 0 || image >= IMAGE_COUNT || IMAGE_FILES[image][0] == '\0') {
        return;
    }
    if (g_images[image] != nullptr) {
        // The old bitmap is deleted before decoding, so a failed decode leaves nullptr rather than
        // the previous picture.
        DeleteObject(g_images[image]);
    }
    g_images[image] = nullptr;
    // 144 DPI is 1.5 times the base of 96.
    if (dpi >= 144) {
        g_images[image] = DecodeResource(std::string(IMAGE_FILES[image]) + DOUBLE_IMAGE_SUFFIX);
    }
    if (g_images[image] == nullptr) {
        g_images[image] = DecodeResource(IMAGE_FILES[image]);
    }
}

HBITMAP ImageBitmap(ImageId image) {
    return image >= 0 && image < IMAGE_COUNT ? g_images[image] : nullptr;
}

HICON ProgramIcon(int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                         size, size, LR_DEFAULTCOLOR));
}

void ReleaseImages() {
    for (HBITMAP& bitmap : g_images) {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
}
