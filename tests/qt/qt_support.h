// What the Qt front end tests share: one QApplication on the offscreen platform with the program's
// resources prepared, a fresh main window per test, and the program's exit observed.
#pragma once

#include <gtest/gtest.h>

#include "ui/ids.h"

class QWidget;

// Runs every queued event, including deferred deletions.
void Settle();

// The exit status ExitProgram asked for, or -1 while it has not been called.
int ObservedExitStatus();

class FrontEndTest : public ::testing::Test {
  protected:
    void SetUp() override;    // builds WindowMain as start-up does and runs its first resize
    void TearDown() override; // closes every window
};
