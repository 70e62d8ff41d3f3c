// The path bridge to the digest engine.
#include "workflows/file_digest.h"

std::u16string DigestOfNamedFile(const std::filesystem::path& file, DigestAlgorithm algorithm,
                                 int32_t bits) {
    // The system call would stop at a NUL and open a different, shorter name.
    const std::filesystem::path::string_type& name = file.native();
    if (name.empty() || name.find(std::filesystem::path::value_type(0)) != name.npos)
        return std::u16string();
    const std::string hex = digest_file(file, algorithm, bits, 0, -1);
    return std::u16string(hex.begin(), hex.end()); // ASCII hexadecimal digits
}

std::u16string WidenAscii(const char* ascii) {
    std::u16string text;
    for (; *ascii != '\0'; ++ascii)
        text += char16_t(static_cast<unsigned char>(*ascii));
    return text;
}
