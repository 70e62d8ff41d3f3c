// Start-up, the application texts, the fonts, and the program's one way out.
#pragma once

#include <QDateTime>
#include <QFont>
#include <QString>

#include "ui/ids.h"

// The program entry: takes the first command-line argument as the file to checksum before Qt
// sees the command line, starts up, and runs the event loop. Ends through ExitProgram.
int RunApplication(int argc, char** argv);

// Start-up after the toolkit exists and before the main window: fonts, the two early images,
// the digest algorithms and the application texts, in that order.
void PrepareResources();

// ---- Application texts, composed once at start-up ------------------------------------------
void ComposeAppTexts();
const QString& AppTitle();
const QString& AppVersion();
const QString& BuildLine();
const QString& MakerLine();
// Writes `time` with a mask of %yyyy (four-digit year) and %mm, %dd, %hh, %ii, %ss (two digits,
// leading zero); everything else is copied as it stands.
QString FormatDateMask(const QString& mask, const QDateTime& time);

// ---- Fonts ------------------------------------------------------------------------------------
// The faces are asked for by name; where they are not installed a sans-serif stands in.
const QFont& DefaultFont();
const QFont& GetFont(FontId font);

// ---- Exit -------------------------------------------------------------------------------------
// Closes every window, releases fonts and images and ends the process with status 0.
void ExitProgram();
// Tests replace the final process exit to observe it; nullptr restores the real exit.
using ExitFunction = void (*)(int status);
void SetExitFunction(ExitFunction function);
