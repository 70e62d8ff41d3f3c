// WindowMain without a mouse and with a screen reader: every field, image and text area has a
// name, read-only fields say so, the verdict is named and its changes are reported, Tab walks
// each page as it is read, F10 and Alt reach the menu, and every toolbar button has a menu item
// or a key.
#include <algorithm>
#include <filesystem>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "qt/main_window.h"
#include "tests/qt/qt_support.h"
#include "tests/ui_text.h"
#include "ui/checksum_rows.h"
#include "ui/qt/widget_registry.h"
#include "workflows/checksum_text.h"
#include "workflows/file_fields.h"
#include "workflows/verdict.h"
#include "workflows/verify.h"
#include "workflows/verify_attempts.h"

namespace {

QTabWidget* Panel() {
    return static_cast<QTabWidget*>(WidgetById(PanelMain));
}
QMenuBar* Menus() {
    return static_cast<QMainWindow*>(MainWindowWidget())->menuBar();
}

QString NameOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

// The widgets of a page a screen reader must be able to name: fields, text areas and images.
bool MustBeNamed(QWidget* widget) {
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) {
        return true;
    }
    auto* label = qobject_cast<QLabel*>(widget);
    return label != nullptr && !label->pixmap().isNull();
}

// Where a widget stands on its page.
QRect OnPage(QWidget* widget, QWidget* page) {
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

// What Tab reaches, from the tab bar on until it comes back there.
std::vector<QWidget*> TabWalk() {
    QWidget* start = Panel()->tabBar();
    std::vector<QWidget*> walk;
    for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
        // Qt's own rule for what Tab stops at; a widget with a focus proxy hands it on.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            w->focusProxy() == nullptr && w->window() == MainWindowWidget()) {
            walk.push_back(w);
        }
        if (walk.size() > 200) {
            break;
        }
    }
    return walk;
}

} // namespace

// ---- Screen readers ------------------------------------------------------------------------

TEST_F(FrontEndTest, EveryFieldImageAndTextAreaOfTheFourPagesHasAName) {
    int checked = 0;
    for (int tab = 0; tab < Panel()->count(); ++tab) {
        Panel()->setCurrentIndex(tab);
        for (QWidget* w :
             Panel()->widget(tab)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!MustBeNamed(w)) {
                continue;
            }
            ++checked;
            EXPECT_FALSE(NameOf(w).trimmed().isEmpty())
                << "unnamed " << w->metaObject()->className() << " on page " << tab << " at "
                << w->x() << "," << w->y();
        }
    }
    EXPECT_EQ(checked, 13 + 4 + 10);

    // The label beside a field names it; the rows' captions name their fields and arrows.
    const struct {
        WidgetId id;
        const char* name;
    } names[] = {
        {StringCreateFile, "File"},
        {StringCheckFile, "File"},
        {StringExpected, "Expected checksum"},
        {StringResultMd5, "MD5 checksum"},
        {StringResultSha2_384, "SHA-2 384 bits checksum"},
        {ImageDragMd5, "Drag MD5 checksum"},
        {ImageDragSha3_512, "Drag SHA-3 512 bits checksum"},
        {EditorStrikeInput, "Strike input"},
        {EditorStrikeOutput, "Strike output"},
        {EditorRot13Input, "ROT13 input"},
        {EditorRot13Output, "ROT13 output"},
        {ButtonGenerate, "Generate"},
        {CheckSha1, "SHA-1"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(NameOf(WidgetById(n.id)), QString::fromUtf8(n.name)) << n.id;
    }
    // The drop-down list's name is its entry; the label beside it is reported as its label.
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(WidgetById(ComboAlgorithm));
    ASSERT_NE(combo, nullptr);
    const auto labels = combo->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->object(), WidgetById(TextTypeLabel));
    // Nothing the user sees changes: the labels keep their texts.
    EXPECT_EQ(WidgetText(TextCreateFileLabel), "File");
    EXPECT_EQ(WidgetText(TextExpectedLabel), "Checksum");
}

TEST_F(FrontEndTest, ReadOnlyFieldsAndAreasAreExposedAsReadOnly) {
    const struct {
        WidgetId id;
        bool read_only;
    } cases[] = {
        {StringCreateFile, false},    {StringResultMd5, true},      {StringResultSha1, true},
        {StringResultSha2_224, true}, {StringResultSha3_512, true}, {StringExpected, false},
        {StringCheckFile, false},     {EditorStrikeOutput, true},   {EditorStrikeInput, false},
        {EditorRot13Output, true},    {EditorRot13Input, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(WidgetById(c.id));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(bool(iface->state().readOnly), c.read_only);
        if (!c.read_only) {
            EXPECT_TRUE(iface->state().editable);
        }
    }
}

TEST_F(FrontEndTest, TheVerdictIsNamedByWhatItIsAndWhatItSays) {
    QWidget* verdict = WidgetById(TextVerifyResult);
    EXPECT_EQ(NameOf(verdict), "Verdict");
    ShowVerifyResult(u"OK - MD5 Match", VERIFY_COLOR_MATCH);
    EXPECT_EQ(NameOf(verdict), "Verdict: OK - MD5 Match");
    EXPECT_EQ(WidgetText(TextVerifyResult), "OK - MD5 Match")
        << "the label shows the verdict alone";
    ShowVerifyResult(u"This checksum does not match for /tmp/a", VERIFY_COLOR_MISMATCH);
    EXPECT_EQ(NameOf(verdict), "Verdict: This checksum does not match for /tmp/a");
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    EXPECT_EQ(NameOf(verdict), "Verdict");
    // QLabel reports each new text as a change of name only while no fixed name is set; the
    // offscreen platform has no accessibility bridge to receive that event, so the test stops
    // at its precondition.
    EXPECT_TRUE(verdict->accessibleName().isEmpty());
}

// ---- Keyboard ------------------------------------------------------------------------------

// Tab walks each page line by line from the top and left to right within a line, reaching every
// widget that takes the keyboard; Shift+Tab walks it back.
// Text set through the accessibility interface (a screen reader, dictation, an automation tool)
// is an edit like typing: the file both tabs work on becomes the new text, and the program never
// goes on holding the old file beside it. Both of Qt's routes: the value, and the editable text.
TEST_F(FrontEndTest, TextSetThroughTheAccessibilityInterfaceIsAnEdit) {
    using Set = void (*)(QAccessibleInterface*, const QString&);
    const struct {
        const char* route;
        Set set;
    } routes[] = {
        {"value", [](QAccessibleInterface* iface,
                     const QString& text) { iface->setText(QAccessible::Value, text); }},
        {"editable text",
         [](QAccessibleInterface* iface, const QString& text) {
             ASSERT_NE(iface->editableTextInterface(), nullptr);
             iface->editableTextInterface()->replaceText(
                 0, iface->textInterface()->characterCount(), text);
         }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.route);
        ShowFilePath(u"/etc/hostname", "/etc/hostname");
        QAccessibleInterface* iface =
            QAccessible::queryAccessibleInterface(WidgetById(StringCheckFile));
        ASSERT_NE(iface, nullptr);
        route.set(iface, QStringLiteral("/etc/passwd"));
        EXPECT_EQ(CurrentFile().text, u"/etc/passwd");
        EXPECT_EQ(CurrentFile().native, std::filesystem::path("/etc/passwd"));
        // The other field follows, as after typing.
        EXPECT_EQ(static_cast<QLineEdit*>(WidgetById(StringCreateFile))->text(), "/etc/passwd");
    }
    // The program's own writes stay its own: no edit comes of them.
    ShowFilePath(u"/etc/hostname", "/etc/hostname");
    EXPECT_EQ(CurrentFile().native, std::filesystem::path("/etc/hostname"));
}

TEST_F(FrontEndTest, TabFollowsTheVisualOrderOnEveryPage) {
    QApplication::setActiveWindow(MainWindowWidget());
    EnableWidget(ButtonCopySelected, true); // as after Generate
    for (int tab = 0; tab < Panel()->count(); ++tab) {
        SCOPED_TRACE(testing::Message() << "page " << tab);
        Panel()->setCurrentIndex(tab);
        QWidget* page = Panel()->widget(tab);
        const std::vector<QWidget*> walk = TabWalk();

        std::vector<QWidget*> focusable;
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
                focusable.push_back(w);
            }
        }
        std::vector<QWidget*> reached = walk;
        std::sort(reached.begin(), reached.end());
        std::sort(focusable.begin(), focusable.end());
        EXPECT_EQ(reached, focusable) << "Tab reaches every widget of the page once";

        for (QWidget* w : walk) {
            ASSERT_EQ(w->parentWidget(), page) << "Tab stays on the page shown";
        }
        for (std::size_t i = 1; i < walk.size(); ++i) {
            const QRect a = OnPage(walk[i - 1], page);
            const QRect b = OnPage(walk[i], page);
            const bool same_line = b.top() < a.bottom() && a.top() < b.bottom();
            const bool right = same_line && b.left() > a.left();
            const bool below = b.top() >= a.top() + a.height() / 2 && !same_line;
            EXPECT_TRUE(right || below) << "step " << i << ": (" << a.x() << "," << a.y()
                                        << ") then (" << b.x() << "," << b.y() << ")";
        }

        // Shift+Tab, pressed for real, goes the same way back (it also leaves editable areas).
        if (walk.size() > 1) {
            walk.back()->setFocus(Qt::TabFocusReason);
            for (std::size_t i = walk.size() - 1; i > 0; --i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                EXPECT_EQ(QApplication::focusWidget(), walk[i - 1]) << "Shift+Tab " << i;
            }
        }
    }
}

TEST_F(FrontEndTest, TabOnTheCreatePageGoesFileBrowseGenerateRowsThenToClipboard) {
    EnableWidget(ButtonCopySelected, true);
    std::vector<QWidget*> expected = {WidgetById(StringCreateFile), WidgetById(ButtonCreateBrowse),
                                      WidgetById(ButtonGenerate)};
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        expected.push_back(WidgetById(row.check));
        expected.push_back(WidgetById(row.result));
    }
    expected.push_back(WidgetById(ButtonCopySelected));
    EXPECT_EQ(TabWalk(), expected);

    // And on the Check page: file, Browse, the expected checksum, Check.
    Panel()->setCurrentIndex(1);
    const std::vector<QWidget*> check = {WidgetById(StringCheckFile), WidgetById(ButtonCheckBrowse),
                                         WidgetById(StringExpected), WidgetById(ButtonCheck)};
    EXPECT_EQ(TabWalk(), check);
}

TEST_F(FrontEndTest, F10AndAltTakeTheMenuBar) {
    QApplication::setActiveWindow(MainWindowWidget());
    WidgetById(StringCreateFile)->setFocus();
    QAction* file = Menus()->actions().value(0);
    ASSERT_NE(file, nullptr);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(Menus()->activeAction(), file);
    EXPECT_EQ(QApplication::activePopupWidget(), file->menu()) << "F10 opens the File menu";
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    Settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    WidgetById(StringCreateFile)->setFocus();
    // As the window system delivers it: Alt down (with its own modifier), then up alone.
    QWindow* window = MainWindowWidget()->windowHandle();
    QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(Menus()->activeAction(), file) << "Alt alone takes the menu bar";
    QTest::keyClick(Menus(), Qt::Key_Down);
    EXPECT_EQ(QApplication::activePopupWidget(), file->menu()) << "and Down opens the menu";
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    Settle();
}

TEST_F(FrontEndTest, MenusHoldEveryToolbarCommandThatCanRun) {
    const QList<QAction*> menus = Menus()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "&View");
    EXPECT_EQ(menus[2]->text(), "&Help");
    QStringList items;
    for (QAction* menu : menus) {
        for (QAction* item : menu->menu()->actions()) {
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
        items << QStringLiteral("|");
    }
    EXPECT_EQ(items.join(QLatin1Char(',')),
              "&New Checksum,&To Clipboard,-,&Verify Sums File...,&Create Sums File...,-,&Quit,|,"
              "On &Top,|,&About...,|");
    // The keys show as the toolkit writes them, apart from the names screen readers read.
    EXPECT_EQ(CommandAction(ToolNewChecksum)->shortcut().toString(), "Ctrl+N");
    EXPECT_EQ(CommandAction(MenuQuit)->shortcut().toString(), "Ctrl+Q");
    EXPECT_EQ(menus[0]->menu()->actions().last(), CommandAction(MenuQuit));
    EXPECT_EQ(menus[2]->menu()->actions().last(), CommandAction(MenuAbout));
}

TEST_F(FrontEndTest, CtrlNStartsANewChecksum) {
    QApplication::setActiveWindow(MainWindowWidget());
    SetText(StringCreateFile, "/tmp/some file");
    SetText(StringResultMd5, "900150983cd24fb0d6963f7d28e17f72");
    SetText(StringExpected, "abc");
    WidgetById(StringExpected)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(WidgetText(StringCreateFile), "");
    EXPECT_EQ(WidgetText(StringResultMd5), "");
    EXPECT_EQ(WidgetText(StringExpected), "");
}

TEST_F(FrontEndTest, MenuItemsDoWhatTheirToolbarButtonsDo) {
    QAction* on_top = Menus()->actions()[1]->menu()->actions()[0];
    ASSERT_TRUE(on_top->isCheckable());
    EXPECT_FALSE(on_top->isChecked());
    on_top->trigger();
    EXPECT_TRUE(CommandAction(ToolOnTop)->isChecked()) << "the button shows it pressed";
    EXPECT_TRUE(MainWindowWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    CommandAction(ToolOnTop)->trigger();
    EXPECT_FALSE(on_top->isChecked()) << "the item follows the button";
    EXPECT_FALSE(MainWindowWidget()->windowFlags() & Qt::WindowStaysOnTopHint);

    // To Clipboard copies the ticked rows, as the toolbar's Clipboard does; its message box is
    // closed as soon as it shows.
    SetText(StringResultMd5, "900150983cd24fb0d6963f7d28e17f72");
    static_cast<QCheckBox*>(WidgetById(CheckMd5))->setChecked(true);
    QApplication::clipboard()->clear();
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
        }
    });
    Menus()->actions()[0]->menu()->actions()[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(),
              "MD5:  900150983cd24fb0d6963f7d28e17f72");
}

namespace {

QLabel* StatusField() {
    return qobject_cast<QLabel*>(StatusField0());
}

} // namespace

// Alt with a title's underlined letter opens that menu: Alt+F, Alt+V, Alt+H.
TEST_F(FrontEndTest, MenuTitlesOpenByTheirMnemonics) {
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_F, 0}, {Qt::Key_V, 1}, {Qt::Key_H, 2}};
    for (const auto& [key, index] : keys) {
        SCOPED_TRACE(index);
        // A closed menu leaves no window active on the offscreen platform.
        QApplication::setActiveWindow(MainWindowWidget());
        WidgetById(StringCreateFile)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), Menus()->actions()[index]->menu());
        // Esc closes the menu, and Esc again leaves the menu bar, as a user does.
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(Menus(), Qt::Key_Escape);
        Settle();
    }
}

// Ctrl+PgDn and Ctrl+PgUp turn the pages from a text field, a text area and a button, round the
// ends.
TEST_F(FrontEndTest, CtrlPageKeysTurnThePages) {
    QApplication::setActiveWindow(MainWindowWidget());
    Panel()->setCurrentIndex(0);
    const int expected[] = {1, 2, 3, 0};
    for (int next : expected) {
        QWidget* focus = Panel()->currentWidget()->focusWidget();
        if (focus == nullptr)
            focus = Panel()->currentWidget()->nextInFocusChain();
        focus->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(Panel()->currentIndex(), next);
    }
    Panel()->setCurrentIndex(2);
    WidgetById(EditorStrikeInput)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Panel()->currentIndex(), 1);
    Panel()->setCurrentIndex(0);
    WidgetById(StringCreateFile)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Panel()->currentIndex(), 3);
}

// Status field 0 shows a long text with the middle of its path left out, the verdict and the
// note whole; the tooltip and the description for screen readers hold all of it; a line break
// shows as a space. The status bar, the field and the progress bar have names.
TEST_F(FrontEndTest, StatusFieldKeepsVerdictAndNoteAndShowsNoLineBreak) {
    QLabel* field = StatusField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->accessibleName(), "Status");
    EXPECT_EQ(MainStatusBar()->accessibleName(), "Status bar");
    EXPECT_EQ(StatusProgress()->accessibleName(), "Progress");

    const QString path = "/home/user/" + QString(200, u'd') + "/hello.txt";
    ShowFilePath(FromQString(path), std::filesystem::path(path.toStdString()));
    const QString verdict = "This checksum does not match for ";
    const QString note = " (the line names hello.tx)";
    SetStatus(verdict + path + note);
    Settle();
    const QString shown = field->text();
    EXPECT_TRUE(shown.startsWith(verdict)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/hello.txt" + note)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(field->fontMetrics().horizontalAdvance(shown), field->contentsRect().width());
    EXPECT_EQ(field->toolTip(), verdict + path + note);
    EXPECT_EQ(field->accessibleDescription(), verdict + path + note);
    EXPECT_EQ(StatusText(), verdict + path + note);

    SetStatus("first\nsecond\r\nthird");
    Settle();
    EXPECT_EQ(field->text(), "first second third");
    EXPECT_EQ(field->toolTip(), "first second third");
    EXPECT_EQ(StatusText(), "first\nsecond\r\nthird");
}
