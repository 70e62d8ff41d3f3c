// Row lookup and the path bridge to the digest engine.
#include "workflows/checksum_rows.h"

#include <filesystem>

#include <QFile>

const ChecksumRow* ChecksumRowByDragImage(WidgetId image) {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        if (row.dragImage == image) return &row;
    }
    return nullptr;
}

QString DigestOfFile(const QString& path, DigestAlgorithm algorithm, int32_t bits) {
    // The system call would stop at a NUL and open a different, shorter name.
    if (path.contains(QChar(u'\0'))) return QString();
#ifdef Q_OS_WIN
    const std::filesystem::path file(path.toStdWString());
#else
    // File names are bytes here; encodeName gives the bytes Qt's own file classes would use.
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
#endif
    return QString::fromStdString(digest_file(file, algorithm, bits, 0, -1));
}
