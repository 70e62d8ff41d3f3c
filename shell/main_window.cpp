// WindowMain's builder: the window, its menu, toolbar, status bar and pages made from the widget
// table, the re-layout that follows the width, On Top, and its end.
#include "shell/main_window.h"

#include <array>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWindow>

#include "shell/app.h"
#include "shell/dispatch.h"
#include "shell/images.h"
#include "shell/main_window_table.h"
#include "shell/widget_kinds.h"

namespace {

// ---- The window's state ---------------------------------------------------------------------

MainWindow* g_window = nullptr;
// These pointers are set by OpenMainWindow and reset to null by DestroyMainWindow, so the
// accessors below return null while no window exists.
ClientArea* g_client = nullptr;
QTabWidget* g_panel = nullptr;
QLabel* g_status_text = nullptr;
QProgressBar* g_progress = nullptr;
// One action per command, filled in by MakeCommandAction. A slot stays null for a command that has
// no menu item or toolbar button, and a second action made for the same command replaces the
// first.
std::array<QAction*, COMMAND_COUNT> g_commands{};

// Only the window itself and the one drop-target editor take drops; every other child passes
// them up to the window (line edits would otherwise swallow dropped text).
void RouteDropsToWindow() {
    g_window->setAcceptDrops(true);
    // keep is null when no widget is registered for EditorStrikeInput, and then every child
    // refuses drops.
    QWidget* keep = WidgetById(EditorStrikeInput);
    // findChildren searches recursively, so this reaches the widgets on every tab page and in both
    // bars. It only affects widgets that already exist, which is why SetupMainWindow calls it
    // after everything is built.
    for (QWidget* child : g_window->findChildren<QWidget*>()) {
        const bool in_editor = keep != nullptr && (child == keep || keep->isAncestorOf(child));
        if (!in_editor) {
            child->setAcceptDrops(false);
        }
    }
    if (keep != nullptr) {
        keep->setAcceptDrops(true);
    }
}

// Creates an action that dispatches item when triggered and records it in g_commands, where
// CommandAction and OnToggleOnTop look it up. parent owns the action. item is used as an index
// without a range check, so it must be below COMMAND_COUNT.
QAction* MakeCommandAction(CommandId item, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    QObject::connect(action, &QAction::triggered, [item] { DispatchCommand(item); });
    g_commands[item] = action;
    return action;
}

// Centres the whole frame, title bar included, in the screen's available area, using the primary
// screen if the window has none. A frame larger than the area gets an offset of 0, so its top-left
// corner stays visible. Example: an area 1920 wide at x 0 and a frame 716 wide give x = 602.
void CentreOnScreen(QWidget* window) {
    const QScreen* screen =
        window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    const int x = area.x() + std::max(0, (area.width() - frame.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - frame.height()) / 2);
    window->move(x, y);
}

} // namespace

// ---- Building -------------------------------------------------------------------------------

void OpenMainWindow(int x, int y, int width, int height) {
    g_window = new MainWindow();
    // CustomizeWindowHint turns off the default decorations, so only the hints listed here apply,
    // and no maximize button is among them.
    g_window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint);
    g_window->setWindowTitle(QStringLiteral("Orvane Checksum"));
    g_window->setGeometry(x, y, width, height);
    RegisterMainWindow(g_window);

    // Ctrl+Q works only while this window is the active one.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), g_window);
    quit->setContext(Qt::WindowShortcut);
    QObject::connect(quit, &QShortcut::activated, [] { DispatchCommand(MenuQuit); });

    g_client = new ClientArea(g_window);
    g_window->setCentralWidget(g_client);

    // The status bar is a child of the client area rather than QMainWindow's own status bar, and
    // ClientArea::resizeEvent keeps it on the bottom edge.
    g_client->status = new QStatusBar(g_client);
    g_status_text = new QLabel(g_client->status);
    g_status_text->setTextFormat(Qt::PlainText);
    // A stretch of 1 lets the label fill the space to the left of the permanent progress bar.
    g_client->status->addWidget(g_status_text, 1);
    RegisterStatusField0(g_status_text);
    g_progress = new QProgressBar(g_client->status);
    g_progress->setRange(0, 100);
    g_progress->setValue(0);
    g_progress->setTextVisible(false);
    g_progress->setFixedWidth(kProgressWidth);
    g_client->status->addPermanentWidget(g_progress);

    QMenuBar* menus = g_window->menuBar();
    QMenu* file = menus->addMenu(QStringLiteral("File"));
    // The menu shows the text after the tab as its shortcut column; the key itself comes from the
    // QShortcut above.
    file->addAction(MakeCommandAction(MenuQuit, QStringLiteral("Quit\tControl + Q"), g_window));
    QMenu* help = menus->addMenu(QStringLiteral("Help"));
    help->addAction(MakeCommandAction(MenuAbout, QStringLiteral("About..."), g_window));

    g_panel = new QTabWidget(g_client);
    // The panel is as wide as the window minus a kPanelX margin on each side, so a width of 700
    // gives 690. OnResize repeats this formula.
    g_panel->setGeometry(kPanelX, kPanelY, width - 2 * kPanelX, kPanelHeight);
    RegisterWidget(PanelMain, g_panel);
    // Pages are created without a parent, and addTab gives each one to the panel.
    std::array<QWidget*, kTabCount> pages{};
    for (int tab = 0; tab < kTabCount; ++tab) {
        pages[tab] = new QWidget();
        g_panel->addTab(pages[tab], QString::fromUtf8(kTabLabels[tab]));
    }
    for (const WidgetRow& row : kWidgets) {
        // Each row goes onto the page its tab names, so tab must be below kTabCount. Panel rows
        // create nothing, and the null they return is registered as it is.
        RegisterWidget(row.id, CreateWidget(row, pages[row.tab]));
    }
    g_panel->setCurrentIndex(0);
    // Connected only after setCurrentIndex(0), so the tab changes made while building the panel
    // dispatch no TabChanged.
    QObject::connect(g_panel, &QTabWidget::currentChanged,
                     [] { DispatchWidgetEvent(PanelMain, WidgetEventType::TabChanged); });

    // Centring replaces the x and y passed in.
    CentreOnScreen(g_window);
    g_window->show();
    g_window->activateWindow();
}

void SetupMainWindow() {
    OpenMainWindow(0, 0, kInnerWidth, kInnerHeight);
    // Images are decoded before the toolbar reads them with GetImage. When GetImage returns a null
    // image, the button has no icon.
    for (const ToolRow& tool : kTools) {
        DecodeImage(tool.image);
    }

    // Like the status bar, the toolbar is a child of the client area rather than a QMainWindow
    // toolbar. It is placed here once, and ClientArea::resizeEvent keeps it full width after that.
    auto* toolbar = new QToolBar(g_client);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(24, 24));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolRow& tool : kTools) {
        if (tool.separator_before) {
            toolbar->addSeparator();
        }
        QAction* action = MakeCommandAction(tool.item, QString::fromUtf8(tool.label), toolbar);
        const QImage& image = GetImage(tool.image);
        if (!image.isNull()) {
            action->setIcon(QIcon(QPixmap::fromImage(image)));
        }
        action->setToolTip(QString::fromUtf8(tool.tooltip));
        // Only toggle rows are checkable, and OnToggleOnTop reads ToolOnTop's checked state.
        action->setCheckable(tool.toggle);
        action->setEnabled(tool.enabled);
        toolbar->addAction(action);
    }
    g_client->toolbar = toolbar;
    toolbar->setGeometry(0, 0, g_client->width(), toolbar->sizeHint().height());
    toolbar->show();

    // Equal minimum and maximum heights fix the height at kInnerHeight, so only the width can
    // change, from 600 upward.
    g_window->setMinimumSize(kMinInnerWidth, kInnerHeight);
    g_window->setMaximumSize(QWIDGETSIZE_MAX, kInnerHeight);
    RouteDropsToWindow();
    g_window->setWindowTitle(AppTitle() + QStringLiteral(" v") + AppVersion());
    // ComboAlgorithm's row is a DropDown, so its widget is a QComboBox. Index 0 selects "Auto",
    // and setCurrentIndex does not emit activated, so no widget event is dispatched.
    static_cast<QComboBox*>(WidgetById(ComboAlgorithm))->setCurrentIndex(0);
}

// ---- Following the width --------------------------------------------------------------------

int PanelPageWidth() {
    // Returns 0 before the window is built and after it is destroyed.
    if (g_panel == nullptr || g_panel->currentWidget() == nullptr) {
        return 0;
    }
    return g_panel->currentWidget()->width();
}

void OnResize() {
    if (g_window == nullptr) {
        return;
    }
    const int client_width = g_window->width();
    // The window's width is used as the client width, and the panel keeps a kPanelX margin on both
    // sides.
    g_panel->setGeometry(kPanelX, kPanelY, client_width - 2 * kPanelX, kPanelHeight);
    if (!g_panel->isVisible()) {
        // A hidden panel lays out its page only when shown; do it now so W is current.
        QResizeEvent resize(g_panel->size(), g_panel->size());
        QCoreApplication::sendEvent(g_panel, &resize);
    }
    const int page = PanelPageWidth();
    for (const WidgetRow& row : kWidgets) {
        QWidget* widget = WidgetById(row.id);
        // Rows that follow nothing keep the place CreateWidget gave them, and ids with no
        // registered widget are skipped.
        if (widget == nullptr || row.follow == Follow::None) {
            continue;
        }
        // Example: at a page width of 680, ButtonCreateBrowse (Right, by 165) moves to x 515, and
        // StringCreateFile (Stretch, by 295) becomes 385 wide. y and height are kept.
        const int x = row.follow == Follow::Right ? page - row.by : row.x;
        const int w = row.follow == Follow::Stretch ? page - row.by : row.w;
        widget->setGeometry(x, widget->y(), w, widget->height());
    }
}

void OnToggleOnTop() {
    // Nothing happens before the window or the ToolOnTop action exists.
    if (g_window == nullptr || g_commands[ToolOnTop] == nullptr) {
        return;
    }
    const bool on_top = g_commands[ToolOnTop]->isChecked();
    Qt::WindowFlags flags = g_window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
    if (QWindow* handle = g_window->windowHandle()) {
        // Tell the window system directly, so the window is not hidden and shown again.
        g_window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        // Before the native window exists, setWindowFlags alone is enough.
        g_window->setWindowFlags(flags);
    }
}

void DestroyMainWindow() {
    if (g_window == nullptr) {
        return;
    }
    // Deleted later: the command that ends the program may come from one of its own widgets.
    g_window->hide();
    g_window->deleteLater();
    // The pointers and registrations are cleared at once, so a handler that runs before the
    // deferred delete finds no window.
    g_window = nullptr;
    g_client = nullptr;
    g_panel = nullptr;
    g_status_text = nullptr;
    g_progress = nullptr;
    RegisterMainWindow(nullptr);
    RegisterStatusField0(nullptr);
    // Unregisters each id from PanelMain through EditorRot13Input, in numeric order.
    for (int id = PanelMain; id <= EditorRot13Input; ++id) {
        RegisterWidget(WidgetId(id), nullptr);
    }
    // Resets every slot to null; the actions themselves are deleted along with the window that
    // owns them.
    g_commands = {};
}

// ---- Access ---------------------------------------------------------------------------------

QAction* CommandAction(CommandId item) {
    // An id out of range returns null instead of reading past the array.
    if (item < 0 || item >= COMMAND_COUNT) {
        return nullptr;
    }
    return g_commands[item];
}

QToolBar* MainToolbar() {
    return g_client != nullptr ? g_client->toolbar : nullptr;
}
QStatusBar* MainStatusBar() {
    return g_client != nullptr ? g_client->status : nullptr;
}
QProgressBar* StatusProgress() {
    return g_progress;
}
