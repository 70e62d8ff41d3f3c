// WindowMain: its construction from the widget table (app/main_window_table.h), the re-layout
// that follows the window's width and font, On Top, and the access the tests need.
#pragma once

#include "app/layout_scale.h"
#include "ui/ids.h"
#include "ui/qt/widget_registry.h"

class QAction;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QWidget;

void OpenMainWindow(int x, int y, int width, int height);
void SetupMainWindow();
// Re-lays the widgets for the window's current inner width.
void OnResize();
// How far the tables' places are grown for the window's font now.
const LayoutScale& MainLayoutScale();
// Reads the pressed state of ToolOnTop and keeps WindowMain above other windows while pressed.
void OnToggleOnTop();
// Destroys WindowMain and forgets its widgets.
void DestroyMainWindow();

// ---- Access for the tests ------------------------------------------------------------------
QAction* CommandAction(CommandId item);
QToolBar* MainToolbar();
QStatusBar* MainStatusBar();
QProgressBar* StatusProgress();
// The width of PanelMain's page area.
int PanelPageWidth();
