// The program's five identifier spaces: windows, widgets, command items, images and fonts.
// Handlers and the dispatch tables address everything by these small integers.
#pragma once

enum WindowId : int {
    WindowMain = 0,
    WindowAbout = 1,
};

enum WidgetId : int {
    PanelMain = 0,
    // Tab 0, "Create Checksum"
    TextDragHint = 1,
    ImageDragMd5 = 2,
    StringCreateFile = 3,
    TextCreateFileLabel = 4,
    ButtonCreateBrowse = 5,
    ButtonGenerate = 6,
    StringResultMd5 = 7,
    StringResultSha1 = 8,
    StringResultSha2_224 = 9,
    ButtonCopySelected = 10,
    CheckMd5 = 11,
    CheckSha1 = 12,
    CheckSha2_224 = 13,
    CheckSha2_256 = 14,
    CheckSha2_384 = 15,
    CheckSha2_512 = 16,
    CheckSha3_224 = 17,
    CheckSha3_256 = 18,
    CheckSha3_384 = 19,
    CheckSha3_512 = 20,
    StringResultSha2_256 = 21,
    StringResultSha2_384 = 22,
    StringResultSha2_512 = 23,
    StringResultSha3_224 = 24,
    StringResultSha3_256 = 25,
    StringResultSha3_384 = 26,
    StringResultSha3_512 = 27,
    ImageDragSha1 = 28,
    ImageDragSha2_224 = 29,
    ImageDragSha2_256 = 30,
    ImageDragSha2_384 = 31,
    ImageDragSha2_512 = 32,
    ImageDragSha3_224 = 33,
    ImageDragSha3_256 = 34,
    ImageDragSha3_384 = 35,
    ImageDragSha3_512 = 36,
    // Tab 1, "Check Checksum"
    TextVerifyWarning = 37,
    ButtonCheck = 38,
    StringExpected = 39,
    TextExpectedLabel = 40,
    TextCheckFileLabel = 41,
    StringCheckFile = 42,
    ButtonCheckBrowse = 43,
    TextVerifyResult = 44,
    TextTypeLabel = 45,
    FrameVerify = 46,
    ComboAlgorithm = 47,
    // Tab 2, "Strike Text"
    ButtonNewText = 48,
    CheckAutoClipboard = 49,
    ButtonStrikeFromClipboard = 50,
    ButtonStrikeToClipboard = 51,
    ButtonStrike = 52,
    EditorStrikeOutput = 53,
    EditorStrikeInput = 54,
    // Tab 3, "ROT13"
    ButtonRot13ToClipboard = 55,
    ButtonRot13FromClipboard = 56,
    ButtonRot13Clear = 57,
    ButtonRot13 = 58,
    EditorRot13Output = 59,
    EditorRot13Input = 60,
    // WindowAbout
    ButtonAboutOk = 61,
    TextAboutTitle = 62,
    TextAboutSubtitle = 63,
    TextAboutInfo = 64,
    ImageAboutLogo = 65,
};
inline constexpr int WIDGET_COUNT = ImageAboutLogo + 1; // the last id's successor

// Menu items, toolbar buttons and the keyboard shortcut share one id space.
enum CommandId : int {
    MenuQuit = 0,
    MenuAbout = 1,
    ToolNewChecksum = 2,
    ToolClipboard = 3,
    ToolOnTop = 4,
    ToolHelp = 5,
    ToolAbout = 6,
    ToolQuit = 7,
    MenuVerifySums = 8,
    MenuCreateSums = 9,
};
inline constexpr int COMMAND_COUNT = MenuCreateSums + 1;

enum ImageId : int {
    ImageArrow = 0,
    ImageLogo = 1,
    ImageQuit = 2,
    ImageNew = 3,
    // 4 is not used
    ImageClipboard = 5,
    ImagePin = 6,
    ImageHelp = 7,
    ImageAbout = 8,
};
inline constexpr int IMAGE_COUNT = ImageAbout + 1;

enum FontId : int {
    FontText = 0,
    FontEditor = 1,
    FontTitle = 2,
    FontSmall = 3,
};
inline constexpr int FONT_COUNT = FontSmall + 1;
