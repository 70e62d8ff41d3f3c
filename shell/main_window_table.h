// The data WindowMain is built from: its widgets with place, text, look and how they follow the
// width, the algorithm list, the toolbar, the tab labels and the window's sizes. The thirty
// widgets of the ten checksum rows come from the rows' table (ui/checksum_rows.h) and the
// columns below.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "ui/checksum_rows.h"
#include "ui/ids.h"

enum class WidgetKind {
    Panel,
    Label,
    TextField,
    TextArea,
    Button,
    CheckBox,
    Image,
    GroupBox,
    DropDown
};

// Style flags of a widget table row.
enum WidgetStyle : unsigned {
    StyleNone = 0,
    AlignRight = 1u << 0,
    AlignCentre = 1u << 1,
    ReadOnly = 1u << 2,
    DisabledAtStart = 1u << 3,
    DefaultButton = 1u << 4,
    WordWrap = 1u << 5,
    DropTarget = 1u << 6, // takes dropped text itself instead of passing it to the window
};

inline constexpr int kNoColour = -1;
inline constexpr int kDefaultFont = -1; // FontDefault, which has no id

// How a widget follows the page width W; its y and height never change.
enum class Follow {
    None,    // keeps its place and size
    Right,   // x becomes W - by, the width stays
    Stretch, // x stays, the width becomes W - by
};

inline constexpr WidgetId kNoWidget = WidgetId(-1);

// What a screen reader calls a widget that shows no caption of its own: the caption of the widget
// beside it (`label`), a short description (`text`), or both, the caption taking the place of
// "%1" in the text. A label given a name tells what it is before what it says ("Verdict: ...").
struct AccessibleName {
    const char* text = nullptr;
    WidgetId label = kNoWidget;
};

// One row of the window's widget table: page, place, text, look, how it follows the width and
// what a screen reader calls it. Tab follows the rows' places, line by line and left to right.
struct WidgetRow {
    WidgetId id;
    WidgetKind kind;
    int tab;
    int x, y, w, h;
    const char* text;
    unsigned style;
    int text_colour; // 0xRRGGBB or kNoColour
    int background;  // 0xRRGGBB or kNoColour
    int font;        // FontId or kDefaultFont
    Follow follow;
    int by;
    AccessibleName name = {}; // none: the widget's own caption names it
};

// The widgets of WindowMain's four pages that are no part of a checksum row.
inline constexpr WidgetRow kOwnWidgets[] = {
    // id, kind, tab, x, y, w, h, text, style, text colour, background, font, follow, by
    // ---- Tab 0, "Create Checksum" ----
    {TextDragHint, WidgetKind::Label, 0, 300, 340, 365, 25,
     "Drag red arrow in you application to copy selected string", AlignRight, 0x0080ff, kNoColour,
     kDefaultFont, Follow::Right, 390},
    {StringCreateFile,
     WidgetKind::TextField,
     0,
     125,
     15,
     395,
     25,
     "",
     StyleNone,
     kNoColour,
     kNoColour,
     kDefaultFont,
     Follow::Stretch,
     295,
     {.label = TextCreateFileLabel}},
    {TextCreateFileLabel, WidgetKind::Label, 0, 55, 20, 65, 20, "File", AlignRight, kNoColour,
     kNoColour, kDefaultFont, Follow::None, 0},
    {ButtonCreateBrowse, WidgetKind::Button, 0, 525, 15, 80, 25, "Browse...", StyleNone, kNoColour,
     kNoColour, kDefaultFont, Follow::Right, 165},
    {ButtonGenerate, WidgetKind::Button, 0, 125, 55, 100, 25, "Generate", StyleNone, kNoColour,
     kNoColour, kDefaultFont, Follow::None, 0},
    {ButtonCopySelected, WidgetKind::Button, 0, 20, 345, 100, 25, "To Clipboard", DisabledAtStart,
     kNoColour, kNoColour, kDefaultFont, Follow::None, 0},
    // ---- Tab 1, "Check Checksum" ----
    {TextVerifyWarning, WidgetKind::Label, 1, 10, 330, 670, 25,
     "Warning: Be sure when verify checksum that the source is the original one. Beware of "
     "Proxies",
     AlignCentre, 0xff0000, kNoColour, kDefaultFont, Follow::Stretch, 20},
    {ButtonCheck, WidgetKind::Button, 1, 45, 230, 100, 25, "Check", StyleNone, kNoColour, kNoColour,
     kDefaultFont, Follow::None, 0},
    {StringExpected,
     WidgetKind::TextField,
     1,
     45,
     195,
     605,
     25,
     "",
     StyleNone,
     kNoColour,
     kNoColour,
     kDefaultFont,
     Follow::Stretch,
     85,
     {.text = "Expected checksum"}},
    {TextExpectedLabel, WidgetKind::Label, 1, 45, 165, 70, 20, "Checksum", StyleNone, kNoColour,
     kNoColour, kDefaultFont, Follow::None, 0},
    {TextCheckFileLabel, WidgetKind::Label, 1, 55, 20, 65, 20, "File", AlignRight, kNoColour,
     kNoColour, kDefaultFont, Follow::None, 0},
    {StringCheckFile,
     WidgetKind::TextField,
     1,
     125,
     15,
     395,
     25,
     "",
     StyleNone,
     kNoColour,
     kNoColour,
     kDefaultFont,
     Follow::Stretch,
     295,
     {.label = TextCheckFileLabel}},
    {ButtonCheckBrowse, WidgetKind::Button, 1, 525, 15, 80, 25, "Browse...", StyleNone, kNoColour,
     kNoColour, kDefaultFont, Follow::Right, 165},
    {TextVerifyResult,
     WidgetKind::Label,
     1,
     45,
     265,
     605,
     20,
     "",
     AlignCentre,
     kNoColour,
     0xb7dbff,
     FontText,
     Follow::Stretch,
     85,
     {.text = "Verdict"}},
    {TextTypeLabel, WidgetKind::Label, 1, 45, 130, 55, 20, "Type", AlignRight, kNoColour, kNoColour,
     kDefaultFont, Follow::None, 0},
    {FrameVerify, WidgetKind::GroupBox, 1, 10, 78, 670, 235, "Verify", StyleNone, kNoColour,
     kNoColour, kDefaultFont, Follow::Stretch, 20},
    {ComboAlgorithm,
     WidgetKind::DropDown,
     1,
     105,
     125,
     110,
     25,
     "",
     DisabledAtStart,
     kNoColour,
     kNoColour,
     kDefaultFont,
     Follow::None,
     0,
     {.label = TextTypeLabel}},
    // ---- Tab 2, "Strike Text" ----
    {ButtonNewText, WidgetKind::Button, 2, 255, 165, 100, 25, "New Text", StyleNone, kNoColour,
     kNoColour, kDefaultFont, Follow::None, 0},
    {CheckAutoClipboard, WidgetKind::CheckBox, 2, 135, 165, 110, 25, "Auto Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont, Follow::None, 0},
    {ButtonStrikeFromClipboard, WidgetKind::Button, 2, 365, 165, 100, 25, "From Clipboard",
     StyleNone, kNoColour, kNoColour, kDefaultFont, Follow::None, 0},
    {ButtonStrikeToClipboard, WidgetKind::Button, 2, 565, 165, 100, 25, "To Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont, Follow::Right, 125},
    {ButtonStrike, WidgetKind::Button, 2, 25, 165, 100, 25, "Strike Text", DefaultButton, kNoColour,
     kNoColour, kDefaultFont, Follow::None, 0},
    {EditorStrikeOutput,
     WidgetKind::TextArea,
     2,
     25,
     198,
     640,
     155,
     "",
     ReadOnly | WordWrap,
     kNoColour,
     kNoColour,
     FontEditor,
     Follow::Stretch,
     50,
     {.text = "Strike output"}},
    {EditorStrikeInput,
     WidgetKind::TextArea,
     2,
     25,
     20,
     640,
     138,
     "",
     WordWrap | DropTarget,
     kNoColour,
     0xffffff,
     FontEditor,
     Follow::Stretch,
     50,
     {.text = "Strike input"}},
    // ---- Tab 3, "ROT13" ----
    {ButtonRot13ToClipboard, WidgetKind::Button, 3, 355, 175, 100, 25, "To Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont, Follow::None, 0},
    {ButtonRot13FromClipboard, WidgetKind::Button, 3, 250, 175, 100, 25, "From Clipboard",
     StyleNone, kNoColour, kNoColour, kDefaultFont, Follow::None, 0},
    {ButtonRot13Clear, WidgetKind::Button, 3, 580, 175, 100, 25, "Clear", StyleNone, kNoColour,
     kNoColour, kDefaultFont, Follow::Right, 110},
    {ButtonRot13, WidgetKind::Button, 3, 10, 175, 140, 25, "Encode / Decode", StyleNone, kNoColour,
     kNoColour, kDefaultFont, Follow::None, 0},
    {EditorRot13Output,
     WidgetKind::TextArea,
     3,
     10,
     208,
     670,
     160,
     "",
     ReadOnly,
     kNoColour,
     kNoColour,
     FontEditor,
     Follow::Stretch,
     20,
     {.text = "ROT13 output"}},
    {EditorRot13Input,
     WidgetKind::TextArea,
     3,
     10,
     8,
     670,
     160,
     "",
     StyleNone,
     kNoColour,
     kNoColour,
     FontEditor,
     Follow::Stretch,
     20,
     {.text = "ROT13 input"}},
};

// The three columns of the checksum rows: the check box, the result field and its drag arrow.
constexpr WidgetRow CheckBoxOf(const ChecksumRow& row) {
    return {row.check,
            WidgetKind::CheckBox,
            0,
            20,
            row.checkY,
            100,
            row.checkHeight,
            row.checkText,
            StyleNone,
            kNoColour,
            kNoColour,
            kDefaultFont,
            Follow::None,
            0};
}
constexpr WidgetRow ResultFieldOf(const ChecksumRow& row) {
    return {row.result,
            WidgetKind::TextField,
            0,
            125,
            row.fieldY,
            520,
            20,
            "",
            ReadOnly,
            kNoColour,
            kNoColour,
            kDefaultFont,
            Follow::Stretch,
            170,
            {"%1 checksum", row.check}};
}
constexpr WidgetRow DragArrowOf(const ChecksumRow& row) {
    return {row.dragImage,
            WidgetKind::Image,
            0,
            645,
            row.fieldY,
            20,
            20,
            "",
            StyleNone,
            kNoColour,
            kNoColour,
            kDefaultFont,
            Follow::Right,
            45,
            {"Drag %1 checksum", row.check}};
}

inline constexpr std::size_t kWidgetCount = std::size(kOwnWidgets) + 3 * CHECKSUM_ROWS.size();

// Every widget of the four pages, in creation order, which is the order of their ids.
constexpr std::array<WidgetRow, kWidgetCount> BuildWidgetTable() {
    std::array<WidgetRow, kWidgetCount> table{};
    std::size_t n = 0;
    for (const WidgetRow& own : kOwnWidgets) {
        table[n++] = own;
    }
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        table[n++] = CheckBoxOf(row);
        table[n++] = ResultFieldOf(row);
        table[n++] = DragArrowOf(row);
    }
    std::sort(table.begin(), table.end(),
              [](const WidgetRow& a, const WidgetRow& b) { return a.id < b.id; });
    return table;
}
inline constexpr std::array<WidgetRow, kWidgetCount> kWidgets = BuildWidgetTable();
static_assert(kWidgets.size() == 60);

inline constexpr int kTabCount = 4;
inline constexpr const char* kTabLabels[kTabCount] = {"Create Checksum", "Check Checksum",
                                                      "Strike Text", "ROT13"};

// The entries of ComboAlgorithm, in order.
inline constexpr const char* kAlgorithmEntries[] = {
    "Auto",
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
    "SHA-3 (512 bits)",
};

// The toolbar's buttons in order; a separator stands before those marked so.
struct ToolRow {
    CommandId item;
    ImageId image;
    const char* label;
    const char* tooltip;
    bool toggle;
    bool enabled;
    bool separator_before;
};

inline constexpr ToolRow kTools[] = {
    {ToolNewChecksum, ImageNew, "New Checksum", "New Checksum", false, true, false},
    {ToolClipboard, ImageClipboard, "Clipboard", "Copy selected checksum to Clipboard", false, true,
     false},
    {ToolOnTop, ImagePin, "On Top", "Keep window on Top", true, true, true},
    {ToolHelp, ImageHelp, "Help", "Help", false, false, true}, // disabled for the whole run
    {ToolAbout, ImageAbout, "About", "About", false, true, false},
    {ToolQuit, ImageQuit, "Quit", "Quit application", false, true, false},
};

// The menu bar's menus, in order, and their items. An item for a toolbar button does what the
// button does and shows its pressed state, so no button is for the mouse alone; `key` is the
// item's shortcut on WindowMain, in QKeySequence's portable form.
inline constexpr const char* kMenuTitles[] = {"File", "View", "Help"};

struct MenuItemRow {
    int menu;
    CommandId item;
    const char* text; // after a tab, the shortcut as the menu shows it
    const char* key;  // or nullptr
    bool separator_before;
};

inline constexpr MenuItemRow kMenuItems[] = {
    {0, ToolNewChecksum, "New Checksum\tControl + N", "Ctrl+N", false},
    {0, ToolClipboard, "To Clipboard", nullptr, false},
    {0, MenuVerifySums, "Verify Sums File...\tControl + O", "Ctrl+O", true},
    {0, MenuCreateSums, "Create Sums File...\tControl + Shift + S", "Ctrl+Shift+S", false},
    {0, MenuQuit, "Quit\tControl + Q", "Ctrl+Q", true},
    {1, ToolOnTop, "On Top", nullptr, false},
    {2, MenuAbout, "About...", nullptr, false},
};

// Opens the first menu from anywhere in WindowMain; Alt alone takes the menu bar as well.
inline constexpr const char* kMenuBarKey = "F10";

inline constexpr int kInnerWidth = 700;
inline constexpr int kInnerHeight = 500;
inline constexpr int kMinInnerWidth = 600;
inline constexpr int kPanelX = 5;
inline constexpr int kPanelY = 55;
inline constexpr int kPanelHeight = 400;
inline constexpr int kProgressWidth = 200;

inline std::span<const WidgetRow> MainWidgetTable() {
    return kWidgets;
}
