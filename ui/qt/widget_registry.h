// The Qt side of the widget ids: which QWidget each id names, the main window that owns the
// message boxes and dialogs, and the label of status field 0. The windows register their widgets
// here as they build them; the widget operations look them up.
#pragma once

#include "ui/ids.h"

class QWidget;

QWidget* WidgetById(WidgetId id);
void RegisterWidget(WidgetId id, QWidget* widget); // nullptr forgets it
QWidget* MainWindowWidget();                       // nullptr while there is none
void RegisterMainWindow(QWidget* window);          // nullptr forgets it
QWidget* StatusField0();                           // the message label in field 0
void RegisterStatusField0(QWidget* label);         // nullptr forgets it
