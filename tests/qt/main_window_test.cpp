// WindowMain as built: widgets, geometry and how it follows the width, menu, toolbar, status bar,
// size bounds, tab change, On Top, close commands and drop routing.
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "app/dispatch.h"
#include "app/main_window_table.h"
#include "app/startup.h"
#include "app/texts.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "qt/startup.h"
#include "tests/qt/layout_check.h"
#include "tests/qt/qt_support.h"
#include "tests/ui_text.h"
#include "ui/checksum_rows.h"

namespace {

// Maps a widget to the one-letter kind used in EXPECTED_KINDS with a qobject_cast per class. None
// of the tested Qt classes derives from another, so the order of the checks does not change the
// answer. A label counts as an image ("I") only while it holds a non-null pixmap. Any other class
// gives "?", which no position of EXPECTED_KINDS holds, so it always fails the comparison.
const char* KindName(QWidget* w) {
    if (qobject_cast<QPlainTextEdit*>(w))
        return "A";
    if (qobject_cast<QLineEdit*>(w))
        return "F";
    if (qobject_cast<QPushButton*>(w))
        return "B";
    if (qobject_cast<QCheckBox*>(w))
        return "C";
    if (qobject_cast<QGroupBox*>(w))
        return "G";
    if (qobject_cast<QComboBox*>(w))
        return "D";
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->pixmap().isNull() ? "L" : "I";
    return "?";
}

// Kinds of widgets 1 to 60, one letter each: Label, Image, text Field, text Area, Button,
// Check box, Group box, Drop-down list.
constexpr const char* EXPECTED_KINDS = "LIFLBBFFFB"
                                       "CCCCCCCCCC"
                                       "FFFFFFF"
                                       "IIIIIIIII"   // tab 0
                                       "LBFLLFBLLGD" // tab 1
                                       "BCBBBAA"     // tab 2
                                       "BBBBAA";     // tab 3

// One widget's caption as built. The lookup loop in the first test takes any widget missing from
// this list to have an empty caption.
struct ExpectedText {
    WidgetId id;
    const char* text;
};
// Captions for the widgets that show fixed text. The same string may appear for several ids, such
// as "To Clipboard" on three buttons, so lookups are by id, never by text.
const ExpectedText EXPECTED_TEXTS[] = {
    {TextDragHint, "Drag red arrow in you application to copy selected string"},
    {TextCreateFileLabel, "File"},
    {ButtonCreateBrowse, "Browse..."},
    {ButtonGenerate, "Generate"},
    {ButtonCopySelected, "To Clipboard"},
    {CheckMd5, "MD5"},
    {CheckSha1, "SHA-1"},
    {CheckSha2_224, "SHA-2 224 bits"},
    {CheckSha2_256, "SHA-2 256 bits"},
    {CheckSha2_384, "SHA-2 384 bits"},
    {CheckSha2_512, "SHA-2 512 bits"},
    {CheckSha3_224, "SHA-3 224 bits"},
    {CheckSha3_256, "SHA-3 256 bits"},
    {CheckSha3_384, "SHA-3 384 bits"},
    {CheckSha3_512, "SHA-3 512 bits"},
    {TextVerifyWarning, "Warning: Be sure when verify checksum that the source is the original "
                        "one. Beware of Proxies"},
    {ButtonCheck, "Check"},
    {TextExpectedLabel, "Checksum"},
    {TextCheckFileLabel, "File"},
    {ButtonCheckBrowse, "Browse..."},
    {TextTypeLabel, "Type"},
    {FrameVerify, "Verify"},
    {ComboAlgorithm, "Auto"},
    {ButtonNewText, "New Text"},
    {CheckAutoClipboard, "Auto Clipboard"},
    {ButtonStrikeFromClipboard, "From Clipboard"},
    {ButtonStrikeToClipboard, "To Clipboard"},
    {ButtonStrike, "Strike Text"},
    {ButtonRot13ToClipboard, "To Clipboard"},
    {ButtonRot13FromClipboard, "From Clipboard"},
    {ButtonRot13Clear, "Clear"},
    {ButtonRot13, "Encode / Decode"},
};

// How a widget follows the page width W, stated by where its right edge ends: `gap` pixels
// before W. Right-anchored widgets keep their width; stretched ones keep their x.
enum class Follows { Right, Stretch };
// The width rule of one widget. `gap` counts pixels from the page width W back to the widget's
// right edge, for both kinds of following.
struct ExpectedFollow {
    WidgetId id;
    Follows how;
    int gap;
};
// Widgets that follow the page width. Any id absent here is expected to keep its table geometry at
// every width. For example, at W = 690 ButtonCreateBrowse (gap 85) ends at x 605, and
// StringCreateFile (gap 170) ends at x 520.
const ExpectedFollow EXPECTED_FOLLOWS[] = {
    {TextDragHint, Follows::Right, 25},           {ImageDragMd5, Follows::Right, 25},
    {StringCreateFile, Follows::Stretch, 170},    {ButtonCreateBrowse, Follows::Right, 85},
    {StringResultMd5, Follows::Stretch, 45},      {StringResultSha1, Follows::Stretch, 45},
    {StringResultSha2_224, Follows::Stretch, 45}, {StringResultSha2_256, Follows::Stretch, 45},
    {StringResultSha2_384, Follows::Stretch, 45}, {StringResultSha2_512, Follows::Stretch, 45},
    {StringResultSha3_224, Follows::Stretch, 45}, {StringResultSha3_256, Follows::Stretch, 45},
    {StringResultSha3_384, Follows::Stretch, 45}, {StringResultSha3_512, Follows::Stretch, 45},
    {ImageDragSha1, Follows::Right, 25},          {ImageDragSha2_224, Follows::Right, 25},
    {ImageDragSha2_256, Follows::Right, 25},      {ImageDragSha2_384, Follows::Right, 25},
    {ImageDragSha2_512, Follows::Right, 25},      {ImageDragSha3_224, Follows::Right, 25},
    {ImageDragSha3_256, Follows::Right, 25},      {ImageDragSha3_384, Follows::Right, 25},
    {ImageDragSha3_512, Follows::Right, 25},      {TextVerifyWarning, Follows::Stretch, 10},
    {StringExpected, Follows::Stretch, 40},       {StringCheckFile, Follows::Stretch, 170},
    {ButtonCheckBrowse, Follows::Right, 85},      {TextVerifyResult, Follows::Stretch, 40},
    {FrameVerify, Follows::Stretch, 10},          {ButtonStrikeToClipboard, Follows::Right, 25},
    {EditorStrikeOutput, Follows::Stretch, 25},   {EditorStrikeInput, Follows::Stretch, 25},
    {ButtonRot13Clear, Follows::Right, 10},       {EditorRot13Output, Follows::Stretch, 10},
    {EditorRot13Input, Follows::Stretch, 10},
};

// Linear search by id. It returns nullptr for a widget that never follows the width, which callers
// read as "never moves". The pointer aims into the static array, so it stays valid for the whole
// run.
const ExpectedFollow* FollowOf(WidgetId id) {
    for (const ExpectedFollow& f : EXPECTED_FOLLOWS) {
        if (f.id == id)
            return &f;
    }
    return nullptr;
}

// The tab panel looked up by its id. The static_cast relies on PanelMain always being built as a
// QTabWidget.
QTabWidget* Panel() {
    return static_cast<QTabWidget*>(WidgetById(PanelMain));
}

// Index of the panel page that contains the widget, found by asking each page whether it is an
// ancestor. It gives -1 when no page holds the widget, which never equals an expected tab.
int TabOf(QWidget* widget) {
    for (int tab = 0; tab < Panel()->count(); ++tab) {
        if (Panel()->widget(tab)->isAncestorOf(widget))
            return tab;
    }
    return -1;
}

// Resizes the window, then settles so the resize and the layout it triggers have run before any
// geometry is read. The default height of 500 matches the height the window is fixed at.
void ResizeInner(int width, int height = 500) {
    MainWindowWidget()->resize(width, height);
    Settle();
}

} // namespace

// ---- The widgets as built ------------------------------------------------------------------

TEST_F(FrontEndTest, EveryWidgetHasItsKindTabTextStateAndFontAsBuilt) {
    // The table must hold exactly 60 rows, and the kinds string 60 letters, so that indexing
    // EXPECTED_KINDS by id - 1 stays in range for ids 1 to 60.
    ASSERT_EQ(MainWidgetTable().size(), 60u);
    ASSERT_EQ(std::strlen(EXPECTED_KINDS), 60u);
    // Tab captions in page order. The window must open on the first page.
    const char* tab_labels[] = {"Create Checksum", "Check Checksum", "Strike Text", "ROT13"};
    ASSERT_EQ(Panel()->count(), 4);
    for (int tab = 0; tab < 4; ++tab) {
        EXPECT_EQ(Panel()->tabText(tab), QString::fromLatin1(tab_labels[tab]));
    }
    EXPECT_EQ(Panel()->currentIndex(), 0);

    // Ids must rise strictly along the table. This also rules out duplicate ids.
    int previous = 0;
    for (const WidgetRow& row : MainWidgetTable()) {
        SCOPED_TRACE(testing::Message() << "widget " << row.id);
        EXPECT_GT(row.id, previous) << "created in id order";
        previous = row.id;
        QWidget* w = WidgetById(row.id);
        ASSERT_NE(w, nullptr);
        // Ids start at 1, hence the -1. For example, id 3 looks up EXPECTED_KINDS[2], which is
        // 'F', a text field.
        EXPECT_EQ(std::string(KindName(w)), std::string(1, EXPECTED_KINDS[row.id - 1]));
        // The id ranges follow the groups of EXPECTED_KINDS: 36 letters for tab 0, then 11 for ids
        // 37 to 47, then 7 for ids 48 to 54, then 6 for ids 55 to 60.
        const int expected_tab = row.id <= 36 ? 0 : row.id <= 47 ? 1 : row.id <= 54 ? 2 : 3;
        EXPECT_EQ(TabOf(w), expected_tab);
        EXPECT_EQ(row.tab, expected_tab);
        // Creation places it at the table's geometry, the width formulas taken at W = 690.
        if (const ExpectedFollow* f = FollowOf(row.id)) {
            // Only widgets that follow the width are checked here. Their table geometry must
            // already put the right edge gap pixels before 690.
            EXPECT_EQ(row.x + row.w, 690 - f->gap);
        }
        // Exactly these two widgets start disabled. Every other widget must be enabled.
        const bool disabled = row.id == ButtonCopySelected || row.id == ComboAlgorithm;
        EXPECT_EQ(w->isEnabled(), !disabled);
        // Every widget uses the default font except the verify result, which uses the text font,
        // and the four editors, which use the editor font.
        QFont expected_font = DefaultFont();
        if (row.id == TextVerifyResult)
            expected_font = GetFont(FontText);
        if (row.id == EditorStrikeOutput || row.id == EditorStrikeInput ||
            row.id == EditorRot13Output || row.id == EditorRot13Input) {
            expected_font = GetFont(FontEditor);
        }
        // Families and point size are compared instead of whole QFont objects, so other font
        // attributes do not affect the result.
        EXPECT_EQ(w->font().families(), expected_font.families());
        EXPECT_EQ(w->font().pointSize(), expected_font.pointSize());
        // The caption stays an empty QString when the id has no entry, so every uncaptioned widget
        // must report empty text.
        QString expected_text;
        for (const ExpectedText& t : EXPECTED_TEXTS) {
            if (t.id == row.id)
                expected_text = QString::fromUtf8(t.text);
        }
        EXPECT_EQ(WidgetText(row.id), expected_text);
    }
    // The named fonts themselves: the editor font at 10 points with Tahoma among its families, and
    // the default font at 8 points with Verdana among its families.
    EXPECT_EQ(GetFont(FontEditor).pointSize(), 10);
    EXPECT_TRUE(GetFont(FontEditor).families().contains("Tahoma"));
    EXPECT_TRUE(DefaultFont().families().contains("Verdana"));
    EXPECT_EQ(DefaultFont().pointSize(), 8);
}

// Checks per-widget styling: alignment, text colours, read-only and wrap flags, the default
// button, the algorithm list and the arrow pictures.
TEST_F(FrontEndTest, StylesColoursAndEditorsFollowTheTable) {
    auto label = [](WidgetId id) { return static_cast<QLabel*>(WidgetById(id)); };
    // Alignment is a flag set, so each check tests one bit, not the whole value.
    EXPECT_TRUE(label(TextDragHint)->alignment() & Qt::AlignRight);
    EXPECT_EQ(label(TextDragHint)->palette().color(QPalette::WindowText), QColor(0, 128, 255));
    EXPECT_TRUE(label(TextCreateFileLabel)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(label(TextCheckFileLabel)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(label(TextTypeLabel)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(label(TextExpectedLabel)->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(label(TextVerifyWarning)->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(label(TextVerifyWarning)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(label(TextVerifyResult)->alignment() & Qt::AlignHCenter);
    // The verify result's background is read back through GetWidgetBackground and converted with
    // ToQColor. The label palettes are not used for this check.
    EXPECT_EQ(ToQColor(GetWidgetBackground(TextVerifyResult)), QColor(183, 219, 255));

    // The ten result fields must be read-only, while the three input fields below must stay
    // editable.
    for (WidgetId id :
         {StringResultMd5, StringResultSha1, StringResultSha2_224, StringResultSha2_256,
          StringResultSha2_384, StringResultSha2_512, StringResultSha3_224, StringResultSha3_256,
          StringResultSha3_384, StringResultSha3_512}) {
        EXPECT_TRUE(static_cast<QLineEdit*>(WidgetById(id))->isReadOnly()) << id;
    }
    for (WidgetId id : {StringCreateFile, StringExpected, StringCheckFile}) {
        EXPECT_FALSE(static_cast<QLineEdit*>(WidgetById(id))->isReadOnly()) << id;
    }
    // For each editor, whether it is read-only and whether it wraps. Wrapping means
    // QPlainTextEdit::WidgetWidth; any other mode counts as no wrap.
    struct Area {
        WidgetId id;
        bool read_only;
        bool wrap;
    };
    for (const Area& a :
         {Area{EditorStrikeOutput, true, true}, Area{EditorStrikeInput, false, true},
          Area{EditorRot13Output, true, false}, Area{EditorRot13Input, false, false}}) {
        auto* area = static_cast<QPlainTextEdit*>(WidgetById(a.id));
        EXPECT_EQ(area->isReadOnly(), a.read_only) << a.id;
        EXPECT_EQ(area->lineWrapMode() == QPlainTextEdit::WidgetWidth, a.wrap) << a.id;
    }
    auto* strike_input = static_cast<QPlainTextEdit*>(WidgetById(EditorStrikeInput));
    EXPECT_EQ(strike_input->palette().color(QPalette::Base), QColor(255, 255, 255));
    // Only the strike button is the default button. The Generate button is checked to show that
    // the default is not on every push button.
    EXPECT_TRUE(static_cast<QPushButton*>(WidgetById(ButtonStrike))->isDefault());
    EXPECT_FALSE(static_cast<QPushButton*>(WidgetById(ButtonGenerate))->isDefault());

    auto* combo = static_cast<QComboBox*>(WidgetById(ComboAlgorithm));
    const QStringList entries = {"Auto",
                                 "CRC32",
                                 "MD5",
                                 "SHA-1",
                                 "SHA-2 (224 bits)",
                                 "SHA-2 (256 bits)",
                                 "SHA-2 (384 bits)",
                                 "SHA-2 (512 bits)",
                                 "SHA-3 (224 bits)",
                                 "SHA-3 (256 bits)",
                                 "SHA-3 (384 bits)",
                                 "SHA-3 (512 bits)"};
    // The list must have the same length and the same order as the entries, because later code may
    // select an algorithm by its index. Index 0, Auto, is the starting choice.
    ASSERT_EQ(combo->count(), entries.size());
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_EQ(combo->itemText(i), entries[i]);
    EXPECT_EQ(combo->currentIndex(), 0);

    // The arrow pictures are 20 by 20. The first, the second and the last arrows are sampled.
    for (WidgetId id : {ImageDragMd5, ImageDragSha1, ImageDragSha3_512}) {
        EXPECT_EQ(static_cast<QLabel*>(WidgetById(id))->pixmap().size(), QSize(20, 20)) << id;
    }
}

// Text containing "&" must appear unchanged, both in a label and in the window title.
TEST_F(FrontEndTest, AmpersandsShowAsThemselves) {
    QLabel* label = static_cast<QLabel*>(WidgetById(TextDragHint));
    // SetText goes through the app's own setter, not QLabel::setText, so the check below covers
    // that path.
    SetText(TextDragHint, "Tom & Jerry");
    const QFontMetrics fm(label->font());
    // A mnemonic would hide the "&" and underline the next letter; plain text keeps it.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // A buddy would make the label take a mnemonic. None must be set.
    EXPECT_EQ(label->buddy(), nullptr);
    EXPECT_EQ(label->text(), "Tom & Jerry");
    // The full title after setup also contains a literal ampersand.
    EXPECT_EQ(MainWindowWidget()->windowTitle(), "Orvane Checksum & Tool Text v2.1");
}

// For each of the ten algorithms, the result field, its drag arrow and its check box must sit on
// one line.
TEST_F(FrontEndTest, RowsOfOneAlgorithmShareALine) {
    ASSERT_EQ(CHECKSUM_ROWS.size(), 10u);
    for (int row = 0; row < 10; ++row) {
        const QRect field = WidgetById(CHECKSUM_ROWS[row].result)->geometry();
        const QRect arrow = WidgetById(CHECKSUM_ROWS[row].dragImage)->geometry();
        const QRect check = WidgetById(CHECKSUM_ROWS[row].check)->geometry();
        // Rows are 25 pixels apart from y 90. For example, row 9 sits at y 315.
        EXPECT_EQ(field.y(), 90 + 25 * row);
        EXPECT_EQ(arrow.y(), field.y());
        // QRect::x() + width() is one past the field's last column, so the arrow touches the field
        // with no gap and no overlap.
        EXPECT_EQ(arrow.x(), field.x() + field.width()) << "arrow right after its field";
        // Check boxes may differ in height from the fields, so their centres may sit up to 3
        // pixels off the field's centre.
        EXPECT_LE(std::abs(check.center().y() - field.center().y()), 3) << row;
    }
}

// Switches to each page and confirms that a click at the middle of each widget lands on that
// widget or on one of its children, not on a sibling drawn over it.
TEST_F(FrontEndTest, EveryWidgetIsWhatAClickAtItsMiddleReaches) {
    for (int tab = 0; tab < 4; ++tab) {
        // The page must be current and settled before childAt can find its widgets.
        Panel()->setCurrentIndex(tab);
        Settle();
        for (const WidgetRow& row : MainWidgetTable()) {
            if (row.tab != tab)
                continue;
            QWidget* w = WidgetById(row.id);
            if (row.kind == WidgetKind::GroupBox) {
                // The group box lets mouse events through, so childAt passes over it to the
                // widgets it surrounds. It is therefore not hit-tested itself.
                EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents));
                continue;
            }
            QWidget* hit = Panel()->widget(tab)->childAt(w->geometry().center());
            EXPECT_TRUE(hit == w || w->isAncestorOf(hit)) << "widget " << row.id << " is covered";
        }
    }
}

// ---- Following the width --------------------------------------------------------------------

TEST_F(FrontEndTest, ResizeMovesRightAnchoredWidgetsAndStretchesFields) {
    struct Case {
        int inner_width;
    };
    // The panel frame's share of the width is measured at the first width, then required to be the
    // same at every later width, and between 0 and 12 pixels.
    int frame = -1; // what the tab panel's frame takes from its width; the same at every width
    // Shrinking, growing, then returning to 700 shows that each layout is computed afresh from the
    // table and that no error builds up over successive resizes.
    for (const Case c : {Case{700}, Case{600}, Case{1000}, Case{700}}) {
        SCOPED_TRACE(testing::Message() << "inner width " << c.inner_width);
        ResizeInner(c.inner_width);
        ASSERT_EQ(MainWindowWidget()->width(), c.inner_width);
        // The panel always starts at (5, 55) and keeps a height of 400. Its width leaves 5 pixels
        // on each side of the window.
        EXPECT_EQ(Panel()->geometry(), QRect(5, 55, c.inner_width - 10, 400));
        const int W = PanelPageWidth();
        if (frame < 0)
            frame = (c.inner_width - 10) - W;
        EXPECT_EQ(W, c.inner_width - 10 - frame);
        EXPECT_GE(frame, 0);
        EXPECT_LE(frame, 12);
        for (const WidgetRow& row : MainWidgetTable()) {
            SCOPED_TRACE(testing::Message() << "widget " << row.id);
            QRect g = WidgetById(row.id)->geometry();
            // No widget ever moves vertically or changes height; width changes affect only x and
            // width.
            EXPECT_EQ(g.y(), row.y);
            EXPECT_EQ(g.height(), row.h);
            const ExpectedFollow* f = FollowOf(row.id);
            if (f == nullptr) {
                EXPECT_EQ(g, QRect(row.x, row.y, row.w, row.h)) << "never moves";
            } else if (f->how == Follows::Right) {
                EXPECT_EQ(g.width(), row.w);
                EXPECT_EQ(g.x() + g.width(), W - f->gap);
            } else {
                // A stretched widget keeps its left edge; only its width absorbs the change.
                EXPECT_EQ(g.x(), row.x);
                EXPECT_EQ(g.x() + g.width(), W - f->gap);
            }
        }
    }
}

// Going from 700 to 600 moves a right-anchored button 100 pixels left. A stretched field keeps its
// x and loses 100 pixels of width.
TEST_F(FrontEndTest, SixHundredIsAHundredPixelsLeftOfSevenHundred) {
    ResizeInner(700);
    const QRect browse700 = WidgetById(ButtonCreateBrowse)->geometry();
    const QRect field700 = WidgetById(StringResultSha3_512)->geometry();
    ResizeInner(600);
    EXPECT_EQ(WidgetById(ButtonCreateBrowse)->geometry(), browse700.translated(-100, 0));
    EXPECT_EQ(WidgetById(StringResultSha3_512)->geometry(), field700.adjusted(0, 0, -100, 0));
}

TEST_F(FrontEndTest, HeightIsFixedAndWidthStopsAtSixHundred) {
    // Too small a request is raised to the minimum of 600 by 500. A taller request is cut back to
    // 500 while the width is kept.
    ResizeInner(500, 300);
    EXPECT_EQ(MainWindowWidget()->size(), QSize(600, 500));
    ResizeInner(1500, 800);
    EXPECT_EQ(MainWindowWidget()->size(), QSize(1500, 500));
    EXPECT_EQ(MainWindowWidget()->minimumSize(), QSize(600, 500));
    EXPECT_EQ(MainWindowWidget()->maximumHeight(), 500);
    // With the height fixed, the window offers a minimize button but no maximize button.
    EXPECT_FALSE(MainWindowWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(MainWindowWidget()->windowFlags() & Qt::WindowMinimizeButtonHint);
}

// The resize happens while tab 0 is shown. Tab 3's widgets must still be laid out for the new
// width when that page is brought forward.
TEST_F(FrontEndTest, WidgetsOfAHiddenTabAreLaidOutForTheNewWidthToo) {
    ResizeInner(900);
    Panel()->setCurrentIndex(3);
    Settle();
    const int W = PanelPageWidth();
    // right() is the last pixel column, so +1 gives the exclusive edge. The Clear button ends 10
    // pixels before W.
    EXPECT_EQ(WidgetById(ButtonRot13Clear)->geometry().right() + 1, W - 10);
    // Width W - 20 together with gap 10 puts the editor's left edge at x 10.
    EXPECT_EQ(WidgetById(EditorRot13Input)->width(), W - 20);
}

// At the default size of 700 by 500, the central area starts under the menu bar. The toolbar ends
// by y 55, where the panel begins, and the status bar fills the bottom rows of the central area.
// Both bars also follow a later width.
TEST_F(FrontEndTest, PanelSitsUnderTheToolbarAboveTheStatusBar) {
    QWidget* client = static_cast<QMainWindow*>(MainWindowWidget())->centralWidget();
    EXPECT_EQ(MainWindowWidget()->size(), QSize(700, 500));
    EXPECT_EQ(client->width(), 700);
    EXPECT_EQ(client->y(), static_cast<QMainWindow*>(MainWindowWidget())->menuBar()->height());
    EXPECT_LE(MainToolbar()->geometry().bottom(), 55);
    EXPECT_EQ(MainToolbar()->width(), 700);
    EXPECT_EQ(MainStatusBar()->geometry().bottom(), client->height() - 1);
    EXPECT_EQ(MainStatusBar()->width(), 700);
    ResizeInner(950);
    EXPECT_EQ(MainToolbar()->width(), 950);
    EXPECT_EQ(MainStatusBar()->width(), 950);
}

// ---- Menu, toolbar, status bar ------------------------------------------------------------

TEST_F(FrontEndTest, MenuHasQuitWithItsShortcutTextAndAbout) {
    const QList<QAction*> menus =
        static_cast<QMainWindow*>(MainWindowWidget())->menuBar()->actions();
    // Three top-level menus. Only File and Help are checked by text here.
    ASSERT_EQ(menus.size(), 3); // File, View, Help
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[2]->text(), "&Help");
    ASSERT_FALSE(menus[0]->menu()->actions().isEmpty());
    ASSERT_EQ(menus[2]->menu()->actions().size(), 1);
    // Quit is the last item of File, and the single Help item is About. Both are the same QAction
    // objects that CommandAction returns.
    EXPECT_EQ(menus[0]->menu()->actions().last(), CommandAction(MenuQuit));
    EXPECT_EQ(menus[2]->menu()->actions()[0], CommandAction(MenuAbout));
    EXPECT_EQ(CommandAction(MenuQuit)->text(), "&Quit");
    EXPECT_EQ(CommandAction(MenuQuit)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(CommandAction(MenuAbout)->text(), "&About...");
}

// Keeps the shortcut events that reach menu actions, and stops them there: a key of the menu may
// open a modal dialog.
class KeptShortcuts : public QObject {
  public:
    // Actions that received a Shortcut event, in arrival order. The list is cleared by the test
    // before each key.
    std::vector<QObject*> actions;

  protected:
    // Returning true swallows the event, so the action is never triggered and no dialog opens.
    // Shortcut events aimed at anything other than a QAction pass through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Shortcut && qobject_cast<QAction*>(watched) != nullptr) {
            actions.push_back(watched);
            return true;
        }
        return false;
    }
};

// Every key the menu shows reaches its item's action, from a text field and from a text area;
// every key of the page table turns the pages, round the ends.
TEST_F(FrontEndTest, EveryKeyTheMenuShowsDoesWhatItsItemDoes) {
    // Qt delivers window shortcuts only for the active window, so the window is made active before
    // any key is sent.
    QApplication::setActiveWindow(MainWindowWidget());
    auto* tabs = static_cast<QTabWidget*>(WidgetById(PanelMain));
    // Each key is tried from a one-line field on page 0 and from a text area on page 2, since a
    // text area could keep some keys for itself.
    const std::pair<int, WidgetId> places[] = {{0, StringCreateFile}, {2, EditorStrikeInput}};
    for (const auto& [tab, focus] : places) {
        tabs->setCurrentIndex(tab);
        WidgetById(focus)->setFocus();
        KeptShortcuts kept;
        // The filter is installed on the application, so it sees events for every object. It is
        // removed before the page keys so those keys reach their own handlers.
        qApp->installEventFilter(&kept);
        for (const MenuItemRow& row : MENU_ITEMS) {
            if (row.key == nullptr)
                continue;
            kept.actions.clear();
            QTest::keySequence(QApplication::focusWidget(),
                               QKeySequence(QString::fromLatin1(row.key)));
            // Exactly one action must receive the key, and it must be the row's own item. A key
            // bound to two actions, or to none, fails.
            EXPECT_EQ(kept.actions, std::vector<QObject*>{CommandAction(row.item)}) << row.key;
        }
        qApp->removeEventFilter(&kept);
        for (const TabKey& key : TAB_KEYS) {
            // Expected page after the key, wrapping at both ends. For example, with TAB_COUNT 4, a
            // step of -1 from page 0 gives (0 - 1 + 4) % 4 = 3. Adding TAB_COUNT keeps the left
            // side non-negative for a step of -1.
            const int after = (tabs->currentIndex() + key.step + TAB_COUNT) % TAB_COUNT;
            // Turning the page can move focus away, so focus is put back before every key.
            WidgetById(focus)->setFocus();
            QTest::keySequence(QApplication::focusWidget(),
                               QKeySequence(QString::fromLatin1(key.key)));
            EXPECT_EQ(tabs->currentIndex(), after) << key.key;
            // The page is set back so each key starts from the same page.
            tabs->setCurrentIndex(tab);
        }
    }
    // Page keys sent while the strike input had focus must not be typed into it.
    EXPECT_TRUE(GetWidgetText(EditorStrikeInput).empty())
        << "Ctrl+Tab turned the page, typed nothing";
    // Back on the first page for the tests that follow.
    tabs->setCurrentIndex(0);
}

TEST_F(FrontEndTest, ToolbarButtonsInOrderWithLabelsTooltipsAndStates) {
    struct Tool {
        // Rows with a null label are checked only for being separators.
        const char* label; // nullptr: a separator
        const char* tooltip;
        CommandId item;
        bool enabled;
        bool toggle;
    };
    const Tool expected[] = {
        {"New Checksum", "New Checksum", ToolNewChecksum, true, false},
        {"Clipboard", "Copy selected checksum to Clipboard", ToolClipboard, true, false},
        {nullptr, nullptr, ToolNewChecksum, true, false},
        {"On Top", "Keep window on Top", ToolOnTop, true, true},
        {nullptr, nullptr, ToolNewChecksum, true, false},
        {"Help", "Help", ToolHelp, false, false},
        {"About", "About", ToolAbout, true, false},
        {"Quit", "Quit application", ToolQuit, true, false},
    };
    QToolBar* toolbar = MainToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->iconSize(), QSize(24, 24));
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    const QList<QAction*> actions = toolbar->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(expected)));
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "position " << i + 1);
        const Tool& t = expected[i];
        if (t.label == nullptr) {
            EXPECT_TRUE(actions[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(actions[i], CommandAction(t.item));
        // The toolbar shows iconText. The menu entry for the same action may show its longer text.
        EXPECT_EQ(actions[i]->iconText(), t.label); // the menu item, where any, shows its text
        EXPECT_EQ(actions[i]->toolTip(), t.tooltip);
        EXPECT_EQ(actions[i]->isEnabled(), t.enabled);
        EXPECT_EQ(actions[i]->isCheckable(), t.toggle);
        // No button starts checked, On Top included.
        EXPECT_FALSE(actions[i]->isChecked());
        EXPECT_FALSE(actions[i]->icon().isNull()) << "every button has its picture";
        // Every action has a tool button. Later tests click these widgets directly.
        EXPECT_NE(toolbar->widgetForAction(actions[i]), nullptr);
    }
}

// The message field starts empty. The progress bar is 200 wide, runs from 0 to 100 and starts at
// 0. The message field is wider than 300 and lies wholly left of the progress bar.
TEST_F(FrontEndTest, StatusBarHasAMessageFieldAndAProgressFieldAtZero) {
    EXPECT_EQ(StatusText(), "");
    ASSERT_NE(StatusProgress(), nullptr);
    EXPECT_EQ(StatusProgress()->width(), 200);
    EXPECT_EQ(StatusProgress()->minimum(), 0);
    EXPECT_EQ(StatusProgress()->maximum(), 100);
    EXPECT_EQ(StatusProgress()->value(), 0);
    EXPECT_GT(StatusField0()->width(), 300);
    EXPECT_LT(StatusField0()->geometry().right(), StatusProgress()->geometry().left());
    SetStatus("Computing");
    EXPECT_EQ(StatusText(), "Computing");
}

// ---- Commands -------------------------------------------------------------------------------

TEST_F(FrontEndTest, TabChangeClearsTheStatusTextAndNothingElse) {
    // A status message and a result value are set. Turning the page must clear only the message.
    SetStatus("OK - MD5 Match");
    SetText(StringResultMd5, "d41d8cd98f00b204e9800998ecf8427e");
    Panel()->setCurrentIndex(1);
    EXPECT_EQ(StatusText(), "");
    EXPECT_EQ(WidgetText(StringResultMd5), "d41d8cd98f00b204e9800998ecf8427e");
    SetStatus("again");
    Panel()->setCurrentIndex(0);
    EXPECT_EQ(StatusText(), "");
    SetStatus("kept");
    // An Activated event on the panel that does not change the page must leave the message alone.
    DispatchWidgetEvent(PanelMain, WidgetEventType::Activated); // not a tab change
    EXPECT_EQ(StatusText(), "kept");
}

TEST_F(FrontEndTest, OnTopPressedKeepsTheWindowAboveAndReleasedDoesNot) {
    QToolBar* toolbar = MainToolbar();
    QWidget* button = toolbar->widgetForAction(CommandAction(ToolOnTop));
    EXPECT_FALSE(MainWindowWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Three clicks toggle the button on, off, then on. Each time, the flag must be the same on the
    // widget and on its native window.
    for (bool expected : {true, false, true}) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(CommandAction(ToolOnTop)->isChecked(), expected);
        EXPECT_EQ(bool(MainWindowWidget()->windowFlags() & Qt::WindowStaysOnTopHint), expected);
        ASSERT_NE(MainWindowWidget()->windowHandle(), nullptr);
        EXPECT_EQ(bool(MainWindowWidget()->windowHandle()->flags() & Qt::WindowStaysOnTopHint),
                  expected);
        // Changing a Qt widget's window flags hides it, so the window must be shown again after
        // each toggle.
        EXPECT_TRUE(MainWindowWidget()->isVisible());
    }
}

// Neither a click on the disabled button nor dispatching the command directly may lead to an exit.
// A status of -1 means no exit was observed.
TEST_F(FrontEndTest, HelpButtonStaysDisabledAndDoesNothing) {
    QWidget* button = MainToolbar()->widgetForAction(CommandAction(ToolHelp));
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    DispatchCommand(ToolHelp);
    EXPECT_EQ(ObservedExitStatus(), -1);
    EXPECT_FALSE(CommandAction(ToolHelp)->isEnabled());
}

// Menu item, toolbar button, keyboard shortcut and the window's close button must all end the
// program with status 0 and destroy the window.
TEST_F(FrontEndTest, EveryQuitCommandEndsTheProgramWithZero) {
    struct Case {
        const char* name;
        void (*act)();
    };
    const Case cases[] = {
        {"File > Quit", [] { CommandAction(MenuQuit)->trigger(); }},
        {"toolbar Quit", [] { CommandAction(ToolQuit)->trigger(); }},
        {"Ctrl+Q", [] { QTest::keyClick(MainWindowWidget(), Qt::Key_Q, Qt::ControlModifier); }},
        {"close button",
         [] {
             QCloseEvent close;
             QCoreApplication::sendEvent(MainWindowWidget(), &close);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case destroys the window, so the fixture's SetUp builds it again before the next
        // case.
        if (MainWindowWidget() == nullptr)
            SetUp();
        QApplication::setActiveWindow(MainWindowWidget());
        c.act();
        EXPECT_EQ(ObservedExitStatus(), 0);
        EXPECT_EQ(MainWindowWidget(), nullptr) << "the window is closed on the way out";
        // Lets deferred deletions and queued events from the closed window run before the next
        // case.
        Settle();
    }
}

TEST_F(FrontEndTest, CloseCommandIsNotTakenByTheToolkit) {
    QCloseEvent close;
    // A do-nothing exit function lets the close handler run while the test keeps going.
    SetExitFunction([](int) {}); // observe the window without ending anything
    QWidget* window = MainWindowWidget();
    QCoreApplication::sendEvent(window, &close);
    // The close event is left unaccepted, so Qt does not hide or close the window itself. Only the
    // program's own exit path does.
    EXPECT_FALSE(close.isAccepted()) << "the toolkit must not close the window by itself";
}

TEST(ShellExit, ExitProgramEndsTheProcessWithStatusZero) {
    // The "threadsafe" style runs the death test in a freshly started copy of the test binary
    // rather than a plain fork, so the Qt application there starts from scratch.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PrepareResources();
            SetupMainWindow();
            ExitProgram();
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- Keyboard and drops ---------------------------------------------------------------------

TEST_F(FrontEndTest, TabIsTypedInEditableAreasAndShiftTabMovesOn) {
    // In the ROT13 input, Tab inserts a tab character. Shift+Tab, delivered as Key_Backtab, moves
    // focus away and types nothing.
    Panel()->setCurrentIndex(3);
    QApplication::setActiveWindow(MainWindowWidget());
    auto* input = static_cast<QPlainTextEdit*>(WidgetById(EditorRot13Input));
    input->setFocus();
    QTest::keyClicks(input, "a");
    QTest::keyClick(input, Qt::Key_Tab);
    QTest::keyClicks(input, "b");
    EXPECT_EQ(input->toPlainText(), "a\tb");
    EXPECT_TRUE(input->hasFocus());
    QTest::keyClick(input, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(input->hasFocus());
    EXPECT_EQ(input->toPlainText(), "a\tb");
}

// Besides the window, only the strike input accepts drops.
TEST_F(FrontEndTest, OnlyTheWindowAndTheStrikeInputTakeDrops) {
    EXPECT_TRUE(MainWindowWidget()->acceptDrops());
    EXPECT_TRUE(WidgetById(EditorStrikeInput)->acceptDrops());
    for (const WidgetRow& row : MainWidgetTable()) {
        if (row.id == EditorStrikeInput)
            continue;
        EXPECT_FALSE(WidgetById(row.id)->acceptDrops()) << row.id;
        // Child widgets are checked as well, since a composite widget may carry children of its
        // own that could accept drops.
        for (QWidget* child : WidgetById(row.id)->findChildren<QWidget*>()) {
            EXPECT_FALSE(child->acceptDrops()) << row.id;
        }
    }
}

// ---- Nothing clipped ------------------------------------------------------------------------

TEST_F(FrontEndTest, NoFixedTextIsClippedAtTheDefaultSize) {
    // At the default width, CutCaptions must report no caption that lacks room.
    ResizeInner(700);
    EXPECT_EQ(CutCaptions(), std::vector<std::string>{});
}

// ---- Opening ----------------------------------------------------------------------------------

TEST(ShellOpening, TitleBeforeAndAfterSetupAndTheWindowIsCentred) {
    // Opening alone, before setup, shows the short title at 700 by 500, and the window is centred
    // on the screen's available area.
    PrepareResources();
    OpenMainWindow(0, 0, 700, 500);
    ASSERT_NE(MainWindowWidget(), nullptr);
    EXPECT_EQ(MainWindowWidget()->windowTitle(), "Orvane Checksum");
    EXPECT_EQ(MainWindowWidget()->size(), QSize(700, 500));
    EXPECT_TRUE(MainWindowWidget()->isVisible());
    const QRect screen = MainWindowWidget()->screen()->availableGeometry();
    const QPoint offset = MainWindowWidget()->frameGeometry().center() - screen.center();
    // Centred before the window system adds its frame, so off by at most half the frame.
    EXPECT_LE(std::abs(offset.x()), 10);
    EXPECT_LE(std::abs(offset.y()), 15);
    DestroyMainWindow();
    Settle();

    // Setup switches to the full title and places right-anchored widgets against the real page
    // width. That width is below 690 because the panel frame takes some of it.
    SetupMainWindow();
    EXPECT_EQ(MainWindowWidget()->windowTitle(), "Orvane Checksum & Tool Text v2.1");
    // Built at the places for the page as shown, right-anchored widgets on its real width, and
    // the size change of opening, handled once the queue runs, keeps them there.
    EXPECT_EQ(WidgetById(ButtonCreateBrowse)->geometry().right() + 1, PanelPageWidth() - 85);
    Settle();
    // The same right edge after the queued resize from opening has run shows that handling the
    // resize keeps the position.
    EXPECT_EQ(WidgetById(ButtonCreateBrowse)->geometry().right() + 1, PanelPageWidth() - 85);
    EXPECT_LT(PanelPageWidth(), 690);
    DestroyMainWindow();
    Settle();
}

// ---- Drag start from the arrows ---------------------------------------------------------------

TEST_F(FrontEndTest, ArrowStartsADragOnlyOnceMovedBeyondTheDragDistance) {
    // A drag may start only when a move exceeds the system drag distance d. A move of d on both
    // axes starts none, even though its Manhattan length is 2d, so the threshold applies per axis.
    // A move made after release starts nothing.
    const int d = QApplication::startDragDistance();
    struct Case {
        const char* name;
        QPoint move;
        bool release_first;
        bool drag;
    };
    const Case cases[] = {
        {"press without moving", {0, 0}, false, false},
        {"moved exactly the drag distance", {d, d}, false, false},
        {"beyond it horizontally", {d + 1, 0}, false, true},
        {"beyond it vertically", {0, -(d + 1)}, false, true},
        {"moved after the button was released", {d + 5, 0}, true, false},
    };
    SetText(StringResultMd5, "900150983cd24fb0d6963f7d28e17f72");
    QWidget* arrow = WidgetById(ImageDragMd5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        // QDrag objects from earlier cases remain children of the arrow, so success is judged by
        // the count growing rather than by the count itself.
        const qsizetype before = arrow->findChildren<QDrag*>().size();
        const QPoint start = arrow->rect().center();
        QTest::mousePress(arrow, Qt::LeftButton, Qt::NoModifier, start);
        // In this case the button is released before the move, so no drag should start.
        if (c.release_first)
            QTest::mouseRelease(arrow, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(arrow, start + c.move);
        if (!c.release_first) {
            QTest::mouseRelease(arrow, Qt::LeftButton, Qt::NoModifier, start + c.move);
        }
        const QList<QDrag*> drags = arrow->findChildren<QDrag*>();
        EXPECT_EQ(drags.size() > before, c.drag);
        if (drags.size() > before) {
            // The drag carries the text of the arrow's result field and offers only copying.
            EXPECT_EQ(drags.last()->mimeData()->text(), "900150983cd24fb0d6963f7d28e17f72");
            EXPECT_EQ(drags.last()->supportedActions(), Qt::CopyAction);
        }
    }
}

// ---- The strike editor keeps text dropped on it --------------------------------------------

TEST_F(FrontEndTest, TextDroppedOnTheStrikeInputIsInsertedAsACopy) {
    // Page 2 is shown with "ab" already in the strike input. StringExpected is emptied so any
    // write to it by another handler would show.
    Panel()->setCurrentIndex(2);
    Settle();
    QWidget* editor = WidgetById(EditorStrikeInput);
    SetText(EditorStrikeInput, "ab");
    SetText(StringExpected, "");
    QWindow* window = MainWindowWidget()->windowHandle();
    ASSERT_NE(window, nullptr);
    auto* editor_area = static_cast<QPlainTextEdit*>(editor);
    // At the end of the text, as the pointer would be past the last character.
    const QPoint inside = editor_area->viewport()->mapTo(MainWindowWidget(), QPoint(200, 60));
    QMimeData data;
    data.setText("XY");
    // The drag offers both copy and move. The editor must choose copy on the move event, so the
    // source keeps its text.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(inside, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(inside, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    ASSERT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(inside), offered, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    Settle();
    // The dropped text is inserted at the drop point, here after the end, giving "abXY".
    EXPECT_EQ(WidgetText(EditorStrikeInput), "abXY");
    EXPECT_EQ(WidgetText(StringExpected), "") << "the window's drop handler is not involved";
}
