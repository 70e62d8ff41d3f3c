// The label of status field 0. It keeps the whole status text the workflows wrote and shows what
// fits its width: the front end gives it the rule for that (`shorten`), since the rule is the
// program's, not the toolkit's. The whole text, line breaks shown as the rule shows them, is the
// field's tooltip and its description for screen readers; `changed` runs after every new text.
#pragma once

#include <functional>

#include <QLabel>
#include <QString>

class StatusLabel : public QLabel {
  public:
    explicit StatusLabel(QWidget* parent) : QLabel(parent) {}

    // Shortens `full` to `width` pixels in `font`'s metrics; without one, the text shows whole.
    using Shorten = std::function<QString(const QString& full, int width, const QFontMetrics&)>;
    void setShorten(Shorten shorten);
    void setChanged(std::function<void()> changed);

    void setStatus(const QString& full);
    const QString& status() const { return full_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void showFitting();

    QString full_;
    Shorten shorten_;
    std::function<void()> changed_;
};
