// The path bridge to the digest engine.
#include "workflows/file_digest.h"

#include "ui/widget_ops.h"

std::u16string DigestOfFile(const std::u16string& path, DigestAlgorithm algorithm, int32_t bits) {
    // The system call would stop at a NUL and open a different, shorter name.
    if (path.find(u'\0') != std::u16string::npos)
        return std::u16string();
    const std::string hex = digest_file(LocalFilePath(path), algorithm, bits, 0, -1);
    return std::u16string(hex.begin(), hex.end()); // ASCII hexadecimal digits
}

std::u16string WidenAscii(const char* ascii) {
    std::u16string text;
    for (; *ascii != '\0'; ++ascii)
        text += char16_t(static_cast<unsigned char>(*ascii));
    return text;
}
