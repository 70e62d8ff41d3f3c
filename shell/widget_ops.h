// The operations through which the workflows and text tools read and write the window: widgets
// by id, the status text, and the platform services they need (message box, clipboard, open-file
// dialog, text drag). Implemented over Qt by the shell.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include "shell/ids.h"

// ---- Widgets by id ------------------------------------------------------------------------
// Text of a label, text field, text area, button, check box or the combo box's current entry.
QString GetWidgetText(WidgetId widget);
void SetWidgetText(WidgetId widget, const QString& text);
void EnableWidget(WidgetId widget, bool enabled);
bool IsWidgetEnabled(WidgetId widget);
bool GetCheckState(WidgetId widget);
// Background colour of a label (used for TextVerifyResult's verdict colour).
void SetWidgetBackground(WidgetId widget, const QColor& colour);
QColor GetWidgetBackground(WidgetId widget);

// ---- Status bar field 0 -------------------------------------------------------------------
QString GetStatusText();
void SetStatusText(const QString& text);

// ---- Platform services --------------------------------------------------------------------
// A modal message box on the main window with one OK button; returns when it is closed.
void ShowMessageBox(const QString& title, const QString& text);
// Unicode text on the clipboard; an unreadable clipboard reads as empty text.
QString GetClipboardText();
void SetClipboardText(const QString& text);
// The open-file dialog for one existing file, all files shown; empty text when cancelled.
QString AskOpenFileName();
// A copy-only drag of `text` as plain text; blocks until the drag ends. Empty text starts none.
void StartTextDrag(WidgetId source, const QString& text);

// What a drop on the main window carried: the local file paths in the order offered (empty when
// none) and the plain text (empty when none). The drop handler decides which one counts.
struct DropData {
    QStringList files;
    QString text;
};
