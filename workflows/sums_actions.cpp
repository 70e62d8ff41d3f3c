#include "workflows/sums_actions.h"

#include <fstream>
#include <iterator>

#include "ui/results_view.h"
#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/sums_run.h"

namespace {

void OpenCheck(SumsList list, const std::u16string& title) {
    OpenResultsWindow(SumsRun::Check(std::move(list), title));
}

std::u16string NameText(const std::filesystem::path& file) {
    return FilePathText(file.filename());
}

} // namespace

void OnVerifySumsFile() {
    std::filesystem::path native;
    const std::u16string path = AskOpenFileName(&native);
    if (path.empty())
        return;
    if (native.empty())
        native = LocalFilePath(path);
    SumsList list;
    std::string error;
    if (!ReadSumsFile(native, native.parent_path(), &list, &error)) {
        SetStatusText(CannotReadText(path, Utf16Of(error)));
        return;
    }
    OpenCheck(std::move(list), NameText(native));
}

bool CheckDroppedSumsFile(const std::filesystem::path& file) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code))
        return false;
    if (!IsSumsFileName(file.filename().string())) {
        const std::uintmax_t size = std::filesystem::file_size(file, code);
        if (code || size > SUMS_SNIFF_LIMIT)
            return false;
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        if (!LooksLikeSums(text))
            return false;
    }
    SumsList list;
    std::string error;
    if (!ReadSumsFile(file, file.parent_path(), &list, &error)) {
        SetStatusText(CannotReadText(FilePathText(file), Utf16Of(error)));
        return true;
    }
    OpenCheck(std::move(list), NameText(file));
    return true;
}

bool CheckSumsLines(const std::u16string& text) {
    std::u16string_view lines = text;
    while (!lines.empty() && (lines.back() == u'\n' || lines.back() == u'\r'))
        lines.remove_suffix(1);
    if (lines.find(u'\n') == std::u16string_view::npos)
        return false;
    const std::string bytes = Utf8Of(lines);
    if (!LooksLikeSums(bytes))
        return false;
    const std::filesystem::path checked = GetWidgetPath(StringCheckFile);
    const std::filesystem::path base =
        GetWidgetText(StringCheckFile).empty() ? std::filesystem::path() : checked.parent_path();
    OpenCheck(ReadSumsText(bytes, std::string_view(), base), u"Pasted lines");
    return true;
}
