/*
 * Checks the built main window against its layout tables and reports each problem as a readable
 * string, where an empty result means nothing is wrong. CutCaptions measures the text of each
 * captioned table widget, tab and toolbar button in that widget's own font, against the room the
 * style gives it. MisplacedWidgets compares each table widget's geometry with PlaceOnPage at a
 * given scale. BarsAndPanelOverlap checks that the toolbar, panel and status bar stack without
 * overlap. All of them read live geometry, so the window must be shown and laid out before they
 * are called.
 */
#include "tests/qt/layout_check.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "qt/main_window.h"
#include "tests/ui_text.h"

namespace {

// Formats one finding as "caption: needs W x H, has W x H", for example "Generate: needs 70 x 17,
// has 60 x 23".
std::string Cut(const QString& caption, int need_w, int need_h, int room_w, int room_h) {
    return caption.toStdString() + ": needs " + std::to_string(need_w) + " x " +
           std::to_string(need_h) + ", has " + std::to_string(room_w) + " x " +
           std::to_string(room_h);
}

// The room a widget gives its caption, as its style lays the caption out.
QSize CaptionRoom(QWidget* w, const QString& text) {
    // For push buttons and check boxes the room is the style's contents rectangle for that text.
    // It leaves out the bevel or the check indicator, so a caption narrower than the widget can
    // still count as cut.
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        return button->style()
            ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
            .size();
    }
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = text;
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).size();
    }
    // A group box's title is allowed the box's width less 20 pixels.
    if (qobject_cast<QGroupBox*>(w))
        return {w->width() - 20, w->height()};
    // Any other widget gets its contents rectangle, its size less frame and margins.
    return w->contentsRect().size();
}

} // namespace

std::vector<std::string> CutCaptions() {
    std::vector<std::string> cut;
    for (const WidgetRow& row : MainWidgetTable()) {
        QWidget* w = WidgetById(row.id);
        const QString text = WidgetText(row.id);
        // Ids with no widget, empty texts, line edits and combo boxes are skipped.
        if (w == nullptr || text.isEmpty() || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QComboBox*>(w))
            continue;
        const QFontMetrics fm(w->font());
        const QSize room = CaptionRoom(w, text);
        // A frame's title sits on its top edge, so only its width is bounded.
        const int need_h = qobject_cast<QGroupBox*>(w) ? 0 : fm.height();
        // A caption is cut when its advance exceeds the room's width, or when the font's line
        // height exceeds the widget's own height (not the room's).
        if (fm.horizontalAdvance(text) > room.width() || need_h > w->height())
            cut.push_back(Cut(text, fm.horizontalAdvance(text), need_h, room.width(), w->height()));
    }
    auto* panel = static_cast<QTabWidget*>(WidgetById(PanelMain));
    QTabBar* bar = panel->tabBar();
    // Tabs are checked for width only against tabRect, so 0 is reported as the needed height.
    for (int tab = 0; tab < panel->count(); ++tab) {
        const QRect room = bar->tabRect(tab);
        const int need = bar->fontMetrics().horizontalAdvance(bar->tabText(tab));
        if (need > room.width())
            cut.push_back(Cut(bar->tabText(tab), need, 0, room.width(), room.height()));
    }
    for (QAction* action : MainToolbar()->actions()) {
        if (action->isSeparator())
            continue;
        QWidget* button = MainToolbar()->widgetForAction(action);
        // Toolbar buttons are measured by the action's iconText against the button's whole width.
        const int need = button->fontMetrics().horizontalAdvance(action->iconText());
        if (need > button->width())
            cut.push_back(Cut(action->iconText(), need, 0, button->width(), button->height()));
    }
    return cut;
}

std::vector<std::string> MisplacedWidgets(const LayoutScale& scale) {
    std::vector<std::string> wrong;
    const int page = PanelPageWidth();
    for (const WidgetRow& row : MainWidgetTable()) {
        const Place place = PlaceOnPage(row, page, scale);
        const QRect want(place.x, place.y, place.w, place.h);
        const QRect got = WidgetById(row.id)->geometry();
        // Geometry must match exactly. One pixel off gives, for example, "widget 12 at 10,20
        // 80x24, its place 10,21 80x24".
        if (got != want) {
            const auto text = [](const QRect& r) {
                return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                       std::to_string(r.width()) + "x" + std::to_string(r.height());
            };
            wrong.push_back("widget " + std::to_string(row.id) + " at " + text(got) +
                            ", its place " + text(want));
        }
    }
    return wrong;
}

std::string BarsAndPanelOverlap() {
    QWidget* panel = WidgetById(PanelMain);
    const QRect tools = MainToolbar()->geometry();
    const QRect status = MainStatusBar()->geometry();
    const QRect middle = panel->geometry();
    // The toolbar's last row is blank margin, which the panel covers at the design font already.
    if (tools.bottom() > middle.top())
        return "the toolbar's last row " + std::to_string(tools.bottom()) +
               " reaches into the panel from " + std::to_string(middle.top());
    // QRect::bottom is top+height-1, so a panel ending on the row just above the status bar
    // passes, and a shared row fails.
    if (middle.bottom() >= status.top())
        return "the panel's last row " + std::to_string(middle.bottom()) +
               " reaches into the status bar from " + std::to_string(status.top());
    // The status bar's last row must be the parent's last pixel row; a parent 400 high needs a
    // bottom of 399.
    if (status.bottom() != panel->parentWidget()->height() - 1)
        return "the status bar is not at the bottom";
    return {};
}
