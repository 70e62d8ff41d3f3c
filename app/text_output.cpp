#include "app/text_output.h"

namespace {

StreamWriter g_writer = nullptr;

} // namespace

void SetStreamWriter(StreamWriter writer) {
    g_writer = writer;
}

void WriteText(std::FILE* stream, std::string_view utf8) {
    if (g_writer != nullptr && g_writer(stream, utf8)) {
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}
