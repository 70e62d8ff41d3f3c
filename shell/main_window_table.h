// The data WindowMain is built from: its widgets with place, text, look and how they follow the
// width, the algorithm list, the toolbar, the tab labels and the window's sizes.
#pragma once

#include <iterator>
#include <span>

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

// One row of the window's widget table: creation order, page, place, text and look.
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
inline constexpr int kTabCount = 4;
inline constexpr const char* kTabLabels[kTabCount] = {"Create Checksum", "Check Checksum",
                                                      "Strike Text", "ROT13"};

// Every widget of WindowMain's four pages, in creation order.
inline constexpr WidgetRow kWidgets[] = {
    // id, kind, tab, x, y, w, h, text, style, text colour, background, font
    // ---- Tab 0, "Create Checksum" ----
    {TextDragHint, WidgetKind::Label, 0, 300, 340, 365, 25,
     "Drag red arrow in you application to copy selected string", AlignRight, 0x0080ff, kNoColour,
     kDefaultFont},
    {ImageDragMd5, WidgetKind::Image, 0, 645, 90, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {StringCreateFile, WidgetKind::TextField, 0, 125, 15, 395, 25, "", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {TextCreateFileLabel, WidgetKind::Label, 0, 55, 20, 65, 20, "File", AlignRight, kNoColour,
     kNoColour, kDefaultFont},
    {ButtonCreateBrowse, WidgetKind::Button, 0, 525, 15, 80, 25, "Browse...", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {ButtonGenerate, WidgetKind::Button, 0, 125, 55, 100, 25, "Generate", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultMd5, WidgetKind::TextField, 0, 125, 90, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultSha1, WidgetKind::TextField, 0, 125, 115, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultSha2_224, WidgetKind::TextField, 0, 125, 140, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {ButtonCopySelected, WidgetKind::Button, 0, 20, 345, 100, 25, "To Clipboard", DisabledAtStart,
     kNoColour, kNoColour, kDefaultFont},
    {CheckMd5, WidgetKind::CheckBox, 0, 20, 90, 100, 20, "MD5", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {CheckSha1, WidgetKind::CheckBox, 0, 20, 110, 100, 25, "SHA-1", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {CheckSha2_224, WidgetKind::CheckBox, 0, 20, 135, 100, 25, "SHA-2 224 bits", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {CheckSha2_256, WidgetKind::CheckBox, 0, 20, 160, 100, 25, "SHA-2 256 bits", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {CheckSha2_384, WidgetKind::CheckBox, 0, 20, 185, 100, 25, "SHA-2 384 bits", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {CheckSha2_512, WidgetKind::CheckBox, 0, 20, 210, 100, 25, "SHA-2 512 bits", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {CheckSha3_224, WidgetKind::CheckBox, 0, 20, 235, 100, 25, "SHA-3 224 bits", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {CheckSha3_256, WidgetKind::CheckBox, 0, 20, 260, 100, 25, "SHA-3 256 bits", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {CheckSha3_384, WidgetKind::CheckBox, 0, 20, 285, 100, 25, "SHA-3 384 bits", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {CheckSha3_512, WidgetKind::CheckBox, 0, 20, 310, 100, 25, "SHA-3 512 bits", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {StringResultSha2_256, WidgetKind::TextField, 0, 125, 165, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultSha2_384, WidgetKind::TextField, 0, 125, 190, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultSha2_512, WidgetKind::TextField, 0, 125, 215, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultSha3_224, WidgetKind::TextField, 0, 125, 240, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultSha3_256, WidgetKind::TextField, 0, 125, 265, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultSha3_384, WidgetKind::TextField, 0, 125, 290, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultSha3_512, WidgetKind::TextField, 0, 125, 315, 520, 20, "", ReadOnly, kNoColour,
     kNoColour, kDefaultFont},
    {ImageDragSha1, WidgetKind::Image, 0, 645, 115, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha2_224, WidgetKind::Image, 0, 645, 140, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha2_256, WidgetKind::Image, 0, 645, 165, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha2_384, WidgetKind::Image, 0, 645, 190, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha2_512, WidgetKind::Image, 0, 645, 215, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha3_224, WidgetKind::Image, 0, 645, 240, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha3_256, WidgetKind::Image, 0, 645, 265, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha3_384, WidgetKind::Image, 0, 645, 290, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha3_512, WidgetKind::Image, 0, 645, 315, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    // ---- Tab 1, "Check Checksum" ----
    {TextVerifyWarning, WidgetKind::Label, 1, 10, 330, 670, 25,
     "Warning: Be sure when verify checksum that the source is the original one. Beware of "
     "Proxies",
     AlignCentre, 0xff0000, kNoColour, kDefaultFont},
    {ButtonCheck, WidgetKind::Button, 1, 45, 230, 100, 25, "Check", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {StringExpected, WidgetKind::TextField, 1, 45, 195, 605, 25, "", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {TextExpectedLabel, WidgetKind::Label, 1, 45, 165, 70, 20, "Checksum", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {TextCheckFileLabel, WidgetKind::Label, 1, 55, 20, 65, 20, "File", AlignRight, kNoColour,
     kNoColour, kDefaultFont},
    {StringCheckFile, WidgetKind::TextField, 1, 125, 15, 395, 25, "", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {ButtonCheckBrowse, WidgetKind::Button, 1, 525, 15, 80, 25, "Browse...", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {TextVerifyResult, WidgetKind::Label, 1, 45, 265, 605, 20, "", AlignCentre, kNoColour, 0xb7dbff,
     FontText},
    {TextTypeLabel, WidgetKind::Label, 1, 45, 130, 55, 20, "Type", AlignRight, kNoColour, kNoColour,
     kDefaultFont},
    {FrameVerify, WidgetKind::GroupBox, 1, 10, 78, 670, 235, "Verify", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {ComboAlgorithm, WidgetKind::DropDown, 1, 105, 125, 110, 25, "", DisabledAtStart, kNoColour,
     kNoColour, kDefaultFont},
    // ---- Tab 2, "Strike Text" ----
    {ButtonNewText, WidgetKind::Button, 2, 255, 165, 100, 25, "New Text", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {CheckAutoClipboard, WidgetKind::CheckBox, 2, 135, 165, 110, 25, "Auto Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {ButtonStrikeFromClipboard, WidgetKind::Button, 2, 365, 165, 100, 25, "From Clipboard",
     StyleNone, kNoColour, kNoColour, kDefaultFont},
    {ButtonStrikeToClipboard, WidgetKind::Button, 2, 565, 165, 100, 25, "To Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {ButtonStrike, WidgetKind::Button, 2, 25, 165, 100, 25, "Strike Text", DefaultButton, kNoColour,
     kNoColour, kDefaultFont},
    {EditorStrikeOutput, WidgetKind::TextArea, 2, 25, 198, 640, 155, "", ReadOnly | WordWrap,
     kNoColour, kNoColour, FontEditor},
    {EditorStrikeInput, WidgetKind::TextArea, 2, 25, 20, 640, 138, "", WordWrap | DropTarget,
     kNoColour, 0xffffff, FontEditor},
    // ---- Tab 3, "ROT13" ----
    {ButtonRot13ToClipboard, WidgetKind::Button, 3, 355, 175, 100, 25, "To Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {ButtonRot13FromClipboard, WidgetKind::Button, 3, 250, 175, 100, 25, "From Clipboard",
     StyleNone, kNoColour, kNoColour, kDefaultFont},
    {ButtonRot13Clear, WidgetKind::Button, 3, 580, 175, 100, 25, "Clear", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {ButtonRot13, WidgetKind::Button, 3, 10, 175, 140, 25, "Encode / Decode", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {EditorRot13Output, WidgetKind::TextArea, 3, 10, 208, 670, 160, "", ReadOnly, kNoColour,
     kNoColour, FontEditor},
    {EditorRot13Input, WidgetKind::TextArea, 3, 10, 8, 670, 160, "", StyleNone, kNoColour,
     kNoColour, FontEditor},
};
static_assert(std::size(kWidgets) == 60);

// The widgets that follow the page width; every other widget keeps its place and size.
inline constexpr ResizeRule kResizeRules[] = {
    // id, x from right, x, stretched, w
    {TextDragHint, true, 390, false, 365},
    {ImageDragMd5, true, 45, false, 20},
    {StringCreateFile, false, 125, true, 295},
    {ButtonCreateBrowse, true, 165, false, 80},
    {StringResultMd5, false, 125, true, 170},
    {StringResultSha1, false, 125, true, 170},
    {StringResultSha2_224, false, 125, true, 170},
    {StringResultSha2_256, false, 125, true, 170},
    {StringResultSha2_384, false, 125, true, 170},
    {StringResultSha2_512, false, 125, true, 170},
    {StringResultSha3_224, false, 125, true, 170},
    {StringResultSha3_256, false, 125, true, 170},
    {StringResultSha3_384, false, 125, true, 170},
    {StringResultSha3_512, false, 125, true, 170},
    {ImageDragSha1, true, 45, false, 20},
    {ImageDragSha2_224, true, 45, false, 20},
    {ImageDragSha2_256, true, 45, false, 20},
    {ImageDragSha2_384, true, 45, false, 20},
    {ImageDragSha2_512, true, 45, false, 20},
    {ImageDragSha3_224, true, 45, false, 20},
    {ImageDragSha3_256, true, 45, false, 20},
    {ImageDragSha3_384, true, 45, false, 20},
    {ImageDragSha3_512, true, 45, false, 20},
    {TextVerifyWarning, false, 10, true, 20},
    {StringExpected, false, 45, true, 85},
    {StringCheckFile, false, 125, true, 295},
    {ButtonCheckBrowse, true, 165, false, 80},
    {TextVerifyResult, false, 45, true, 85},
    {FrameVerify, false, 10, true, 20},
    {ButtonStrikeToClipboard, true, 125, false, 100},
    {EditorStrikeOutput, false, 25, true, 50},
    {EditorStrikeInput, false, 25, true, 50},
    {ButtonRot13Clear, true, 110, false, 100},
    {EditorRot13Output, false, 10, true, 20},
    {EditorRot13Input, false, 10, true, 20},
};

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

inline constexpr ToolRow kTools[] = {
    {false, ToolNewChecksum, ImageNew, "New Checksum", "New Checksum", false, true},
    {false, ToolClipboard, ImageClipboard, "Clipboard", "Copy selected checksum to Clipboard",
     false, true},
    {true, ToolNewChecksum, ImageNew, "", "", false, true},
    {false, ToolOnTop, ImagePin, "On Top", "Keep window on Top", true, true},
    {true, ToolNewChecksum, ImageNew, "", "", false, true},
    {false, ToolHelp, ImageHelp, "Help", "Help", false, false},
    {false, ToolAbout, ImageAbout, "About", "About", false, true},
    {false, ToolQuit, ImageQuit, "Quit", "Quit application", false, true},
};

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
