/*
 * Turns the commands for creating and verifying sums files, a dropped file and pasted lines into
 * results windows. Create runs the dialog with SumsCountText and DefaultSumsOutput as its help,
 * maps the ticked rows to attempts with AttemptsOf, works out every file to write, asks through
 * MayWrite before any is replaced, then hands it all to SumsRun::Create. The checking paths build
 * a SumsRun over a file or over text already read, with names relative to a base folder, and open
 * it through OpenResultsWindow.
 */
#include "workflows/sums_actions.h"

#include <fstream>
#include <iterator>
#include <set>

#include "ui/checksum_rows.h"
#include "ui/results_view.h"
#include "ui/sums_dialog.h"
#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/file_fields.h"
#include "workflows/sums_run.h"

namespace {

void OpenCheck(SumsList list, const std::u16string& title) {
    OpenResultsWindow(SumsRun::Check(std::move(list), title));
}

// The window's title is the file's own name, without its folder.
std::u16string NameText(const std::filesystem::path& file) {
    return FilePathText(file.filename());
}

// The attempts of the digests ticked, in the rows' order.
std::vector<VerifyAttempt> AttemptsOf(const SumsCreateRequest& request) {
    std::vector<VerifyAttempt> attempts;
    // `request.digests` is indexed by row position, so it must hold a flag for every row; a ticked
    // row adds each VERIFY_ATTEMPTS entry of the same algorithm and bits, in the table's order.
    for (std::size_t i = 0; i < CHECKSUM_ROWS.size(); ++i) {
        if (!request.digests[i])
            continue;
        for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
            if (attempt.algorithm == CHECKSUM_ROWS[i].algorithm &&
                attempt.bits == CHECKSUM_ROWS[i].bits)
                attempts.push_back(attempt);
        }
    }
    return attempts;
}

std::filesystem::path FolderOf(const std::vector<std::filesystem::path>& chosen) {
    // With nothing chosen the process's current folder is used.
    if (chosen.empty())
        return std::filesystem::current_path();
    std::error_code code;
    // Only the first path counts: a folder is the folder itself, and a file, or a path whose kind
    // cannot be read (is_directory gives false), gives its parent; {"/a/b.iso", "/c/d"} gives
    // "/a".
    return std::filesystem::is_directory(chosen.front(), code) ? chosen.front()
                                                               : chosen.front().parent_path();
}

// Every file a Create run is to write, and leave to ask when one of them would replace a file:
// beside the one the dialog named, GNU lines write a file per digest (SHA512SUMS beside
// SHA256SUMS) that the dialog never showed. Only looked at, never opened.
bool MayWrite(const std::vector<std::filesystem::path>& outputs) {
    std::u16string list;
    std::size_t replaced = 0;
    for (const std::filesystem::path& output : outputs) {
        std::error_code code;
        // symlink_status looks at a link itself, so a link left dangling at an output still counts
        // as a file there.
        const bool exists = std::filesystem::exists(std::filesystem::symlink_status(output, code));
        replaced += exists ? 1 : 0;
        // Appended piece by piece: GCC 12 misreads `u"literal" + std::u16string&&` as an
        // overlapping copy.
        list.append(u"\n").append(FilePathText(output));
        if (exists)
            list.append(u" (replaces the file there)");
    }
    // When no output exists the user is not asked at all.
    if (replaced == 0)
        return true;
    std::u16string question = replaced == 1
                                  ? u"A file is there already. Replace it?\n\nTo be written:"
                                  : u"Files are there already. Replace them?\n\nTo be written:";
    question.append(list);
    return AskYesNo(u"Create Sums File", question);
}

} // namespace

std::u16string SumsCountText(const std::vector<std::filesystem::path>& chosen,
                             const std::atomic<bool>* stop) {
    // An empty choice is answered at once, without planning a walk.
    if (chosen.empty())
        return u"Nothing chosen";
    const SumsWritePlan plan = PlanSumsWrite(chosen, FolderOf(chosen), {}, stop);
    // A walk stopped through `stop` gives an empty text rather than a partial count.
    if (plan.cancelled)
        return std::u16string();
    // Folders are the distinct parents of the files to be written: a/x, a/y and b/z give "3 files
    // in 2 folders".
    std::set<std::filesystem::path> folders;
    for (const SumsWriteFile& file : plan.files)
        folders.insert(file.path.parent_path());
    std::u16string text = Utf16Of(std::to_string(plan.files.size())) +
                          (plan.files.size() == 1 ? u" file in " : u" files in ") +
                          Utf16Of(std::to_string(folders.size())) +
                          (folders.size() == 1 ? u" folder" : u" folders");
    // The part on files left out is added only when some were.
    if (!plan.skipped.empty())
        text += u", " + Utf16Of(std::to_string(plan.skipped.size())) + u" left out";
    return text;
}

std::filesystem::path DefaultSumsOutput(const SumsCreateRequest& request) {
    const std::vector<VerifyAttempt> attempts = AttemptsOf(request);
    // BSD form always gets CHECKSUMS; GNU form is named by the first ticked digest through
    // SumsFileNameOf, and SHA256SUMS when none is ticked.
    const std::string name = request.tagged     ? "CHECKSUMS"
                             : attempts.empty() ? "SHA256SUMS"
                                                : SumsFileNameOf(attempts.front());
    return FolderOf(request.chosen) / name;
}

void OnCreateSumsFile() {
    SumsCreateRequest request;
    request.digests[3] = true; // SHA-2 256
    const SumsCreateHelp help{SumsCountText, DefaultSumsOutput};
    if (!AskSumsCreation(&request, help))
        return;
    std::vector<VerifyAttempt> attempts = AttemptsOf(request);
    // With no digest ticked or nothing chosen the dialog's answer is dropped without a message.
    if (attempts.empty() || request.chosen.empty())
        return;
    if (request.output.empty())
        request.output = DefaultSumsOutput(request);
    // The first attempt always goes to the file the user named, whatever its name; in GNU form
    // each further attempt gets a file of its own in that same folder, and BSD form writes every
    // attempt to the one file.
    std::vector<std::filesystem::path> outputs{request.output};
    if (!request.tagged) {
        for (std::size_t i = 1; i < attempts.size(); ++i)
            outputs.push_back(request.output.parent_path() / SumsFileNameOf(attempts[i]));
    }
    if (!MayWrite(outputs))
        return;
    OpenResultsWindow(SumsRun::Create(std::move(request.chosen), std::move(attempts),
                                      request.tagged, std::move(outputs),
                                      NameText(request.output)));
}

void OnVerifySumsFile() {
    std::filesystem::path native;
    // An empty answer means the dialog was cancelled; when it gives no native path, one is made
    // from the text.
    const std::u16string path = AskOpenFileName(&native);
    if (path.empty())
        return;
    if (native.empty())
        native = LocalFilePath(path);
    // Read by the run: the file may be a FIFO, or millions of lines long.
    OpenResultsWindow(SumsRun::CheckFile(native, native.parent_path(), NameText(native)));
}

bool CheckDroppedSumsFile(const std::filesystem::path& file) {
    std::error_code code;
    // Folders and missing files are declined, so the caller may treat the drop another way.
    if (!std::filesystem::is_regular_file(file, code))
        return false;
    // A known sums file name skips the sniffing, whatever the file's size.
    if (!IsSumsFileName(Utf8OfPath(file.filename()))) {
        const std::uintmax_t size = std::filesystem::file_size(file, code);
        // The whole file is read into memory to be sniffed, so its size is bounded first; a size
        // that cannot be read declines the file.
        if (code || size > SUMS_SNIFF_LIMIT)
            return false;
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        if (!LooksLikeSums(text))
            return false;
    }
    OpenResultsWindow(SumsRun::CheckFile(file, file.parent_path(), NameText(file)));
    return true;
}

bool CheckSumsLines(const std::u16string& text) {
    std::u16string_view lines = text;
    // Trailing line ends are dropped, so one line followed by Enter is not taken for several.
    while (!lines.empty() && (lines.back() == u'\n' || lines.back() == u'\r'))
        lines.remove_suffix(1);
    // A single line is declined and left to the field as a checksum.
    if (lines.find(u'\n') == std::u16string_view::npos)
        return false;
    const std::string bytes = Utf8Of(lines);
    if (!LooksLikeSums(bytes))
        return false;
    const ShownFile& checked = CurrentFile();
    // The base is the folder of the Check tab's file, or an empty path when the field's text is
    // empty.
    const std::filesystem::path base =
        checked.text.empty() ? std::filesystem::path() : checked.native.parent_path();
    OpenCheck(ReadSumsText(bytes, std::string_view(), base), u"Pasted lines");
    return true;
}
