// The widget operations over Qt: widgets are found by id in the widget registry.
#include "ui/widget_ops.h"

#include <algorithm>
#include <string>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVariant>

#include "ui/qt/text.h"
#include "ui/qt/text_area.h"
#include "ui/qt/widget_registry.h"

namespace {

// A path field keeps the file system's name it stands for in two properties: the name, and the
// text it was set with. A name whose text has changed since is forgotten.
constexpr const char* kNativePathProperty = "orvaneNativePath";
constexpr const char* kNativeTextProperty = "orvaneNativePathText";
constexpr const char* kForgetsOnEditProperty = "orvaneNativePathForgetsOnEdit";

void ForgetNativePath(QObject* field) {
    field->setProperty(kNativePathProperty, QVariant());
    field->setProperty(kNativeTextProperty, QVariant());
}

QVariant NativePathValue(const std::filesystem::path& native) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(native.native());
#else
    return QByteArray(native.native().data(), qsizetype(native.native().size()));
#endif
}

std::filesystem::path NativePathOf(const QVariant& value) {
#ifdef Q_OS_WIN
    return std::filesystem::path(value.toString().toStdWString());
#else
    const QByteArray bytes = value.toByteArray();
    return std::filesystem::path(std::string(bytes.constData(), std::size_t(bytes.size())));
#endif
}

QString TextOf(QWidget* w) {
    if (auto* field = qobject_cast<QLineEdit*>(w)) {
        return field->text();
    }
    if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
        return AreaText(area);
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        return combo->currentText();
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        return group->title();
    }
    return {};
}

} // namespace

std::u16string GetWidgetText(WidgetId widget) {
    return FromQString(TextOf(WidgetById(widget)));
}

void SetWidgetText(WidgetId widget, const std::u16string& u16text) {
    const QString text = ToQString(u16text);
    QWidget* w = WidgetById(widget);
    if (auto* field = qobject_cast<QLineEdit*>(w)) {
        ForgetNativePath(field);
        field->setText(text);
        field->setCursorPosition(0); // show the start of a long text, not its end
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
        SetAreaText(area, text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    }
}

void SetWidgetPath(WidgetId widget, const std::u16string& u16text,
                   const std::filesystem::path& native) {
    auto* field = qobject_cast<QLineEdit*>(WidgetById(widget));
    if (field == nullptr) {
        return;
    }
    const QString text = ToQString(u16text);
    if (!field->property(kForgetsOnEditProperty).toBool()) {
        // Anything the user types makes the field name what it shows.
        QObject::connect(field, &QLineEdit::textEdited, field,
                         [field] { ForgetNativePath(field); });
        field->setProperty(kForgetsOnEditProperty, true);
    }
    // Kept before the text is set: whoever follows the text change reads the name with it.
    field->setProperty(kNativePathProperty, NativePathValue(native));
    field->setProperty(kNativeTextProperty, text);
    field->setText(text);
    field->setCursorPosition(0);
}

std::filesystem::path GetWidgetPath(WidgetId widget) {
    auto* field = qobject_cast<QLineEdit*>(WidgetById(widget));
    if (field == nullptr) {
        return std::filesystem::path();
    }
    const QVariant native = field->property(kNativePathProperty);
    if (native.isValid() && field->property(kNativeTextProperty).toString() == field->text()) {
        return NativePathOf(native);
    }
    return LocalFilePath(FromQString(field->text()));
}

void EnableWidget(WidgetId widget, bool enabled) {
    if (QWidget* w = WidgetById(widget)) {
        w->setEnabled(enabled);
    }
}

bool IsWidgetEnabled(WidgetId widget) {
    QWidget* w = WidgetById(widget);
    return w != nullptr && w->isEnabled();
}

bool GetCheckState(WidgetId widget) {
    auto* button = qobject_cast<QAbstractButton*>(WidgetById(widget));
    return button != nullptr && button->isChecked();
}

void SetWidgetBackground(WidgetId widget, Colour colour) {
    QWidget* w = WidgetById(widget);
    if (w == nullptr) {
        return;
    }
    QPalette palette = w->palette();
    palette.setColor(w->backgroundRole(), ToQColor(colour));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

Colour GetWidgetBackground(WidgetId widget) {
    QWidget* w = WidgetById(widget);
    return w != nullptr ? FromQColor(w->palette().color(w->backgroundRole())) : Colour{};
}

std::u16string GetStatusText() {
    auto* label = qobject_cast<QLabel*>(StatusField0());
    return label != nullptr ? FromQString(label->text()) : std::u16string();
}

void SetStatusText(const std::u16string& text) {
    if (auto* label = qobject_cast<QLabel*>(StatusField0())) {
        label->setText(ToQString(text));
    }
}

void SetProgress(int percent) {
    if (auto* bar = qobject_cast<QProgressBar*>(StatusProgressField())) {
        bar->setValue(std::clamp(percent, bar->minimum(), bar->maximum()));
    }
}
