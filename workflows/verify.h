// The "Check Checksum" tab's handlers: which of the eleven digests of the file, if any, equals the
// text the user gave.
#pragma once

// Checks the file shown in StringCheckFile against StringExpected; "No file" when it is empty.
// A checksum line is reduced to its checksum first. Only the attempts whose digests have the
// checksum's length are made, in one pass off the window's thread, and the first of them in
// order that matches wins; a text no digest can equal gets the no-match verdict at once. Status
// field 0 adds the notes of verify_notes.h after the verdict.
void OnCheck();
// The user edited StringExpected: a verdict about the previous text no longer holds.
void OnExpectedChanged();
// Lets the user pick the file to check; it becomes the file of both tabs, the previous verdict
// is cleared and the file is generated.
void OnBrowseCheckFile();
