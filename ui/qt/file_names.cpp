/*
 * Carries file names between the file system's bytes and Qt's text for the Qt front end.
 * LocalFileOfUrl percent-decodes a file URL's path into raw bytes and keeps both those bytes and
 * Qt's decoding of them; DropDataOf applies it to every URL of a drop. ResolveShownPath repairs a
 * path whose parts hold the encoding of U+FFFD: MatchShownName lists each such part's folder and
 * takes the one entry whose decoded name equals that part.
 */
#include "ui/qt/file_names.h"

#include <string>
#include <system_error>

#include <QByteArray>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "ui/qt/text.h"
#include "ui/widget_ops.h"

namespace {

// Copies the native string by its size, byte for byte, with no conversion of the encoding.
QByteArray NativeBytes(const std::filesystem::path& path) {
    return QByteArray(path.native().data(), qsizetype(path.native().size()));
}

// The inverse of NativeBytes: every byte up to size() goes into the path unchanged.
std::filesystem::path PathOfBytes(const QByteArray& bytes) {
    return std::filesystem::path(std::string(bytes.constData(), std::size_t(bytes.size())));
}

// The one entry of `folder` that shows as `part` does, `part` itself when none does, nothing
// when several do.
std::optional<std::filesystem::path> MatchShownName(const std::filesystem::path& folder,
                                                    const std::filesystem::path& part) {
    // Names are compared as decoded text, so two byte names that decode alike both match.
    const QString shown = QFile::decodeName(NativeBytes(part));
    std::error_code error;
    // An empty folder means `part` is the path's first relative part, so the current directory is
    // listed.
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
    // A folder that cannot be listed leaves the part as it was given.
    if (error)
        return part;
    std::optional<std::filesystem::path> found;
    int count = 0;
    // increment(error) rather than ++, so a failing read ends the search instead of throwing.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return std::nullopt;
        const std::filesystem::path name = it->path().filename();
        if (QFile::decodeName(NativeBytes(name)) == shown) {
            found = name;
            ++count;
        }
    }
    // For example, entries with the bytes "a\xFF" and "a\xFE" both decode to "a" plus U+FFFD: the
    // count is 2 and no name is chosen.
    if (count > 1)
        return std::nullopt;
    return count == 1 ? *found : part;
}

} // namespace

std::optional<LocalFile> LocalFileOfUrl(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing; decoding "%FF" yields the
    // byte 0xFF, not U+FFFD.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A file URL with an empty path names no file.
    if (bytes.isEmpty())
        return std::nullopt;
    return LocalFile{QFile::decodeName(bytes), PathOfBytes(bytes)};
}

DropData DropDataOf(const QMimeData& mime) {
    DropData drop;
    if (mime.hasUrls()) {
        for (const QUrl& url : mime.urls()) {
            // URLs that name no local file are skipped, so files and nativeFiles stay the same
            // length and in step.
            if (const std::optional<LocalFile> file = LocalFileOfUrl(url)) {
                drop.files.push_back(FromQString(file->text));
                drop.nativeFiles.push_back(file->native);
            }
        }
    }
    // Text is read even when files were found; a drop may carry both.
    if (mime.hasText())
        drop.text = FromQString(mime.text());
    return drop;
}

std::filesystem::path ResolveShownPath(const std::filesystem::path& chosen) {
    static const std::string REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD in UTF-8
    // A path without the replacement character's bytes is returned as it came.
    if (chosen.native().find(REPLACEMENT) == std::string::npos)
        return chosen;
    std::filesystem::path resolved;
    // `resolved` grows part by part, so each lookup lists a folder already matched.
    for (const std::filesystem::path& part : chosen) {
        if (part.native().find(REPLACEMENT) == std::string::npos) {
            resolved /= part;
            continue;
        }
        const std::optional<std::filesystem::path> match = MatchShownName(resolved, part);
        // One part that cannot be matched empties the whole result.
        if (!match)
            return std::filesystem::path();
        resolved /= *match;
    }
    return resolved;
}
