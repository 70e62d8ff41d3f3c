// The platform services of the widget operations over Qt: message box, clipboard, open-file
// dialog, text drag, file names and the event loop.
#include "ui/widget_ops.h"

#include <deque>
#include <mutex>

#include <QClipboard>
#include <QCoreApplication>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include "ui/qt/file_names.h"
#include "ui/qt/text.h"
#include "ui/qt/widget_registry.h"

void ShowMessageBox(const std::u16string& title, const std::u16string& text) {
    QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), QMessageBox::Ok,
                    MainWindowWidget());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

bool AskYesNo(const std::u16string& title, const std::u16string& text) {
    QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text),
                    QMessageBox::Yes | QMessageBox::No, MainWindowWidget());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::WindowModal);
    return box.exec() == QMessageBox::Yes;
}

std::u16string GetClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return {};
    }
    const QMimeData* mime = clipboard->mimeData(QClipboard::Clipboard);
    return mime != nullptr && mime->hasText() ? FromQString(mime->text()) : std::u16string();
}

void SetClipboardText(const std::u16string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(ToQString(text), QClipboard::Clipboard);
    }
}

namespace {

// Qt's file dialog stores its history, last folder and view in the user's "QtProject" settings
// when it is destroyed, whatever the program asks; the program stores nothing. The user-wide
// settings of the native format are therefore pointed below a file, where no folder can be
// made: the dialog finds nothing to restore, and its save fails without a word, as root too.
void KeepToolkitSettingsOffDisk() {
    static const bool done = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("/dev/null/no-settings"));
        return true;
    }();
    (void)done;
}

} // namespace

std::u16string AskOpenFileName(std::filesystem::path* native) {
    KeepToolkitSettingsOffDisk();
    // The dialog does not change the process's current directory; the path has no length limit.
    // A URL carries the name as bytes where the dialog knows them; Qt's own dialog knows only its
    // text, which ResolveShownPath maps back to the one name it can stand for.
    const QUrl url = QFileDialog::getOpenFileUrl(MainWindowWidget(), QString(), QUrl(),
                                                 QStringLiteral("All files (*)"));
    const std::optional<LocalFile> file = LocalFileOfUrl(url);
    if (!file) {
        if (native != nullptr)
            *native = std::filesystem::path();
        return std::u16string();
    }
    if (native != nullptr)
        *native = ResolveShownPath(file->native);
    return FromQString(file->text);
}

void StartTextDrag(WidgetId source, const std::u16string& text) {
    QWidget* widget = WidgetById(source);
    if (text.empty() || widget == nullptr) {
        return;
    }
    // The toolkit owns the drag once it runs. A receiver in another process asks for the text
    // only after the drop, when exec has already returned; the drag with its data must live on
    // until the toolkit has answered that request, so it is the toolkit that deletes it.
    auto* drag = new QDrag(widget);
    auto* mime = new QMimeData();
    mime->setText(ToQString(text));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

std::filesystem::path LocalFilePath(const std::u16string& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(ToQString(path).toStdWString());
#else
    // File names are bytes here; encodeName gives the bytes Qt's own file classes would use.
    return std::filesystem::path(QFile::encodeName(ToQString(path)).toStdString());
#endif
}

std::u16string FilePathText(const std::filesystem::path& native) {
#ifdef Q_OS_WIN
    return FromQString(QString::fromStdWString(native.native()));
#else
    return FromQString(QFile::decodeName(QByteArray(native.c_str())));
#endif
}

namespace {

// Jobs for the window's thread wait here, in the order they came, and one queued call on the
// application object drains them. The queue has a lock of its own, so the handing over is visible
// to thread checkers that cannot see inside the toolkit, and a burst of jobs costs one event.
std::mutex g_jobs_lock;
std::deque<std::function<void()>> g_jobs;

void RunWaitingJobs() {
    std::deque<std::function<void()>> jobs;
    {
        const std::lock_guard<std::mutex> lock(g_jobs_lock);
        jobs.swap(g_jobs);
    }
    for (std::function<void()>& job : jobs) {
        job();
    }
}

} // namespace

void RunOnUiThread(std::function<void()> job) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !job) {
        return;
    }
    const std::lock_guard<std::mutex> lock(g_jobs_lock);
    g_jobs.push_back(std::move(job));
    if (g_jobs.size() == 1) {
        // A queued call on the application object runs on the thread that owns it, the window's.
        QMetaObject::invokeMethod(application, RunWaitingJobs, Qt::QueuedConnection);
    }
}
