// The id-to-widget table over Qt.
#include "ui/qt/widget_registry.h"

#include <array>

namespace {

// Indexed by id, with every slot null until a window registers its widget there.
std::array<QWidget*, WIDGET_COUNT> g_widgets{};
QWidget* g_main_window = nullptr;
QWidget* g_status_field = nullptr;

} // namespace

QWidget* WidgetById(WidgetId id) {
    // An out-of-range id gives null rather than reading past the array; RegisterWidget ignores
    // such ids the same way.
    if (id < 0 || id >= WIDGET_COUNT) {
        return nullptr;
    }
    return g_widgets[id];
}

void RegisterWidget(WidgetId id, QWidget* widget) {
    if (id >= 0 && id < WIDGET_COUNT) {
        g_widgets[id] = widget;
    }
}

QWidget* MainWindowWidget() {
    return g_main_window;
}
void RegisterMainWindow(QWidget* window) {
    g_main_window = window;
}
QWidget* StatusField0() {
    return g_status_field;
}
void RegisterStatusField0(QWidget* label) {
    g_status_field = label;
}
