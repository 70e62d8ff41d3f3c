// Text far longer than a single-line field takes, given through the real widgets: it is refused
// whole at once, the field keeps its text and the status says why; a text that fits is taken
// whole. (Before, a paste of 20 M characters held the window up for seconds and gigabytes.)
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "tests/ui_text.h"
#include "tests/workflows/ui_support.h"
#include "ui/field_text.h"
#include "workflows/field_refusal.h"

namespace {

enum class Route { PasteKey, ShiftInsert, MenuPaste, DropOnWindow };

struct LongTextCase {
    const char* name;
    WidgetId field;
    Route route;
    qsizetype length; // of the text given
    bool taken;
};

void PrintTo(const LongTextCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr qsizetype HUGE_LENGTH = 20'000'000;
// The field starts with "abc", caret at its end.
constexpr qsizetype ROOM = qsizetype(FIELD_TEXT_LIMIT) - 3;

// Hexadecimal digits, as a pasted checksum would be, with no end of line anywhere.
QString HexText(qsizetype length) {
    QString text(length, u'0');
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QLatin1Char("0123456789abcdef"[i % 16]);
    return text;
}

void Give(const LongTextCase& c, const QString& text) {
    QWidget* field = WidgetOf(c.field);
    switch (c.route) {
    case Route::PasteKey:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        return;
    case Route::ShiftInsert:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        return;
    case Route::MenuPaste: {
        QApplication::clipboard()->setText(text);
        const QPoint at = field->rect().center();
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
        QApplication::sendEvent(field, &open);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // "&Paste" and its key, after a tab.
        const QString key = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        QAction* paste = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().endsWith(u'\t' + key))
                paste = action;
        }
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        menu->close();
        return;
    }
    case Route::DropOnWindow: {
        auto* data = new QMimeData;
        data->setText(text);
        DropOnMainWindow({MainWindow()->width() / 2, MainWindow()->height() - 40}, data);
        return;
    }
    }
}

class LongText : public WorkflowTest, public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(LongText, IsRefusedWholeOrTakenWhole) {
    const LongTextCase& c = GetParam();
    const QString text = HexText(c.length);
    SetText(c.field, QStringLiteral("abc"));
    ShowTabOf(c.field);
    auto* field = qobject_cast<QLineEdit*>(WidgetOf(c.field));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->end(false);
    SetStatus(QStringLiteral("before"));

    Give(c, text);

    // Compared without printing: a failure must not print millions of characters.
    const QString shown = WidgetText(c.field);
    if (c.taken) {
        EXPECT_TRUE(shown == QStringLiteral("abc") + text) << shown.size() << " characters";
        EXPECT_NE(StatusText(), ToQString(FieldTextRefusedText()));
    } else {
        EXPECT_TRUE(shown == QStringLiteral("abc")) << shown.size() << " characters";
        EXPECT_EQ(StatusText(), ToQString(FieldTextRefusedText()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LongText,
    ::testing::Values(
        LongTextCase{"PasteKeyExpected20M", StringExpected, Route::PasteKey, HUGE_LENGTH, false},
        LongTextCase{"ShiftInsertCreateFile20M", StringCreateFile, Route::ShiftInsert, HUGE_LENGTH,
                     false},
        LongTextCase{"MenuPasteCheckFile20M", StringCheckFile, Route::MenuPaste, HUGE_LENGTH,
                     false},
        LongTextCase{"DropOnWindow20M", StringExpected, Route::DropOnWindow, HUGE_LENGTH, false},
        LongTextCase{"PasteKeyFillsTheField", StringExpected, Route::PasteKey, ROOM, true},
        LongTextCase{"PasteKeyOneTooMany", StringExpected, Route::PasteKey, ROOM + 1, false}),
    [](const ::testing::TestParamInfo<LongTextCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
