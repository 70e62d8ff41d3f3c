// The data WindowMain is built from, toolkit-free so that every front end builds the same window:
// its widgets with kind, page, place, how they follow the width, look, text and screen-reader
// name, one row each; the algorithm list, the toolbar, the menus, the tab labels and the window's
// sizes. A front end only turns these rows into its toolkit's widgets.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "ui/ids.h"
#include "workflows/verify_attempts.h"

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

inline constexpr int NO_COLOUR = -1;
// The text colour of a widget whose background the table fixes and whose text colour it does
// not: the user's scheme would bring its own, white under a dark scheme, onto the light ground.
// Black reads on every background the table fixes.
inline constexpr int TEXT_ON_FIXED_BACKGROUND = 0x000000;
inline constexpr int DEFAULT_FONT = -1; // FontDefault, which has no id

// How a widget follows the page width W; its y and height never change.
enum class Follow {
    None,    // keeps its place and size
    Right,   // x becomes W - by, the width stays
    Stretch, // x stays, the width becomes W - by
};

inline constexpr WidgetId NO_WIDGET = WidgetId(-1);

// What a screen reader calls a widget that shows no caption of its own: the caption of the widget
// beside it (`label`), a short description (`text`), or both, the caption taking the place of
// "%1" in the text. A label given a name tells what it is before what it says ("Verdict: ...").
struct AccessibleName {
    const char* text = nullptr;
    WidgetId label = NO_WIDGET;
};

// One row of the window's widget table: page, place, how it follows the width, look, text and
// what a screen reader calls it. Tab follows the rows' places, line by line and left to right.
struct WidgetRow {
    WidgetId id;
    WidgetKind kind;
    int tab;
    int x, y, w, h;
    Follow follow;
    int by;
    unsigned style;
    int text_colour; // 0xRRGGBB or NO_COLOUR
    int background;  // 0xRRGGBB or NO_COLOUR
    int font;        // FontId or DEFAULT_FONT
    const char* text;
    AccessibleName name = {}; // none: the widget's own caption names it
};

// Every widget of WindowMain's four pages, in creation order, which is the order of their ids.
// clang-format off
inline constexpr WidgetRow MAIN_WIDGETS[] = {
    // id, kind, tab, x, y, w, h, follow, by, style, text colour, background, font, text, name
    // ---- Tab 0, "Create Checksum" ----
    {TextDragHint,              WidgetKind::Label,     0, 300, 340, 365, 25,  Follow::Right,   390, AlignRight,            0x0080ff,  NO_COLOUR, DEFAULT_FONT, "Drag red arrow in you application to copy selected string"},
    {ImageDragMd5,              WidgetKind::Image,     0, 645, 90,  20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckMd5}},
    {StringCreateFile,          WidgetKind::TextField, 0, 125, 15,  395, 25,  Follow::Stretch, 295, StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {.label = TextCreateFileLabel}},
    {TextCreateFileLabel,       WidgetKind::Label,     0, 55,  20,  65,  20,  Follow::None,    0,   AlignRight,            NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "File"},
    {ButtonCreateBrowse,        WidgetKind::Button,    0, 525, 15,  80,  25,  Follow::Right,   165, StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Browse..."},
    {ButtonGenerate,            WidgetKind::Button,    0, 125, 55,  100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Generate"},
    {StringResultMd5,           WidgetKind::TextField, 0, 125, 90,  520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckMd5}},
    {StringResultSha1,          WidgetKind::TextField, 0, 125, 115, 520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckSha1}},
    {StringResultSha2_224,      WidgetKind::TextField, 0, 125, 140, 520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckSha2_224}},
    {ButtonCopySelected,        WidgetKind::Button,    0, 20,  345, 100, 25,  Follow::None,    0,   DisabledAtStart,       NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "To Clipboard"},
    {CheckMd5,                  WidgetKind::CheckBox,  0, 20,  90,  100, 20,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Md5).caption},
    {CheckSha1,                 WidgetKind::CheckBox,  0, 20,  110, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Sha1).caption},
    {CheckSha2_224,             WidgetKind::CheckBox,  0, 20,  135, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Sha2_224).caption},
    {CheckSha2_256,             WidgetKind::CheckBox,  0, 20,  160, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Sha2_256).caption},
    {CheckSha2_384,             WidgetKind::CheckBox,  0, 20,  185, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Sha2_384).caption},
    {CheckSha2_512,             WidgetKind::CheckBox,  0, 20,  210, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Sha2_512).caption},
    {CheckSha3_224,             WidgetKind::CheckBox,  0, 20,  235, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Sha3_224).caption},
    {CheckSha3_256,             WidgetKind::CheckBox,  0, 20,  260, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Sha3_256).caption},
    {CheckSha3_384,             WidgetKind::CheckBox,  0, 20,  285, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Sha3_384).caption},
    {CheckSha3_512,             WidgetKind::CheckBox,  0, 20,  310, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, AlgorithmOf(AlgorithmId::Sha3_512).caption},
    {StringResultSha2_256,      WidgetKind::TextField, 0, 125, 165, 520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckSha2_256}},
    {StringResultSha2_384,      WidgetKind::TextField, 0, 125, 190, 520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckSha2_384}},
    {StringResultSha2_512,      WidgetKind::TextField, 0, 125, 215, 520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckSha2_512}},
    {StringResultSha3_224,      WidgetKind::TextField, 0, 125, 240, 520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckSha3_224}},
    {StringResultSha3_256,      WidgetKind::TextField, 0, 125, 265, 520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckSha3_256}},
    {StringResultSha3_384,      WidgetKind::TextField, 0, 125, 290, 520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckSha3_384}},
    {StringResultSha3_512,      WidgetKind::TextField, 0, 125, 315, 520, 20,  Follow::Stretch, 170, ReadOnly,              NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"%1 checksum", CheckSha3_512}},
    {ImageDragSha1,             WidgetKind::Image,     0, 645, 115, 20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckSha1}},
    {ImageDragSha2_224,         WidgetKind::Image,     0, 645, 140, 20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckSha2_224}},
    {ImageDragSha2_256,         WidgetKind::Image,     0, 645, 165, 20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckSha2_256}},
    {ImageDragSha2_384,         WidgetKind::Image,     0, 645, 190, 20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckSha2_384}},
    {ImageDragSha2_512,         WidgetKind::Image,     0, 645, 215, 20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckSha2_512}},
    {ImageDragSha3_224,         WidgetKind::Image,     0, 645, 240, 20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckSha3_224}},
    {ImageDragSha3_256,         WidgetKind::Image,     0, 645, 265, 20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckSha3_256}},
    {ImageDragSha3_384,         WidgetKind::Image,     0, 645, 290, 20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckSha3_384}},
    {ImageDragSha3_512,         WidgetKind::Image,     0, 645, 315, 20,  20,  Follow::Right,   45,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {"Drag %1 checksum", CheckSha3_512}},
    // ---- Tab 1, "Check Checksum" ----
    {TextVerifyWarning,         WidgetKind::Label,     1, 10,  330, 670, 25,  Follow::Stretch, 20,  AlignCentre,           0xff0000,  NO_COLOUR, DEFAULT_FONT, "Warning: Be sure when verify checksum that the source is the original one. Beware of Proxies"},
    {ButtonCheck,               WidgetKind::Button,    1, 45,  230, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Check"},
    {StringExpected,            WidgetKind::TextField, 1, 45,  195, 605, 25,  Follow::Stretch, 85,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {.text = "Expected checksum"}},
    {TextExpectedLabel,         WidgetKind::Label,     1, 45,  165, 70,  20,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Checksum"},
    {TextCheckFileLabel,        WidgetKind::Label,     1, 55,  20,  65,  20,  Follow::None,    0,   AlignRight,            NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "File"},
    {StringCheckFile,           WidgetKind::TextField, 1, 125, 15,  395, 25,  Follow::Stretch, 295, StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {.label = TextCheckFileLabel}},
    {ButtonCheckBrowse,         WidgetKind::Button,    1, 525, 15,  80,  25,  Follow::Right,   165, StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Browse..."},
    {TextVerifyResult,          WidgetKind::Label,     1, 45,  265, 605, 20,  Follow::Stretch, 85,  AlignCentre,           NO_COLOUR, 0xb7dbff,  FontText,     "", {.text = "Verdict"}},
    {TextTypeLabel,             WidgetKind::Label,     1, 45,  130, 55,  20,  Follow::None,    0,   AlignRight,            NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Type"},
    {FrameVerify,               WidgetKind::GroupBox,  1, 10,  78,  670, 235, Follow::Stretch, 20,  StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Verify"},
    {ComboAlgorithm,            WidgetKind::DropDown,  1, 105, 125, 110, 25,  Follow::None,    0,   DisabledAtStart,       NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "", {.label = TextTypeLabel}},
    // ---- Tab 2, "Strike Text" ----
    {ButtonNewText,             WidgetKind::Button,    2, 255, 165, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "New Text"},
    {CheckAutoClipboard,        WidgetKind::CheckBox,  2, 135, 165, 110, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Auto Clipboard"},
    {ButtonStrikeFromClipboard, WidgetKind::Button,    2, 365, 165, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "From Clipboard"},
    {ButtonStrikeToClipboard,   WidgetKind::Button,    2, 565, 165, 100, 25,  Follow::Right,   125, StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "To Clipboard"},
    {ButtonStrike,              WidgetKind::Button,    2, 25,  165, 100, 25,  Follow::None,    0,   DefaultButton,         NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Strike Text"},
    {EditorStrikeOutput,        WidgetKind::TextArea,  2, 25,  198, 640, 155, Follow::Stretch, 50,  ReadOnly | WordWrap,   NO_COLOUR, NO_COLOUR, FontEditor,   "", {.text = "Strike output"}},
    {EditorStrikeInput,         WidgetKind::TextArea,  2, 25,  20,  640, 138, Follow::Stretch, 50,  WordWrap | DropTarget, NO_COLOUR, 0xffffff,  FontEditor,   "", {.text = "Strike input"}},
    // ---- Tab 3, "ROT13" ----
    {ButtonRot13ToClipboard,    WidgetKind::Button,    3, 355, 175, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "To Clipboard"},
    {ButtonRot13FromClipboard,  WidgetKind::Button,    3, 250, 175, 100, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "From Clipboard"},
    {ButtonRot13Clear,          WidgetKind::Button,    3, 580, 175, 100, 25,  Follow::Right,   110, StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Clear"},
    {ButtonRot13,               WidgetKind::Button,    3, 10,  175, 140, 25,  Follow::None,    0,   StyleNone,             NO_COLOUR, NO_COLOUR, DEFAULT_FONT, "Encode / Decode"},
    {EditorRot13Output,         WidgetKind::TextArea,  3, 10,  208, 670, 160, Follow::Stretch, 20,  ReadOnly,              NO_COLOUR, NO_COLOUR, FontEditor,   "", {.text = "ROT13 output"}},
    {EditorRot13Input,          WidgetKind::TextArea,  3, 10,  8,   670, 160, Follow::Stretch, 20,  StyleNone,             NO_COLOUR, NO_COLOUR, FontEditor,   "", {.text = "ROT13 input"}},
};
// clang-format on

// The ids run from 1 without a gap, so a widget's row is found by its id.
constexpr bool WidgetsInIdOrder() {
    for (std::size_t i = 0; i < std::size(MAIN_WIDGETS); ++i) {
        if (MAIN_WIDGETS[i].id != WidgetId(i + 1))
            return false;
    }
    return true;
}
static_assert(WidgetsInIdOrder());

inline constexpr int TAB_COUNT = 4;
inline constexpr const char* TAB_LABELS[TAB_COUNT] = {"Create Checksum", "Check Checksum",
                                                      "Strike Text", "ROT13"};

// The entries of ComboAlgorithm, in order: "Auto", which tries every attempt as Check does, then
// each attempt by its list name.
inline constexpr std::size_t ALGORITHM_ENTRY_COUNT = 1 + VERIFY_ATTEMPTS.size();
constexpr std::array<const char*, ALGORITHM_ENTRY_COUNT> AlgorithmEntries() {
    std::array<const char*, ALGORITHM_ENTRY_COUNT> entries{"Auto"};
    for (std::size_t i = 0; i < VERIFY_ATTEMPTS.size(); ++i)
        entries[i + 1] = VERIFY_ATTEMPTS[i].listEntry;
    return entries;
}
inline constexpr std::array<const char*, ALGORITHM_ENTRY_COUNT> ALGORITHM_ENTRIES =
    AlgorithmEntries();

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

// clang-format off
inline constexpr ToolRow TOOLS[] = {
    // command,       image,          label,          tooltip,                               toggle, enabled, separator before
    {ToolNewChecksum, ImageNew,       "New Checksum", "New Checksum",                        false,  true,    false},
    {ToolClipboard,   ImageClipboard, "Clipboard",    "Copy selected checksum to Clipboard", false,  true,    false},
    {ToolOnTop,       ImagePin,       "On Top",       "Keep window on Top",                  true,   true,    true},
    {ToolHelp,        ImageHelp,      "Help",         "Help",                                false,  false,   true}, // disabled for the whole run
    {ToolAbout,       ImageAbout,     "About",        "About",                               false,  true,    false},
    {ToolQuit,        ImageQuit,      "Quit",         "Quit application",                    false,  true,    false},
};
// clang-format on

// The menu bar's menus, in order, and their items. An item for a toolbar button does what the
// button does and shows its pressed state, so no button is for the mouse alone; `key` is the
// item's shortcut on WindowMain, in the portable form "Ctrl+N" or "Ctrl+Shift+S". A title's "&"
// marks its mnemonic (Alt+F, Alt+V, Alt+H), and an item's "&" its access key within its menu
// (one letter per menu); an item's text is its name alone, and each front end shows the key
// beside it in its toolkit's own form (a screen reader reads the two apart).
inline constexpr const char* MENU_TITLES[] = {"&File", "&View", "&Help"};

struct MenuItemRow {
    int menu;
    CommandId item;
    const char* text;
    const char* key; // or nullptr
    bool separator_before;
};

// clang-format off
inline constexpr MenuItemRow MENU_ITEMS[] = {
    // menu, command, text,                 key,            separator before
    {0, ToolNewChecksum, "&New Checksum",        "Ctrl+N",       false},
    {0, ToolClipboard,   "&To Clipboard",        nullptr,        false},
    {0, MenuVerifySums,  "&Verify Sums File...", "Ctrl+O",       true},
    {0, MenuCreateSums,  "&Create Sums File...", "Ctrl+Shift+S", false},
    {0, MenuQuit,        "&Quit",                "Ctrl+Q",       true},
    {1, ToolOnTop,       "On &Top",              nullptr,        false},
    {2, MenuAbout,       "&About...",            nullptr,        false},
};
// clang-format on

// Keys that turn the pages of PanelMain from anywhere in WindowMain: one back, one on, round
// the ends.
struct TabKey {
    const char* key;
    int step;
};
inline constexpr TabKey TAB_KEYS[] = {
    {"Ctrl+PgUp", -1}, {"Ctrl+PgDown", +1}, {"Ctrl+Shift+Tab", -1}, {"Ctrl+Tab", +1}};

// Opens the first menu from anywhere in WindowMain; Alt alone takes the menu bar as well.
inline constexpr const char* MENU_BAR_KEY = "F10";

// What Enter in a text field stands for, by the field's tab: a press of the tab's action
// button. A main window has no default button to take the key, so the fields pass it on.
struct EnterRoute {
    int tab;
    WidgetId button;
};
inline constexpr EnterRoute ENTER_PRESSES[] = {
    {0, ButtonGenerate},
    {1, ButtonCheck},
};

inline constexpr const char* MAIN_WINDOW_TITLE = "Orvane Checksum"; // until the texts are composed
inline constexpr int INNER_WIDTH = 700;
inline constexpr int INNER_HEIGHT = 500;
inline constexpr int MIN_INNER_WIDTH = 600;
inline constexpr int PANEL_X = 5;
inline constexpr int PANEL_Y = 55;
inline constexpr int PANEL_HEIGHT = 400;
inline constexpr int PROGRESS_WIDTH = 200;
inline constexpr int TOOL_ICON_SIZE = 24;

inline std::span<const WidgetRow> MainWidgetTable() {
    return MAIN_WIDGETS;
}
