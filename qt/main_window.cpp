// WindowMain's builder: the window, its menu, toolbar, status bar and pages made from the widget
// table, the re-layout that follows the width and the font, On Top, and its end.
#include "qt/main_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "app/dispatch.h"
#include "app/layout_scale.h"
#include "app/main_window_table.h"
#include "app/reading_order.h"
#include "app/status_text.h"
#include "app/texts.h"
#include "qt/fonts.h"
#include "qt/images.h"
#include "qt/widget_kinds.h"
#include "ui/qt/status_label.h"
#include "ui/qt/text.h"
#include "ui/widget_ops.h"

namespace {

// ---- The window's state ---------------------------------------------------------------------

MainWindow* g_window = nullptr;
ClientArea* g_client = nullptr;
QTabWidget* g_panel = nullptr;
QLabel* g_status_text = nullptr;
QProgressBar* g_progress = nullptr;
QToolButton* g_cancel = nullptr;
// The one action of each command, shared by its menu item and toolbar button.
std::array<QAction*, COMMAND_COUNT> g_commands{};
// How far the tables' places are grown for the window's font, and whether a new look at the
// font is already on its way.
LayoutScale g_scale;
bool g_font_follow_queued = false;

// The window's size bounds: the tables' inner sizes, grown with the font. The height is fixed.
void ApplySizeBounds() {
    g_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    g_window->setMinimumSize(g_scale.X(MIN_INNER_WIDTH), g_scale.Y(INNER_HEIGHT));
    g_window->setMaximumSize(QWIDGETSIZE_MAX, g_scale.Y(INNER_HEIGHT));
}

// The window's font has changed, from the desktop, the application or the screen's text
// resolution: every place and size follows it, and the window keeps its width in proportion.
void FollowFont() {
    g_font_follow_queued = false;
    if (g_window == nullptr) {
        return;
    }
    const LayoutScale before = g_scale;
    const int width_before = g_window->width(); // before new bounds can change it
    g_scale = LayoutScaleFor(g_window->font());
    if (g_progress != nullptr) {
        g_progress->setFixedWidth(g_scale.X(PROGRESS_WIDTH));
    }
    if (g_window->minimumWidth() > 0) { // bounds are set once the window is set up
        ApplySizeBounds();
    }
    const int width = int(std::lround(width_before * g_scale.Across() / before.Across()));
    g_window->resize(std::max(width, g_window->minimumWidth()), g_scale.Y(INNER_HEIGHT));
    OnResize();
}

// A font change reaches the window in the middle of the toolkit's own font update; the layout
// follows once that is over, once however many changes came together.
class FontWatcher : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == g_window && event->type() == QEvent::FontChange) {
            QueueFollowFont();
        }
        return false;
    }

  public:
    static void QueueFollowFont() {
        if (!g_font_follow_queued && g_window != nullptr) {
            g_font_follow_queued = true;
            QMetaObject::invokeMethod(g_window, &FollowFont, Qt::QueuedConnection);
        }
    }
};

// The screen's text resolution changes the size of every font given in points.
void WatchScreen() {
    QWindow* handle = g_window->windowHandle();
    if (handle == nullptr) {
        return;
    }
    const auto watch = [](QScreen* screen) {
        if (screen != nullptr) {
            QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, g_window,
                             [] { FontWatcher::QueueFollowFont(); });
        }
    };
    watch(handle->screen());
    QObject::connect(handle, &QWindow::screenChanged, g_window, [watch](QScreen* screen) {
        watch(screen);
        FontWatcher::QueueFollowFont();
    });
}

// Only the window itself and the one drop-target editor take drops; every other child passes
// them up to the window (line edits would otherwise swallow dropped text).
void RouteDropsToWindow() {
    g_window->setAcceptDrops(true);
    QWidget* keep = WidgetById(EditorStrikeInput);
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

// Enter and keypad Enter in a text field become the event its tab's button gives when pressed;
// while that button is disabled, as a press would, they do nothing.
void RouteEnterToTabButtons() {
    for (const WidgetRow& row : MAIN_WIDGETS) {
        auto* field = qobject_cast<QLineEdit*>(WidgetById(row.id));
        if (field == nullptr) {
            continue;
        }
        for (const EnterRoute& route : ENTER_PRESSES) {
            if (route.tab != row.tab) {
                continue;
            }
            const WidgetId button = route.button;
            QObject::connect(field, &QLineEdit::returnPressed, [button] {
                if (IsWidgetEnabled(button)) {
                    DispatchWidgetEvent(button);
                }
            });
        }
    }
}

// One action per command, shared by the menu and the toolbar (Qt's createActions pattern): a
// toolbar button's action carries its label as icon text, its tooltip, picture, toggle and
// enabled state, and takes its menu item's text where the menu has one, so the item and the
// button trigger, toggle and show their state as one.
void CreateActions() {
    for (const ToolRow& tool : TOOLS) {
        DecodeImage(tool.image);
    }
    for (const ToolRow& tool : TOOLS) {
        const QString label = QString::fromUtf8(tool.label);
        auto* action = new QAction(label, g_window);
        action->setIconText(label);
        const QIcon icon = ImageIcon(tool.image);
        if (!icon.isNull()) {
            action->setIcon(icon);
        }
        action->setIconVisibleInMenu(false);
        action->setToolTip(QString::fromUtf8(tool.tooltip));
        action->setCheckable(tool.toggle);
        action->setEnabled(tool.enabled);
        g_commands[tool.item] = action;
    }
    for (const MenuItemRow& row : MENU_ITEMS) {
        const QString text = QString::fromUtf8(row.text);
        if (g_commands[row.item] == nullptr) {
            g_commands[row.item] = new QAction(text, g_window);
        } else {
            g_commands[row.item]->setText(text);
        }
    }
    for (int item = 0; item < COMMAND_COUNT; ++item) {
        if (QAction* action = g_commands[item]) {
            const CommandId id = CommandId(item);
            QObject::connect(action, &QAction::triggered, [id] { DispatchCommand(id); });
        }
    }
}

// The menus with their items and shortcuts, and F10 for the menu bar.
void BuildMenus() {
    QMenuBar* menus = g_window->menuBar();
    std::array<QMenu*, std::size(MENU_TITLES)> menu{};
    for (std::size_t i = 0; i < menu.size(); ++i) {
        menu[i] = menus->addMenu(QString::fromUtf8(MENU_TITLES[i]));
    }
    for (const MenuItemRow& row : MENU_ITEMS) {
        QAction* action = g_commands[row.item];
        if (row.separator_before) {
            menu[row.menu]->addSeparator();
        }
        menu[row.menu]->addAction(action);
        if (row.key != nullptr) {
            // The item shows its key as the toolkit writes keys ("Ctrl+Q"), and a screen reader
            // reads it apart from the item's name. It works only while this window is active.
            action->setShortcut(QKeySequence(QString::fromLatin1(row.key)));
            action->setShortcutContext(Qt::WindowShortcut);
            g_window->addAction(action);
        }
    }
    // Ctrl+PgUp and Ctrl+PgDn go to the previous and next page, round the ends.
    for (const TabKey& key : TAB_KEYS) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(key.key)), g_window);
        shortcut->setContext(Qt::WindowShortcut);
        const int step = key.step;
        QObject::connect(shortcut, &QShortcut::activated, [step] {
            if (g_panel != nullptr && g_panel->count() > 0)
                g_panel->setCurrentIndex((g_panel->currentIndex() + step + g_panel->count()) %
                                         g_panel->count());
        });
    }
    auto* open = new QShortcut(QKeySequence(QString::fromLatin1(MENU_BAR_KEY)), g_window);
    open->setContext(Qt::WindowShortcut);
    QObject::connect(open, &QShortcut::activated,
                     [menus] { menus->setActiveAction(menus->actions().value(0)); });
}

// Tab walks each page as it is read (ReadingOrder).
void ChainTabOrder() {
    for (int tab = 0; tab < TAB_COUNT; ++tab) {
        std::vector<const WidgetRow*> rows;
        for (const WidgetRow& row : MAIN_WIDGETS) {
            QWidget* widget = WidgetById(row.id);
            if (row.tab == tab && widget != nullptr && (widget->focusPolicy() & Qt::TabFocus)) {
                rows.push_back(&row);
            }
        }
        const std::vector<const WidgetRow*> ordered = ReadingOrder(std::move(rows));
        for (std::size_t i = 1; i < ordered.size(); ++i) {
            QWidget::setTabOrder(WidgetById(ordered[i - 1]->id), WidgetById(ordered[i]->id));
        }
    }
}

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
    g_window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint);
    g_window->setWindowTitle(QString::fromUtf8(MAIN_WINDOW_TITLE));
    // The places given are the tables', at the design font.
    g_scale = LayoutScaleFor(g_window->font());
    g_window->setGeometry(x, y, g_scale.X(width), g_scale.Y(height));
    g_window->installEventFilter(new FontWatcher(g_window));
    RegisterMainWindow(g_window);

    // Esc stops a checksum pass wherever the focus is in this window: text fields leave Esc
    // to the window's shortcuts.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), g_window);
    cancel->setContext(Qt::WindowShortcut);
    QObject::connect(cancel, &QShortcut::activated, [] { DispatchCancel(); });

    g_client = new ClientArea(g_window);
    g_window->setCentralWidget(g_client);

    g_client->status = new QStatusBar(g_client);
    g_client->status->setAccessibleName(QStringLiteral("Status bar"));
    auto* status = new StatusLabel(g_client->status);
    g_status_text = status;
    status->setTextFormat(Qt::PlainText);
    status->setAccessibleName(QStringLiteral("Status"));
    // A long text loses the middle of its path, not its verdict or notes; its whole is the tooltip.
    status->setShorten([](const QString& full, int width, const QFontMetrics& metrics) {
        return ToQString(
            StatusDisplayText(FromQString(full), width, [&metrics](std::u16string_view t) {
                return metrics.horizontalAdvance(ToQString(std::u16string(t)));
            }));
    });
    // The field may shrink below its text: the shortened text follows its width.
    status->setMinimumWidth(1);
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    g_client->status->addWidget(status, 1);
    RegisterStatusField0(status);
    // While a pass runs a Cancel button beside the progress bar does what Esc does.
    g_cancel = new QToolButton(g_client->status);
    g_cancel->setText(QStringLiteral("Cancel"));
    g_cancel->setToolTip(QStringLiteral("Cancel the checksum pass (Esc)"));
    g_cancel->setAutoRaise(true);
    g_cancel->setVisible(false);
    QObject::connect(g_cancel, &QToolButton::clicked, [] { DispatchCancel(); });
    g_client->status->addPermanentWidget(g_cancel);
    status->setChanged([] {
        if (g_cancel != nullptr)
            g_cancel->setVisible(ChecksumPassRunning());
    });
    g_progress = new QProgressBar(g_client->status);
    g_progress->setRange(0, 100);
    g_progress->setValue(0);
    g_progress->setTextVisible(false);
    g_progress->setFixedWidth(g_scale.X(PROGRESS_WIDTH));
    g_progress->setAccessibleName(QStringLiteral("Progress"));
    g_client->status->addPermanentWidget(g_progress);
    RegisterStatusProgressField(g_progress);

    CreateActions();
    BuildMenus();

    g_panel = new QTabWidget(g_client);
    RegisterWidget(PanelMain, g_panel);
    std::array<QWidget*, TAB_COUNT> pages{};
    for (int tab = 0; tab < TAB_COUNT; ++tab) {
        pages[tab] = new QWidget();
        g_panel->addTab(pages[tab], QString::fromUtf8(TAB_LABELS[tab]));
    }
    for (const WidgetRow& row : MAIN_WIDGETS) {
        RegisterWidget(row.id, CreateWidget(row, pages[row.tab]));
    }
    for (const WidgetRow& row : MAIN_WIDGETS) {
        NameWidget(row);
    }
    ChainTabOrder();
    g_panel->setCurrentIndex(0);
    QObject::connect(g_panel, &QTabWidget::currentChanged,
                     [] { DispatchWidgetEvent(PanelMain, WidgetEventType::TabChanged); });

    CentreOnScreen(g_window);
    g_window->show();
    g_window->activateWindow();
    // Every widget at its place for the font and the page as shown: a hidden panel leaves its
    // pages' size open until it is shown.
    OnResize();
    WatchScreen();
}

void SetupMainWindow() {
    OpenMainWindow(0, 0, INNER_WIDTH, INNER_HEIGHT);
    auto* toolbar = new QToolBar(g_client);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(TOOL_ICON_SIZE, TOOL_ICON_SIZE));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolRow& tool : TOOLS) {
        if (tool.separator_before) {
            toolbar->addSeparator();
        }
        toolbar->addAction(g_commands[tool.item]);
    }
    g_client->toolbar = toolbar;
    toolbar->setGeometry(0, 0, g_client->width(), toolbar->sizeHint().height());
    toolbar->show();

    ApplySizeBounds();
    RouteDropsToWindow();
    RouteEnterToTabButtons();
    g_window->setWindowTitle(ToQString(MainWindowTitle()));
    static_cast<QComboBox*>(WidgetById(ComboAlgorithm))->setCurrentIndex(0);
}

// ---- Following the width --------------------------------------------------------------------

const LayoutScale& MainLayoutScale() {
    return g_scale;
}

int PanelPageWidth() {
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
    const int margin = g_scale.X(PANEL_X);
    g_panel->setGeometry(margin, g_scale.Y(PANEL_Y), client_width - 2 * margin,
                         g_scale.Y(PANEL_Y + PANEL_HEIGHT) - g_scale.Y(PANEL_Y));
    if (!g_panel->isVisible()) {
        // A hidden panel lays out its page only when shown; do it now so W is current.
        QResizeEvent resize(g_panel->size(), g_panel->size());
        QCoreApplication::sendEvent(g_panel, &resize);
    }
    const int page = PanelPageWidth();
    for (const WidgetRow& row : MAIN_WIDGETS) {
        if (QWidget* widget = WidgetById(row.id)) {
            const Place place = PlaceOnPage(row, page, g_scale);
            widget->setGeometry(place.x, place.y, place.w, place.h);
        }
    }
}

void OnToggleOnTop() {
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
    g_window = nullptr;
    g_client = nullptr;
    g_panel = nullptr;
    g_status_text = nullptr;
    g_cancel = nullptr;
    g_progress = nullptr;
    RegisterMainWindow(nullptr);
    RegisterStatusField0(nullptr);
    RegisterStatusProgressField(nullptr);
    for (int id = PanelMain; id <= EditorRot13Input; ++id) {
        RegisterWidget(WidgetId(id), nullptr);
    }
    g_commands = {};
    g_scale = {};
}

// ---- Access ---------------------------------------------------------------------------------

QAction* CommandAction(CommandId item) {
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
