// What a front end hands the program layer: the few actions the event routes and the program's
// end need that only the toolkit can do. A front end installs them once at start-up, before the
// first event; an action it leaves empty does nothing.
#pragma once

struct FrontEnd {
    void (*toggle_about)() = nullptr;  // opens WindowAbout when closed, closes it when open
    void (*close_about)() = nullptr;   // closes WindowAbout if it is open
    void (*lay_out_main)() = nullptr;  // re-lays WindowMain's widgets for its inner width
    void (*apply_on_top)() = nullptr;  // keeps WindowMain above others while ToolOnTop is pressed
    void (*close_windows)() = nullptr; // at the end: closes every window, releases fonts, images
};

void InstallFrontEnd(const FrontEnd& front_end);
const FrontEnd& InstalledFrontEnd();
