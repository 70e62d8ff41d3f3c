// Prints where a user would click on widgets and toolbar buttons of the main window, in the
// window's own coordinates, as the program lays them out on the current display. The end to end
// test clicks the real program at these points, so it needs no pixel positions of its own.
// Usage: workflows_layout_probe ITEM...   ITEM is widget:ID or command:ID; one "x y" line each.
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolBar>

#include "app/startup.h"
#include "app/texts.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "qt/startup.h"

namespace {

QPoint ClickPoint(QWidget* widget) {
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    return widget->rect().center();
}

} // namespace

int main(int argc, char** argv) {
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    PrepareResources();
    SetupMainWindow();
    QWidget* window = MainWindowWidget();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    OnResize();
    for (int i = 1; i < argc; ++i) {
        const QString item = QString::fromLocal8Bit(argv[i]);
        const int id = item.section(u':', 1).toInt();
        QWidget* widget = nullptr;
        if (item.startsWith(QLatin1String("widget:"))) {
            widget = WidgetById(WidgetId(id));
        } else if (item.startsWith(QLatin1String("command:"))) {
            widget = MainToolbar()->widgetForAction(CommandAction(CommandId(id)));
        }
        if (widget == nullptr || !widget->isVisible()) {
            std::fprintf(stderr, "no visible widget for %s\n", argv[i]);
            return 1;
        }
        const QPoint at = widget->mapTo(window, ClickPoint(widget));
        std::printf("%d %d\n", at.x(), at.y());
    }
    std::fflush(stdout);
    DestroyMainWindow();
    return 0;
}
