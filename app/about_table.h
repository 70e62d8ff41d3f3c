// The data WindowAbout is built from: a borderless white panel with the program's name, logo,
// version, build and maker, and one OK button. TextAboutInfo's text is ComposeAboutInfo's.
#pragma once

#include "app/main_window_table.h"
#include "ui/ids.h"

inline constexpr int ABOUT_WIDTH = 350;
inline constexpr int ABOUT_HEIGHT = 150;
// The line drawn under the title lines, from x to the width less x.
inline constexpr int ABOUT_RULE_X = 10;
inline constexpr int ABOUT_RULE_Y = 60;
inline constexpr int ABOUT_GROUND = 0xffffff;
inline constexpr int ABOUT_LABEL_TEXT = 0x808080;

struct AboutRow {
    WidgetId id;
    int x, y, w, h;
    int font; // FontId or DEFAULT_FONT
    const char* text;
};

// clang-format off
inline constexpr AboutRow ABOUT_WIDGETS[] = {
    // id,              x,   y,   w,   h,  font,         text
    {ButtonAboutOk,     135, 120, 80,  25, DEFAULT_FONT, "OK"},
    {TextAboutTitle,    50,  10,  285, 25, FontTitle,    "Orvane Checksum"},
    {TextAboutSubtitle, 50,  35,  285, 25, FontTitle,    "& Text Tool"},
    {TextAboutInfo,     10,  70,  330, 40, FontSmall,    ""},
    {ImageAboutLogo,    10,  20,  32,  32, DEFAULT_FONT, ""}, // shows ImageLogo
};
// clang-format on
