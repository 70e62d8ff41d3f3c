// The Qt front end's start-up: QApplication, the resources, the front end's actions for the
// program layer, WindowMain, and the event loop.
#pragma once

// The program entry: takes the first command-line argument as the file to checksum before Qt
// sees the command line, starts up, and runs the event loop. Ends through ExitProgram.
int RunApplication(int argc, char** argv);

// Start-up after the toolkit exists and before the main window: the program style, fonts, the
// two early images, the front end's actions, the digest algorithms and the application texts.
void PrepareResources();
