// The Generate workflow. The widgets are the state: every run reads the path afresh.
#include "workflows/generate.h"

#include "shell/widget_ops.h"
#include "workflows/checksum_rows.h"
#include "workflows/verify.h"

void OnGenerate() {
    const QString path = GetWidgetText(StringCreateFile);
    if (path.isEmpty()) return;
    // Each field is written as soon as its digest is done, so a failed digest empties its field.
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        SetWidgetText(row.result, DigestOfFile(path, row.algorithm, row.bits));
    }
    EnableWidget(ButtonCopySelected, true);
}

void OnNewChecksum() {
    ShowVerifyResult(QString(), VERIFY_COLOR_NEUTRAL);
    SetWidgetText(StringCreateFile, QString());
    SetWidgetText(StringExpected, QString());
    for (const ChecksumRow& row : CHECKSUM_ROWS) SetWidgetText(row.result, QString());
    // StringCheckFile, the check boxes and "To Clipboard" keep their state on purpose.
}

void OnBrowseCreateFile() {
    SetStatusText(QString());
    const QString path = AskOpenFileName();
    if (path.isEmpty()) return;
    SetWidgetText(StringCreateFile, path);
    OnGenerate();
}
