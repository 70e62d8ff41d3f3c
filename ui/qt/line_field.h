// The single-line text field. QLineEdit takes a text of any length, with one undo step per
// character and a layout of the whole line at each change and caret blink: a paste of millions of
// characters holds the window up for many seconds and gigabytes, and the caret's blinking then
// keeps a core busy. So every way text comes in from the user (typing, the paste key, the context
// menu's Paste, the middle button's selection paste, an input method) is weighed before QLineEdit
// sees it, and text that would make the field longer than FIELD_TEXT_LIMIT is refused whole: the
// field keeps its text and the refusal is reported. (Drops go to the main window, whose handler
// weighs dropped text the same way.)
#pragma once

#include <functional>

#include <QLineEdit>

class LineField : public QLineEdit {
  public:
    explicit LineField(QWidget* parent) : QLineEdit(parent) {}
    // Runs, on the window's thread, each time text was refused.
    void setRefusedHandler(std::function<void()> refused) { refused_ = std::move(refused); }
    // The program's own write of the text. Every other change of the text is the user's,
    // whatever its route: typing and pasting, but also a screen reader, dictation or an
    // automation tool setting it through the accessibility interface, which Qt does with
    // setText and so without textEdited.
    void setTextByProgram(const QString& text) {
        byProgram_ = true;
        setText(text);
        byProgram_ = false;
    }
    bool settingByProgram() const { return byProgram_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    // Whether putting `added` characters in place of the selection keeps the field within the
    // limit; reports the refusal when it does not.
    bool takes(qsizetype added);
    std::function<void()> refused_;
    bool byProgram_ = false;
};
