// The data the sums results window and the Create Sums File dialog are built from, toolkit-free
// so that every front end builds the same two windows: their parts with kind, line, caption,
// screen-reader name and the name a test finds them by, one row each; the results table's
// columns; the keys each window takes; titles and sizes. A front end lays the rows of one line
// side by side, left to right, and the lines one under the other; what the parts do is the
// workflows' (workflows/results_window.h, workflows/sums_create_form.h).
#pragma once

#include <array>
#include <cstddef>

#include "app/main_window_table.h"
#include "ui/checksum_rows.h"

enum class SumsPartKind {
    Label,       // one line of text
    TextField,   // a single-line field the user types into
    Button,      // a push button
    CheckBox,    // a check box
    Radio,       // one of a group of radio buttons: the rows of a group follow each other
    Group,       // a framed box around the rows that name it as their group
    ProgressBar, // 0 to 100
    Table,       // the results' rows under RESULTS_COLUMNS, growing with the window
};

// How a part takes the width of its line.
enum SumsPartFlags : unsigned {
    PartNone = 0,
    PartStretch = 1u << 0,    // takes what its line leaves over
    PartPushRight = 1u << 1,  // this part and those after it on its line stand at the right
    PartDefault = 1u << 2,    // Enter presses it
    PartCancel = 1u << 3,     // Esc presses it
    PartSelectable = 1u << 4, // a label whose text can be selected and copied
    PartWraps = 1u << 5,      // a label whose text may take two lines
};

inline constexpr int NO_GROUP = -1;

struct SumsPartRow {
    int part; // the window's own part enum, which is also the row's index
    SumsPartKind kind;
    int line;  // lines from the top; a group's rows count inside the group
    int group; // the Group part around it, or NO_GROUP
    unsigned flags;
    const char* name;       // the handle a test or a helper of the user finds it by
    const char* caption;    // "&" before a letter marks its mnemonic
    const char* accessible; // what a screen reader calls a part without a caption, or nullptr
};

// A key a window takes, in the portable form "Ctrl+C", and the action it stands for.
template <typename Action> struct SumsKeyRow {
    const char* key;
    Action action;
};

// ---- The results window -----------------------------------------------------------------------

enum ResultsPart : int {
    ResultsSummary,
    ResultsTable,
    ResultsProgressText,
    ResultsProgress,
    ResultsFailuresOnly,
    ResultsCopy,
    ResultsStop,
    ResultsClose,
    RESULTS_PART_COUNT
};

// clang-format off
inline constexpr SumsPartRow RESULTS_PARTS[RESULTS_PART_COUNT] = {
    // part,              kind,                     line, group,    flags,                      name,                  caption,           screen-reader name
    {ResultsSummary,      SumsPartKind::Label,       0,   NO_GROUP, PartStretch | PartSelectable, "ResultsSummary",      "",                "Summary"},
    {ResultsTable,        SumsPartKind::Table,       1,   NO_GROUP, PartStretch,                "ResultsTable",        "",                "Results"},
    {ResultsProgressText, SumsPartKind::Label,       2,   NO_GROUP, PartStretch,                "ResultsProgressText", "",                "Progress"},
    {ResultsProgress,     SumsPartKind::ProgressBar, 3,   NO_GROUP, PartStretch,                "ResultsProgress",     "",                "Progress"},
    {ResultsFailuresOnly, SumsPartKind::CheckBox,    4,   NO_GROUP, PartNone,                   "ResultsFailuresOnly", "&Failures only",  nullptr},
    {ResultsCopy,         SumsPartKind::Button,      4,   NO_GROUP, PartPushRight,              "ResultsCopy",         "&Copy Results",   nullptr},
    {ResultsStop,         SumsPartKind::Button,      4,   NO_GROUP, PartNone,                   "ResultsStop",         "&Stop",           nullptr},
    {ResultsClose,        SumsPartKind::Button,      4,   NO_GROUP, PartNone,                   "ResultsClose",        "Close",           nullptr},
};
// clang-format on

// The table's columns, left to right: a row's file, its algorithm and its result. `width` is
// the column's first width at 96 DPI; the last column takes what is left.
struct ResultsColumn {
    const char* caption;
    int width;
};
inline constexpr ResultsColumn RESULTS_COLUMNS[] = {
    {"File", 320}, {"Algorithm", 100}, {"Result", 0}};
inline constexpr std::size_t RESULTS_COLUMN_COUNT = std::size(RESULTS_COLUMNS);

enum class ResultsAction {
    Escape,   // stops a run that goes on, closes the window once it has ended
    CopyRows, // the rows selected in the table, as Copy Results words them, without the summary
};
inline constexpr SumsKeyRow<ResultsAction> RESULTS_KEYS[] = {
    {"Esc", ResultsAction::Escape}, {"Ctrl+C", ResultsAction::CopyRows}, // in the table
};

// The window's title is the run's ("SHA256SUMS") and this.
inline constexpr const char* RESULTS_TITLE_SUFFIX = " - Results";
// The first inner size at 96 DPI.
inline constexpr int RESULTS_WIDTH = 640;
inline constexpr int RESULTS_HEIGHT = 420;

// ---- The Create Sums File dialog --------------------------------------------------------------

enum CreatePart : int {
    CreateIntro,
    CreateChosen,
    CreateFolder,
    CreateFiles,
    CreateCount,
    CreateDigests,
    CreateForm,
    CreateGnu,
    CreateBsd,
    CreateSaveLabel,
    CreateOutput,
    CreateSaveAs,
    CreateOk,
    CreateCancel,
    CREATE_PART_COUNT
};

// clang-format off
inline constexpr SumsPartRow CREATE_PARTS[CREATE_PART_COUNT] = {
    // part,          kind,                   line, group,      flags,                     name,                 caption,                                   screen-reader name
    {CreateIntro,     SumsPartKind::Label,     0,   NO_GROUP,   PartStretch | PartWraps,  "SumsCreateIntro",    "Files or folder (a folder is read with all its subfolders; symbolic links are not followed):", nullptr},
    {CreateChosen,    SumsPartKind::TextField, 1,   NO_GROUP,   PartStretch,              "SumsCreateChosen",   "",                                        "Files or folder"},
    {CreateFolder,    SumsPartKind::Button,    1,   NO_GROUP,   PartNone,                 "SumsCreateFolder",   "F&older...",                              nullptr},
    {CreateFiles,     SumsPartKind::Button,    1,   NO_GROUP,   PartNone,                 "SumsCreateFiles",    "F&iles...",                               nullptr},
    {CreateCount,     SumsPartKind::Label,     2,   NO_GROUP,   PartStretch,              "SumsCreateCount",    "",                                        "Count"},
    {CreateDigests,   SumsPartKind::Group,     3,   NO_GROUP,   PartStretch,              "SumsCreateDigests",  "Digests",                                 nullptr},
    {CreateForm,      SumsPartKind::Group,     4,   NO_GROUP,   PartStretch,              "SumsCreateForm",     "Form",                                    nullptr},
    {CreateGnu,       SumsPartKind::Radio,     0,   CreateForm, PartNone,                 "SumsCreateGnu",      "&GNU: checksum  name (sha256sum)",        nullptr},
    {CreateBsd,       SumsPartKind::Radio,     1,   CreateForm, PartNone,                 "SumsCreateBsd",      "&BSD: SHA256 (name) = checksum",          nullptr},
    {CreateSaveLabel, SumsPartKind::Label,     5,   NO_GROUP,   PartStretch,              "SumsCreateSaveLabel", "Save as:",                               nullptr},
    {CreateOutput,    SumsPartKind::TextField, 6,   NO_GROUP,   PartStretch,              "SumsCreateOutput",   "",                                        "Save as"},
    {CreateSaveAs,    SumsPartKind::Button,    6,   NO_GROUP,   PartNone,                 "SumsCreateSaveAs",   "&Save As...",                             nullptr},
    {CreateOk,        SumsPartKind::Button,    7,   NO_GROUP,   PartPushRight | PartDefault, "SumsCreateOk",    "&Create",                                 nullptr},
    {CreateCancel,    SumsPartKind::Button,    7,   NO_GROUP,   PartCancel,               "SumsCreateCancel",   "Cancel",                                  nullptr},
};
// clang-format on

// The digests' check boxes fill the Digests group column by column, this many to a column, in
// the order of CHECKSUM_ROWS; each is named "SumsCreateDigest" and its row's index.
inline constexpr int CREATE_DIGESTS_PER_COLUMN = 5;
inline constexpr const char* CREATE_DIGEST_NAME = "SumsCreateDigest";
// A digest's caption is its check box's on the Create Checksum tab.
constexpr const char* CreateDigestCaption(std::size_t row) {
    return MAIN_WIDGETS[std::size_t(CHECKSUM_ROWS[row].check) - 1].text;
}

inline constexpr const char* CREATE_TITLE = "Create Sums File";

// Every table's rows stand in the order of their parts, so a part's row is found by its value.
template <std::size_t N> constexpr bool PartsInOrder(const SumsPartRow (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].part != int(i))
            return false;
    }
    return true;
}
static_assert(PartsInOrder(RESULTS_PARTS));
static_assert(PartsInOrder(CREATE_PARTS));
