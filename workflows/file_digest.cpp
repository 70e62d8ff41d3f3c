// The path bridge to the digest engine.
#include "workflows/file_digest.h"

std::filesystem::path FileToOpen(const std::filesystem::path& file) {
    const std::filesystem::path::string_type& name = file.native();
    if (name.find(std::filesystem::path::value_type(0)) != name.npos)
        return std::filesystem::path();
    return file;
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
