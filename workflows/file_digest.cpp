// The path bridge to the digest engine.
#include "workflows/file_digest.h"

#include "ui/widget_ops.h"

std::filesystem::path FileOfPathText(const std::u16string& path) {
    if (path.find(u'\0') != std::u16string::npos)
        return std::filesystem::path();
    return LocalFilePath(path);
}

std::u16string WidenAscii(const char* ascii) {
    std::u16string text;
    for (; *ascii != '\0'; ++ascii)
        text += char16_t(static_cast<unsigned char>(*ascii));
    return text;
}

std::u16string WidenAscii(const std::string& ascii) {
    return WidenAscii(ascii.c_str());
}
