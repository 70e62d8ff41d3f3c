// File names between Qt's texts and the file system's bytes. Qt shows a name that is not valid
// UTF-8 with U+FFFD in place of each stray byte, and encoding that text back gives other bytes,
// which may name another file; these keep the bytes wherever a name arrives as bytes.
#pragma once

#include <filesystem>
#include <optional>

#include <QString>

#include "ui/drop_data.h"

class QMimeData;
class QUrl;

struct LocalFile {
    QString text;                 // as Qt shows the name
    std::filesystem::path native; // the name itself
};

// The local file a URL names: a file URL with no host or the host "localhost" (which file
// managers and browsers send), its path taken byte for byte from the percent-encoding. A file URL
// of another host, or another scheme, names no local file.
std::optional<LocalFile> LocalFileOfUrl(const QUrl& url);

// The files and text of a drop, in the order the drop lists the files.
DropData DropDataOf(const QMimeData& mime);

// `chosen` with each part that holds U+FFFD's encoding matched against the names in its folder:
// such a part may be a text rendering of bytes that are no UTF-8. When exactly one name of the
// folder shows as that part, that name is taken; when several do, the choice cannot be told apart
// and the result is an empty path, which names no file.
std::filesystem::path ResolveShownPath(const std::filesystem::path& chosen);
