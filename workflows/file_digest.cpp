// The path bridge to the digest engine.
#include "workflows/file_digest.h"

std::filesystem::path FileToOpen(const std::filesystem::path& file) {
    const std::filesystem::path::string_type& name = file.native();
    // The search runs on native(), the very units handed to the system, so a NUL is caught
    // whatever the platform's character type.
    if (name.find(std::filesystem::path::value_type(0)) != name.npos)
        return std::filesystem::path();
    return file;
}

std::u16string WidenAscii(const char* ascii) {
    std::u16string text;
    // Going through unsigned char makes a byte above 127 the code unit of the same value (0xE9
    // gives U+00E9), not a sign-extended one.
    for (; *ascii != '\0'; ++ascii)
        text += char16_t(static_cast<unsigned char>(*ascii));
    return text;
}

std::u16string WidenAscii(const std::string& ascii) {
    return WidenAscii(ascii.c_str());
}

std::string FileFailureText(const DigestMultiResult& result) {
    switch (result.outcome) {
    case DIGEST_DONE:
        return std::string();
    case DIGEST_CANCELLED:
        return "cancelled";
    case DIGEST_CHANGED:
        return "changed while it was read";
    case DIGEST_NOT_A_FILE:
        return "not a regular file";
    case DIGEST_OPEN_FOR_WRITING:
        return "another program has it open for writing";
    // Every other outcome lands here with the system's reason when one was kept; Failed leaves
    // error_text empty for error 0, which gives "cannot be read".
    default:
        return result.error_text.empty() ? "cannot be read" : result.error_text;
    }
}
