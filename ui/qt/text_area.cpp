// Long lines held in pieces: see text_area.h.
#include "ui/qt/text_area.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The block-format property that marks a block continuing the line of the block before it.
constexpr int CONTINUES_LINE = QTextFormat::UserProperty + 0x4c50;

// The characters at which QTextCursor::insertText starts a new block.
bool IsBlockBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case QChar::ParagraphSeparator:
    case 0xFDD0: // QTextBeginningOfFrame
    case 0xFDD1: // QTextEndOfFrame
        return true;
    default:
        return false;
    }
}

// A piece may end before text[i] unless that splits a surrogate pair, or (while a better place
// is near) parts a combining mark, such as the strike mark, from the character it is drawn on.
bool CanEndPieceBefore(const QString& text, qsizetype i, qsizetype run) {
    if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
        return false;
    return !text[i].isMark() || run >= AREA_PIECE_LENGTH + 64;
}

QTextBlockFormat Unmarked(QTextBlockFormat format) {
    format.clearProperty(CONTINUES_LINE);
    return format;
}

} // namespace

bool ContinuesLine(const QTextBlock& block) {
    return block.blockFormat().boolProperty(CONTINUES_LINE);
}

bool HasLongLine(const QString& text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = IsBlockBreak(c) ? 0 : run + 1;
        if (run > AREA_PIECE_LENGTH)
            return true;
    }
    return false;
}

void InsertAreaText(QTextCursor& cursor, const QString& text) {
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Every break is inserted here, real ones unmarked and piece breaks marked, so that no new
    // block takes over the mark of the piece the cursor started in.
    const QTextBlockFormat line = Unmarked(cursor.blockFormat());
    QTextBlockFormat piece = line;
    piece.setProperty(CONTINUES_LINE, true);
    qsizetype run = cursor.positionInBlock();
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (IsBlockBreak(c)) {
            cursor.insertText(QStringView(text).mid(start, i - start).toString());
            // CR LF is one break, as insertText counts it.
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
            cursor.insertBlock(line);
            start = i + 1;
            run = 0;
        } else if (run >= AREA_PIECE_LENGTH && CanEndPieceBefore(text, i, run)) {
            cursor.insertText(QStringView(text).mid(start, i - start).toString());
            cursor.insertBlock(piece);
            start = i;
            run = 1;
        } else {
            ++run;
        }
    }
    cursor.insertText(QStringView(text).mid(start).toString());
    cursor.endEditBlock();
}

void SetAreaText(QPlainTextEdit* area, const QString& text) {
    if (!HasLongLine(text)) {
        area->setPlainText(text);
        return;
    }
    area->setPlainText(QString());
    QTextDocument* document = area->document();
    // A programmatic text is no step the user could undo, as with setPlainText.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    InsertAreaText(cursor, text);
    document->setUndoRedoEnabled(undo);
    area->moveCursor(QTextCursor::Start);
}

QString AreaText(const QPlainTextEdit* area) {
    const QTextDocument* document = area->document();
    // toPlainText would turn no-break spaces into spaces and line separators into line feeds;
    // the raw text keeps every character, and only the block breaks need mapping: each U+2029
    // in it is the break before the next block.
    const QString raw = document->toRawText();
    QString text;
    text.reserve(raw.size());
    QTextBlock block = document->begin();
    qsizetype start = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != QChar::ParagraphSeparator)
            continue;
        text.append(QStringView(raw).mid(start, i - start));
        block = block.next();
        if (!ContinuesLine(block))
            text.append(u'\n');
        start = i + 1;
    }
    text.append(QStringView(raw).mid(start));
    return text;
}

void InsertAreaLineBreak(QTextCursor& cursor) {
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertBlock(Unmarked(cursor.blockFormat()), cursor.charFormat());
    cursor.endEditBlock();
}

QMimeData* AreaSelectionMimeData(const QTextCursor& cursor) {
    if (!cursor.hasSelection())
        return nullptr;
    const QTextDocument* document = cursor.document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    bool spansPieces = false;
    for (QTextBlock b = first; b.isValid() && b != last && !spansPieces;) {
        b = b.next();
        spansPieces = ContinuesLine(b);
    }
    if (!spansPieces)
        return nullptr;
    // The editor's own plain text of a selection, without the piece breaks: block breaks and
    // line separators become LF and no-break spaces spaces, as QTextDocumentFragment gives them.
    const QString selected = cursor.selectedText();
    QString text;
    text.reserve(selected.size());
    QTextBlock block = first;
    for (const QChar c : selected) {
        if (c == QChar::ParagraphSeparator) {
            block = block.next();
            if (!ContinuesLine(block))
                text.append(u'\n');
        } else if (c == QChar::LineSeparator) {
            text.append(u'\n');
        } else if (c == QChar::Nbsp) {
            text.append(u' ');
        } else {
            text.append(c);
        }
    }
    auto* data = new QMimeData();
    data->setText(text);
    return data;
}
