// Long lines in the multi-line text areas.
//
// QPlainTextEdit lays its document out block by block and only the blocks it shows, but a block
// it lays out whole, every time the block changes. One line of a million characters is one block:
// seconds to shape and break, and with word wrap and no break opportunity in the line the time
// grows with the square of its length (Qt looks for a word boundary to the end of the "word"
// before every forced break; a struck text has none at all, since each space carries a stroke
// mark). So a line longer than AREA_PIECE_LENGTH is held in several blocks of at most about that
// length. Each block after the first piece of a line carries a block-format mark saying that the
// break before it is not in the text; the text read back, copied or dragged out is exactly the
// text put in. Block formats travel with undo and redo, so the marks do as well.
#pragma once

#include <QString>

class QMimeData;
class QPlainTextEdit;
class QTextBlock;
class QTextCursor;

// Short enough that laying one piece out stays well below a frame's time, long enough that a line
// of ordinary text never reaches it.
inline constexpr qsizetype AREA_PIECE_LENGTH = 4096;

// Replaces the area's text (programmatic: the undo history is cleared, as setPlainText does).
void SetAreaText(QPlainTextEdit* area, const QString& text);
// The area's text: every character as it was put in, line breaks as LF.
QString AreaText(const QPlainTextEdit* area);

// Whether a line of `text` is long enough to be held in pieces.
bool HasLongLine(const QString& text);
// Inserts `text` at `cursor` (replacing its selection) as one undo step, long lines in pieces.
void InsertAreaText(QTextCursor& cursor, const QString& text);
// Whether the break before `block` lies inside a line, between two of its pieces.
bool ContinuesLine(const QTextBlock& block);
// A line break typed at `cursor`: the new block starts a line of its own, even where the cursor
// sits in a piece of a long line (a plain insertBlock would copy the piece's mark).
void InsertAreaLineBreak(QTextCursor& cursor);
// The plain text of the cursor's selection for the clipboard or a drag when the selection spans a
// break between pieces, with that break left out; nullptr otherwise (the editor's own data then
// serves, as for any other selection).
QMimeData* AreaSelectionMimeData(const QTextCursor& cursor);
