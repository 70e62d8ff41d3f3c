// The program's event record and its dispatch. A front end only translates its toolkit's signals
// and events into these records; the route tables in dispatch.cpp decide what runs.
#pragma once

#include "ui/drop_data.h"
#include "ui/ids.h"

enum class EventKind {
    WidgetEvent,     // id: the widget; type says what happened
    CommandEvent,    // id: the menu item, toolbar button or shortcut
    WindowDropEvent, // drop: files or text dropped on the main window
    WidgetDropEvent, // id: the widget; drop: the text dropped on it
    CloseEvent,      // id: the window whose close command came
    SizeEvent,       // id: the window whose inner size changed
    CancelEvent,     // Esc in the main window: stop what runs in the background
};

enum class WidgetEventType {
    Activated,  // a button press, a check box toggle, a list choice, any other notification
    TabChanged, // PanelMain shows another tab
    DragStart,  // an image widget was pressed and dragged beyond the drag distance
    TextEdited, // the user changed a text field's text (typed, pasted, cut, undone); the
                // program's own writes raise none
};

struct UiEvent {
    EventKind kind;
    int id = 0;
    WidgetEventType type = WidgetEventType::Activated;
    DropData drop;
};

// Runs the action the tables give for the event; an event without an entry is ignored.
void DispatchEvent(const UiEvent& event);

void DispatchWidgetEvent(WidgetId widget, WidgetEventType type = WidgetEventType::Activated);
void DispatchCommand(CommandId item);
void DispatchWindowDrop(const DropData& drop);
void DispatchWidgetDrop(WidgetId widget, const DropData& drop);
void DispatchClose(WindowId window);
void DispatchSize(WindowId window);
void DispatchCancel();
// Queues one SizeEvent for WindowMain unless one is already waiting; it is handled from the
// window's event loop (RunOnUiThread), after whatever runs now.
void PostSizeEvent();
