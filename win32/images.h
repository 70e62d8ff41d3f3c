// The program's images: PNG files carried as resources of the program, decoded with WIC into
// 32-bit bitmaps with premultiplied alpha, ready for AlphaBlend and image lists.
#pragma once

#include <windows.h>

#include "ui/ids.h"

// Decodes one image, at its double size where the screen has at least 1.5 device pixels to the
// point and the program carries a double-size file; a failure leaves the image without a bitmap.
void DecodeImage(ImageId image, UINT dpi);
// The decoded bitmap (owned here), or nullptr.
HBITMAP ImageBitmap(ImageId image);
// The program's icon at `size` x `size` pixels, decoded on every call; the caller destroys it.
HICON ProgramIcon(int size);
// Drops every decoded image.
void ReleaseImages();

// Decodes PNG bytes into a top-down 32-bit DIB section with premultiplied alpha, or nullptr.
HBITMAP DecodePngBitmap(const void* bytes, DWORD size, int* width, int* height);
