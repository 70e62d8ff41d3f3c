// WindowMain: the widget table it is built from, its construction, and the re-layout that
// follows the window's width.
#pragma once

#include <span>

#include "ui/ids.h"
#include "ui/qt/widget_registry.h"

class QAction;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QWidget;

enum class WidgetKind { Panel, Label, TextField, TextArea, Button, CheckBox, Image, GroupBox, DropDown };

// Style flags of a widget table row.
enum WidgetStyle : unsigned {
    StyleNone = 0,
    AlignRight = 1u << 0,
    AlignCentre = 1u << 1,
    ReadOnly = 1u << 2,
    DisabledAtStart = 1u << 3,
    DefaultButton = 1u << 4,
    WordWrap = 1u << 5,
    DropTarget = 1u << 6,  // takes dropped text itself instead of passing it to the window
};

inline constexpr int kNoColour = -1;
inline constexpr int kDefaultFont = -1;  // FontDefault, which has no id

// One row of the window's widget table: creation order, page, place, text and look.
struct WidgetRow {
    WidgetId id;
    WidgetKind kind;
    int tab;
    int x, y, w, h;
    const char* text;
    unsigned style;
    int text_colour;  // 0xRRGGBB or kNoColour
    int background;   // 0xRRGGBB or kNoColour
    int font;         // FontId or kDefaultFont
};

// How a widget follows the page width W: x is W - x_value when x_from_right, else x_value;
// w is W - w_value when stretched, else w_value. y and h never change.
struct ResizeRule {
    WidgetId id;
    bool x_from_right;
    int x_value;
    bool stretched;
    int w_value;
};

std::span<const WidgetRow> MainWidgetTable();
std::span<const ResizeRule> ResizeRules();
// The entries of ComboAlgorithm, in order.
std::span<const char* const> AlgorithmEntries();

// Toolbar buttons in order; separators have is_separator set.
struct ToolRow {
    bool is_separator;
    CommandId item;
    ImageId image;
    const char* label;
    const char* tooltip;
    bool toggle;
    bool enabled;
};
std::span<const ToolRow> ToolbarTable();

void OpenMainWindow(int x, int y, int width, int height);
void SetupMainWindow();
// Re-lays the widgets for the window's current inner width.
void OnResize();
// Queues one SizeEvent for WindowMain unless one is already waiting.
void PostSizeEvent();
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
