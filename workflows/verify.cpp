// The Verify workflow: eleven attempts, first match wins, verdict in colour and status text.
#include "workflows/verify.h"

#include "shell/widget_ops.h"
#include "workflows/generate.h"

namespace {

// Set by VerifyWith when an attempt matched; cleared by OnCheck before the first attempt.
bool MatchFound = false;

bool IsEdgeSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

char16_t FoldHexLetter(char16_t c) {
    return (c >= u'A' && c <= u'F') ? char16_t(c - u'A' + u'a') : c;
}

}  // namespace

QString TrimChecksumText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsEdgeSpace(text.at(begin))) ++begin;
    while (end > begin && IsEdgeSpace(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

bool ChecksumTextMatches(QStringView expected, QStringView digest) {
    if (digest.isEmpty() || expected.size() != digest.size()) return false;
    // Digests are lower case; a checksum published in capitals is the same checksum. Only the
    // letters a hexadecimal digest can hold are folded, so nothing else compares equal by accident.
    for (qsizetype i = 0; i < digest.size(); ++i) {
        if (FoldHexLetter(expected[i].unicode()) != digest[i].unicode()) return false;
    }
    return true;
}

void ShowVerifyResult(const QString& text, const QColor& colour) {
    SetWidgetText(TextVerifyResult, text);
    SetWidgetBackground(TextVerifyResult, colour);
    SetStatusText(text);
}

void VerifyWith(const QString& name, DigestAlgorithm algorithm, int32_t bits) {
    const QString path = GetWidgetText(StringCreateFile);
    const QString digest = DigestOfFile(path, algorithm, bits);
    const QString expected = TrimChecksumText(GetWidgetText(StringExpected));
    if (!ChecksumTextMatches(expected, digest)) return;
    ShowVerifyResult(QStringLiteral("OK - ") + name + QStringLiteral(" Match"), VERIFY_COLOR_MATCH);
    SetStatusText(name + QStringLiteral(" Match"));
    MatchFound = true;
}

void OnCheck() {
    ShowVerifyResult(QString(), VERIFY_COLOR_NEUTRAL);
    const QString path = GetWidgetText(StringCreateFile);
    if (path.isEmpty()) {
        ShowMessageBox(QStringLiteral("No file"), QStringLiteral("Select a file to check"));
        return;
    }
    MatchFound = false;
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        if (MatchFound) break;
        VerifyWith(QString::fromLatin1(attempt.name), attempt.algorithm, attempt.bits);
    }
    if (!MatchFound) {
        ShowVerifyResult(QStringLiteral("This checksum does not match for ") + path,
                         VERIFY_COLOR_MISMATCH);
    }
}

void OnBrowseCheckFile() {
    SetStatusText(QString());
    const QString path = AskOpenFileName();
    if (path.isEmpty()) return;
    // Check verifies the file of StringCreateFile; putting the choice there too makes Check act
    // on the file the user just picked, as it does after a drop. The verdict shown was about the
    // previous file, so it goes; the expected text stays, as users often paste it first.
    SetWidgetText(StringCheckFile, path);
    SetWidgetText(StringCreateFile, path);
    ShowVerifyResult(QString(), VERIFY_COLOR_NEUTRAL);
    OnGenerate();
}
