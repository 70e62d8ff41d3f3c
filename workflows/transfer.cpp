// Clipboard report, drag-out and drop-in.
#include "workflows/transfer.h"

#include "workflows/checksum_rows.h"
#include "workflows/generate.h"
#include "workflows/verify.h"

QString BuildChecksumReport() {
    const QString lineEnd = QString::fromLatin1(PLATFORM_LINE_END);
    QString report;
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        if (!GetCheckState(row.check)) continue;
        report += QString::fromLatin1(row.reportLabel) + GetWidgetText(row.result) + lineEnd;
    }
    return report;
}

void OnCopySelected() {
    const QString report = BuildChecksumReport();
    // An empty report still replaces the clipboard: the user asked for exactly this selection.
    SetClipboardText(report);
    ShowMessageBox(QStringLiteral("Clipboard Content"),
                   report + QString::fromLatin1(PLATFORM_LINE_END) +
                       QStringLiteral("Use Ctrl + V in your application"));
}

void OnDragChecksum(WidgetId image) {
    const ChecksumRow* row = ChecksumRowByDragImage(image);
    if (row == nullptr) return;
    const QString text = GetWidgetText(row->result);
    if (text.isEmpty()) return;
    StartTextDrag(image, text);
}

void OnDrop(const DropData& drop) {
    ShowVerifyResult(QString(), VERIFY_COLOR_NEUTRAL);
    SetWidgetText(StringExpected, QString());
    // File managers offer a dropped file as text too (its URL); the files are what was meant.
    if (!drop.files.isEmpty()) {
        OnNewChecksum();
        // Several files become one text that names no file: the user sees empty results rather
        // than the checksums of a file they did not single out. The paths are not trimmed: the
        // file manager gives exact names, and here a name may end in a space, so trimming could
        // checksum a different file than the one dropped.
        const QString paths = drop.files.join(u'\n');
        SetWidgetText(StringCreateFile, paths);
        SetWidgetText(StringCheckFile, paths);
        OnGenerate();
        return;
    }
    if (!drop.text.isEmpty()) {
        SetWidgetText(StringExpected, TrimChecksumText(drop.text));
        OnCheck();
    }
}
