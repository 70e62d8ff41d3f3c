// The widget kinds of WindowMain with behaviour of their own, and the making of one widget from
// its table row.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPoint>

#include "app/main_window_table.h"
#include "ui/ids.h"

class QDropEvent;
class QStatusBar;
class QToolBar;

// Shows one image and reports DragStart once the left button, pressed on it, has moved beyond
// the drag distance; a press without such a move starts nothing.
class ImageWidget : public QLabel {
  public:
    ImageWidget(WidgetId id, QWidget* parent) : QLabel(parent), id_(id) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    WidgetId id_;
    QPoint press_;
    bool pressed_ = false;
};

// A label whose text changes, named for screen readers by what it is and what it says now
// ("Verdict: OK - MD5 Match"); each new text is announced as a change of that name.
class NamedLabel : public QLabel {
  public:
    NamedLabel(const QString& name, QWidget* parent) : QLabel(parent), name_(name) {}
    const QString& name() const { return name_; }

  private:
    QString name_;
};

// A plain-text area. In an editable one Tab is typed into the text and Shift+Tab moves the focus
// on; a read-only one passes both on. The drop target keeps dropped text, as a copy.
class TextArea : public QPlainTextEdit {
  public:
    TextArea(WidgetId id, QWidget* parent) : QPlainTextEdit(parent), id_(id) {}

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    WidgetId id_;
};

// The main window: closing it is a command for the program, drops anywhere over it go to the
// window's drop handler, and its size changes are reported.
class MainWindow : public QMainWindow {
  public:
    MainWindow() : QMainWindow(nullptr) {}

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The client area under the menu bar: the toolbar along its top and the status bar along its
// bottom follow its width; PanelMain is placed by OnResize.
class ClientArea : public QWidget {
  public:
    explicit ClientArea(QWidget* parent) : QWidget(parent) {}
    QToolBar* toolbar = nullptr;
    QStatusBar* status = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Makes the widget of one table row on `page`, with its place, text, look and the events it
// reports; nullptr for a kind that is not made from the table.
QWidget* CreateWidget(const WidgetRow& row, QWidget* page);
// Gives a widget without a caption of its own the name its row tells (app/main_window_table.h);
// runs once every widget exists, since the caption may be a later widget's.
void NameWidget(const WidgetRow& row);
