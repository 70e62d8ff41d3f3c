// Strike Text and ROT13: the transforms as tables, then the buttons through the real window.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "tests/ui_text.h"
#include "tests/workflows/ui_support.h"
#include "texttools/transforms.h"
#include "ui/qt/text_area.h"

namespace {

// The transforms, with the texts as the editors and the clipboard hand them over.
QString Strike(const QString& text) {
    return ToQString(StrikeText(FromQString(text)));
}
QString Rotate(const QString& text) {
    return ToQString(Rot13(FromQString(text)));
}

const QString M{QChar(STRIKE_MARK)};

struct TransformCase {
    const char* name;
    QString input;
    QString output;
};

// ---- Strike ----------------------------------------------------------------------------------

TEST(StrikeText, Table) {
    const QString clef = QString::fromUtf16(u"\U0001D11E"); // a surrogate pair
    const TransformCase cases[] = {
        {"empty", "", " " + M + "   "},
        {"two letters", "ab", " " + M + "a" + M + "b" + M + "   "},
        {"CR LF drops the CR", "a\r\nb", " " + M + "a" + M + "\n" + M + "b" + M + "   "},
        {"LF as the editors give it", "a\nb", " " + M + "a" + M + "\n" + M + "b" + M + "   "},
        {"lone CR", "\r", " " + M + "   "},
        {"surrogate pair", clef, " " + M + clef + M + "   "},
        {"space and tab", " \t", " " + M + " " + M + "\t" + M + "   "},
        {"a mark gets a mark", M, " " + M + M + M + "   "},
        {"accented and non-Latin", QString::fromUtf16(u"é\u044F"),
         " " + M + QString::fromUtf16(u"é") + M + QString::fromUtf16(u"\u044F") + M + "   "},
    };
    for (const TransformCase& c : cases) {
        EXPECT_EQ(Strike(c.input), c.output) << c.name;
    }
}

// A character above U+FFFF is one character: its two code units stay together and one mark
// follows them. Code units spelled out, so that nothing on the way can mend a broken pair.
TEST(StrikeText, CodePointsAsCodeUnits) {
    struct Case {
        const char* name;
        std::u16string input;
        std::u16string output;
    };
    const Case cases[] = {
        {"emoji", u"\U0001F600", u" \u0336\U0001F600\u0336   "},
        {"two emoji", u"\U0001F600\U0001F44D", u" \u0336\U0001F600\u0336\U0001F44D\u0336   "},
        {"mixed", u"a\U0001D11Eb\u00E9", u" \u0336a\u0336\U0001D11E\u0336b\u0336\u00E9\u0336   "},
        {"CR LF between emoji", u"\U0001F600\r\n\U0001F600",
         u" \u0336\U0001F600\u0336\n\u0336\U0001F600\u0336   "},
        {"lone high surrogate",
         {u'a', 0xD83D, u'b'},
         {u' ', 0x0336, u'a', 0x0336, 0xD83D, 0x0336, u'b', 0x0336, u' ', u' ', u' '}},
        {"lone low surrogate", {0xDE00}, {u' ', 0x0336, 0xDE00, 0x0336, u' ', u' ', u' '}},
        {"high surrogate at the end",
         {u'a', 0xD83D},
         {u' ', 0x0336, u'a', 0x0336, 0xD83D, 0x0336, u' ', u' ', u' '}},
        {"halves in the wrong order",
         {0xDE00, 0xD83D},
         {u' ', 0x0336, 0xDE00, 0x0336, 0xD83D, 0x0336, u' ', u' ', u' '}},
        {"CR between the halves",
         {0xD83D, u'\r', 0xDE00},
         {u' ', 0x0336, 0xD83D, 0x0336, 0xDE00, 0x0336, u' ', u' ', u' '}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrikeText(c.input), c.output) << c.name;
    }
}

// Striking the output again puts a second mark behind every character of it, marks included.
TEST(StrikeText, StrikingTwice) {
    const QString once = Strike("ab");
    QString twice = " " + M;
    for (QChar c : once)
        twice += QString(c) + M;
    twice += "   ";
    EXPECT_EQ(Strike(once), twice);
    EXPECT_EQ(twice.size(), 2 + 2 * once.size() + 3);
}

// ---- ROT13 -----------------------------------------------------------------------------------

TEST(Rot13, Table) {
    const TransformCase cases[] = {
        {"empty", "", ""},
        {"alphabet upper", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "NOPQRSTUVWXYZABCDEFGHIJKLM"},
        {"alphabet lower", "abcdefghijklmnopqrstuvwxyz", "nopqrstuvwxyzabcdefghijklm"},
        {"sentence", "Hello, World! 123", "Uryyb, Jbeyq! 123"},
        {"neighbours of the letter ranges", "@[`{", "@[`{"},
        {"accented and non-Latin", QString::fromUtf16(u"\u00E9\u00C0\u044F\u03B1"),
         QString::fromUtf16(u"\u00E9\u00C0\u044F\u03B1")},
        {"fullwidth letters stay", QString::fromUtf16(u"\uFF21\uFF41"),
         QString::fromUtf16(u"\uFF21\uFF41")},
        {"line breaks", "a\nb\r\nc", "n\no\r\np"},
        {"surrogate pair", QString::fromUtf16(u"\U0001D11Ea"), QString::fromUtf16(u"\U0001D11En")},
    };
    for (const TransformCase& c : cases) {
        EXPECT_EQ(Rotate(c.input), c.output) << c.name;
    }
}

// Applying it twice gives back any text: every UTF-16 code unit, lone surrogates included.
TEST(Rot13, TwiceGivesBackTheInput) {
    QString every;
    for (int u = 0; u <= 0xFFFF; ++u)
        every += QChar(char16_t(u));
    const QString once = Rotate(every);
    EXPECT_NE(once, every);
    EXPECT_EQ(Rotate(once), every);
}

// ---- Buttons ---------------------------------------------------------------------------------

QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}
void SetClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void Type(WidgetId editor, const QString& text) {
    ShowTabOf(editor);
    auto* edit = qobject_cast<QPlainTextEdit*>(WidgetOf(editor));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

TEST_F(WorkflowTest, StrikeWithAutoClipboardOnAndOff) {
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "Auto Clipboard ticked" : "Auto Clipboard clear");
        SetText(EditorStrikeInput, QString());
        SetText(EditorStrikeOutput, QStringLiteral("old result"));
        if (GetCheckState(CheckAutoClipboard) != automatic)
            Click(CheckAutoClipboard);
        SetClipboard(QStringLiteral("untouched"));
        // Typed across two lines: the editor gives LF between them.
        Type(EditorStrikeInput, QStringLiteral("ab"));
        QTest::keyClick(WidgetOf(EditorStrikeInput), Qt::Key_Return);
        QTest::keyClicks(WidgetOf(EditorStrikeInput), QStringLiteral("c"));
        const QString expected = " " + M + "a" + M + "b" + M + "\n" + M + "c" + M + "   ";
        std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([] { Click(ButtonStrike); });
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(WidgetText(EditorStrikeOutput), expected);
        EXPECT_EQ(Clipboard(), automatic ? expected : QStringLiteral("untouched"));
    }
}

TEST_F(WorkflowTest, StrikeOfEmptyInputSaysErrorAndStrikesAllTheSame) {
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "Auto Clipboard ticked" : "Auto Clipboard clear");
        SetText(EditorStrikeOutput, QStringLiteral("old result"));
        if (GetCheckState(CheckAutoClipboard) != automatic)
            Click(CheckAutoClipboard);
        SetClipboard(QStringLiteral("untouched"));
        ShowTabOf(ButtonStrike);
        QString outputWhileBoxOpen;
        std::vector<SeenMessageBox> boxes =
            CloseMessageBoxesDuring([] { Click(ButtonStrike); },
                                    [&] { outputWhileBoxOpen = WidgetText(EditorStrikeOutput); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("Nothing to encode"));
        EXPECT_EQ(boxes[0].buttonCount, 1);
        EXPECT_TRUE(boxes[0].modal);
        EXPECT_TRUE(boxes[0].onMainWindow);
        // The old result is gone before the box asks.
        EXPECT_EQ(outputWhileBoxOpen, QString());
        const QString struckNothing = " " + M + "   ";
        EXPECT_EQ(WidgetText(EditorStrikeOutput), struckNothing);
        EXPECT_EQ(Clipboard(), automatic ? struckNothing : QStringLiteral("untouched"));
    }
}

TEST_F(WorkflowTest, StrikeClipboardButtonsAndNewText) {
    SetText(EditorStrikeOutput, QStringLiteral("previous result"));
    SetClipboard(QString::fromUtf16(u"from outside \U0001F600"));
    Click(ButtonStrikeFromClipboard);
    EXPECT_EQ(WidgetText(EditorStrikeInput), QString::fromUtf16(u"from outside \U0001F600"));
    EXPECT_EQ(WidgetText(EditorStrikeOutput), QStringLiteral("previous result"));

    Click(ButtonStrike);
    const QString struck = WidgetText(EditorStrikeOutput);
    SetClipboard(QStringLiteral("something else"));
    Click(ButtonStrikeToClipboard);
    EXPECT_EQ(Clipboard(), struck);

    // An empty clipboard empties the input.
    QGuiApplication::clipboard()->clear();
    Click(ButtonStrikeFromClipboard);
    EXPECT_EQ(WidgetText(EditorStrikeInput), QString());

    SetText(EditorStrikeInput, QStringLiteral("in"));
    Click(ButtonNewText);
    EXPECT_EQ(WidgetText(EditorStrikeInput), QString());
    EXPECT_EQ(WidgetText(EditorStrikeOutput), QString());

    // The empty output goes out as it is.
    Click(ButtonStrikeToClipboard);
    EXPECT_EQ(Clipboard(), QString());
}

TEST_F(WorkflowTest, Rot13ButtonsAndClipboard) {
    SetClipboard(QStringLiteral("untouched"));
    Type(EditorRot13Input, QStringLiteral("Hello, World!"));
    std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([] { Click(ButtonRot13); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(WidgetText(EditorRot13Output), QStringLiteral("Uryyb, Jbeyq!"));
    EXPECT_EQ(Clipboard(), QStringLiteral("untouched"));

    Click(ButtonRot13ToClipboard);
    EXPECT_EQ(Clipboard(), QStringLiteral("Uryyb, Jbeyq!"));

    // From Clipboard replaces the input and clears the old result; decoding gives the text back.
    Click(ButtonRot13FromClipboard);
    EXPECT_EQ(WidgetText(EditorRot13Input), QStringLiteral("Uryyb, Jbeyq!"));
    EXPECT_EQ(WidgetText(EditorRot13Output), QString());
    Click(ButtonRot13);
    EXPECT_EQ(WidgetText(EditorRot13Output), QStringLiteral("Hello, World!"));

    Click(ButtonRot13Clear);
    EXPECT_EQ(WidgetText(EditorRot13Input), QString());
    EXPECT_EQ(WidgetText(EditorRot13Output), QString());

    // An empty input empties the output without a word.
    SetText(EditorRot13Output, QStringLiteral("old"));
    boxes = CloseMessageBoxesDuring([] { Click(ButtonRot13); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(WidgetText(EditorRot13Output), QString());
    Click(ButtonRot13ToClipboard);
    EXPECT_EQ(Clipboard(), QString());
}

// Any Unicode text goes in and its transform comes out unchanged in kind: no-break spaces, line
// separators and surrogate pairs are characters like any other to both tools.
TEST_F(WorkflowTest, ClipboardTextKeepsEveryCharacterThroughTheEditors) {
    const QString input = QString::fromUtf16(u"a\u00A0b\u2028c\nd\U0001F600\te");
    SetClipboard(input);
    Click(ButtonRot13FromClipboard);
    EXPECT_EQ(WidgetText(EditorRot13Input), input);
    Click(ButtonRot13);
    Click(ButtonRot13ToClipboard);
    EXPECT_EQ(Clipboard(), Rotate(input));

    SetClipboard(input);
    Click(ButtonStrikeFromClipboard);
    EXPECT_EQ(WidgetText(EditorStrikeInput), input);
    Click(ButtonStrike);
    Click(ButtonStrikeToClipboard);
    EXPECT_EQ(Clipboard(), Strike(input));
}

// A line many times longer than the editors' blocks: in the editors it is held in pieces, so
// that showing it takes time in proportion to its length (one block is laid out whole, and with
// word wrap and no break opportunity in quadratic time). Through paste, Strike, To Clipboard, a
// typed line break and a copy, every character comes back exactly, wherever the pieces end: the
// 9-unit pattern puts piece ends next to surrogate pairs, marks, no-break spaces and line
// separators.
TEST_F(WorkflowTest, LongLineIsHeldInPiecesAndKeepsEveryCharacter) {
    const QString unit = QString::fromUtf16(u"ab\u00A0c\u2028d\U0001F600") + M;
    QString line;
    while (line.size() < 5 * AREA_PIECE_LENGTH)
        line += unit;
    auto* input = qobject_cast<QPlainTextEdit*>(WidgetOf(EditorStrikeInput));
    auto* output = qobject_cast<QPlainTextEdit*>(WidgetOf(EditorStrikeOutput));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    const auto longestBlock = [](const QPlainTextEdit* area) {
        int longest = 0;
        for (QTextBlock b = area->document()->begin(); b.isValid(); b = b.next()) {
            longest = std::max(longest, b.length());
        }
        return longest;
    };

    SetClipboard(line);
    ShowTabOf(EditorStrikeInput);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(WidgetText(EditorStrikeInput), line);
    EXPECT_LT(longestBlock(input), 2 * AREA_PIECE_LENGTH);
    // Undo and redo bring back the pieces as they were, not as lines of their own.
    QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(WidgetText(EditorStrikeInput), QString());
    QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(WidgetText(EditorStrikeInput), line);

    Click(ButtonStrike);
    EXPECT_EQ(WidgetText(EditorStrikeOutput), Strike(line));
    EXPECT_LT(longestBlock(output), 2 * AREA_PIECE_LENGTH);
    Click(ButtonStrikeToClipboard);
    EXPECT_EQ(Clipboard(), Strike(line));

    // Enter typed inside the second piece is one line break where the cursor was.
    const QTextBlock second = input->document()->findBlockByNumber(1);
    ASSERT_TRUE(second.isValid());
    QTextCursor cursor(second);
    cursor.setPosition(second.position() + 5);
    input->setTextCursor(cursor);
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, QStringLiteral("x"));
    QString typed = line;
    typed.insert(second.position() - 1 + 5, QStringLiteral("\nx"));
    EXPECT_EQ(WidgetText(EditorStrikeInput), typed);

    // Copying all of it gives the editor's plain text, as for any selection: no-break spaces and
    // line separators as usual, and no break where only a piece ends.
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    QString copied = typed;
    copied.replace(QChar::Nbsp, u' ').replace(QChar::LineSeparator, u'\n');
    EXPECT_EQ(Clipboard(), copied);
}

} // namespace
