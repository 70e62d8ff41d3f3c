// The test harness of the workflow tests: one QApplication on the offscreen platform, a fresh
// main window per test, and helpers that act as a user would.
#include "tests/workflows/ui_support.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include "app/startup.h"
#include "app/texts.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "qt/startup.h"
#include "workflows/checksum_job.h"

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\') {
            *os << char(u);
        } else {
            *os << QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')).toStdString();
        }
    }
    *os << '"';
}

// The check is non-fatal, so the test goes on and the caller gets nullptr and must test for it;
// the failure message names the id as its integer value.
QWidget* WidgetOf(WidgetId id) {
    QWidget* widget = WidgetById(id);
    EXPECT_NE(widget, nullptr) << "widget " << int(id);
    return widget;
}

QWidget* MainWindow() {
    return MainWindowWidget();
}

// Selects the page of the main tab widget that contains `id`, so that a click reaches a visible
// widget. Does nothing when the panel or the widget is missing, and leaves the current tab alone
// when it already holds the widget.
void ShowTabOf(WidgetId id) {
    auto* tabs = qobject_cast<QTabWidget*>(WidgetOf(PanelMain));
    QWidget* widget = WidgetOf(id);
    if (tabs == nullptr || widget == nullptr)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(widget) && tabs->currentIndex() != i) {
            tabs->setCurrentIndex(i);
        }
    }
}

void Click(WidgetId id) {
    ShowTabOf(id);
    QWidget* widget = WidgetOf(id);
    if (widget == nullptr)
        return;
    // A check box is clicked at the centre of the indicator rectangle its style reports, which is
    // where a user aims, not at the middle of the whole widget with its label. Every other widget
    // gets QTest's default position, its centre.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
        return;
    }
    QTest::mouseClick(widget, Qt::LeftButton);
}

// WaitForMoreEvents blocks until an event arrives, so the loop sleeps instead of spinning. This
// relies on the end of the job reaching this thread as an event; if none came, the wait would not
// return.
void FinishChecksums() {
    while (ChecksumJobRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TriggerCommand(CommandId item) {
    QAction* action = CommandAction(item);
    // ASSERT_* in a void function only returns from this helper on failure; the test itself keeps
    // running.
    ASSERT_NE(action, nullptr);
    // Clicks the toolbar button rather than triggering the QAction, so the command goes through
    // the same widget a user presses.
    QWidget* button = MainToolbar()->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// ---- Modal windows ---------------------------------------------------------------------------

namespace {

// Calls `handle` with the active modal window while `action` runs, until `action` returns.
void WhileModal(const std::function<void()>& action, const std::function<void(QWidget*)>& handle) {
    // The timer fires only while `action` runs an event loop, such as a dialog's exec or
    // processEvents. Every 20 ms it passes the active modal widget to `handle`, so `handle` may
    // see the same window more than once until it closes.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            handle(modal);
    });
    timer.start();
    action();
    timer.stop();
}

} // namespace

std::vector<SeenMessageBox> CloseMessageBoxesDuring(const std::function<void()>& action,
                                                    const std::function<void()>& whileOpen) {
    std::vector<SeenMessageBox> seen;
    WhileModal(action, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Any other modal window is skipped and stays open; so is a box already hidden on an
        // earlier tick.
        if (box == nullptr || !box->isVisible())
            return;
        SeenMessageBox record;
        record.title = box->windowTitle();
        record.text = box->text();
        record.buttonCount = int(box->buttons().size());
        record.okButton = box->button(QMessageBox::Ok) != nullptr;
        // Either the modal flag or an explicit window modality counts as modal.
        record.modal = box->isModal() || box->windowModality() != Qt::NonModal;
        record.onMainWindow =
            box->parentWidget() != nullptr && box->parentWidget()->window() == MainWindowWidget();
        // The box is recorded before `whileOpen` runs and before the box closes, so callers see
        // each box even if closing it fails.
        seen.push_back(record);
        if (whileOpen)
            whileOpen();
        // Closes with OK when there is one, else with the first button. With no buttons at all,
        // done(0) ends the box.
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (ok == nullptr && !box->buttons().isEmpty())
            ok = box->buttons().first();
        if (ok != nullptr) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            box->done(0);
        }
    });
    return seen;
}

void AnswerFileDialogDuring(const QString& path, const std::function<void()>& action) {
    bool opened = false;
    WhileModal(action, [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Set before the path is checked, so a dialog cancelled by Escape still counts as opened.
        opened = true;
        // The child named fileNameEdit exists in Qt's widget-based file dialog; when it is
        // missing, Escape cancels the dialog.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (path.isEmpty() || name == nullptr) {
            if (!path.isEmpty())
                ADD_FAILURE() << "no file name field in the dialog";
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        name->setFocus();
        name->clear();
        // Characters without a key of their own arrive as text, as an input method sends them.
        for (const QChar c : path) {
            // ASCII goes through keyClick as a key press. Anything else is sent as text with
            // Key_unknown; a character above U+FFFF arrives as two such events, one per surrogate.
            if (c.unicode() < 0x80) {
                QTest::keyClick(name, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_TRUE(opened) << "no open-file dialog appeared";
}

// ---- Drag and drop ---------------------------------------------------------------------------

void DropOnMainWindow(const QPoint& position, QMimeData* data) {
    // The events go to the QWindow, not to a widget, so Qt picks the widget under `position` as it
    // would for a platform drop. `data` is deleted at the end.
    QWindow* window = MainWindowWidget()->windowHandle();
    ASSERT_NE(window, nullptr);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(position, offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(position, offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    if (move.isAccepted()) {
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        // The drop carries no button, since a user releases it to drop.
        QDropEvent drop(QPointF(position), offered, data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
    } else {
        ADD_FAILURE() << "the window refused the drag at " << position.x() << "," << position.y();
        // A refused drag is closed with a leave event so the window does not keep a drag in
        // progress.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
    }
    delete data;
}

CapturedDrag DragFrom(WidgetId image) {
    CapturedDrag captured;
    ShowTabOf(image);
    QWidget* widget = WidgetOf(image);
    if (widget == nullptr)
        return captured;
    // The drags already under the widget are remembered, so that only one started by this press
    // and move is captured.
    const QList<QDrag*> before = widget->findChildren<QDrag*>();
    const QPoint start = widget->rect().center();
    // Two pixels beyond the start distance: with a distance of 10, the mouse moves 12 pixels to
    // the right.
    const int distance = QApplication::startDragDistance() + 2;
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(widget, start + QPoint(distance, 0));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, start + QPoint(distance, 0));
    for (QDrag* drag : widget->findChildren<QDrag*>()) {
        if (before.contains(drag))
            continue;
        captured.started = true;
        captured.text = drag->mimeData()->text();
        captured.formats = drag->mimeData()->formats();
        captured.actions = drag->supportedActions();
    }
    return captured;
}

// ---- Oracle ----------------------------------------------------------------------------------

QString OracleDigest(const QByteArray& data, DigestAlgorithm algorithm, int bits) {
    if (algorithm == DIGEST_CRC32) {
        // crc32(0, Z_NULL, 0) yields zlib's initial value. The result is zero-padded to 8
        // lowercase digits, so 0x1a2b prints as 00001a2b.
        const uLong crc =
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()),
                  uInt(data.size()));
        return QStringLiteral("%1").arg(qulonglong(crc), 8, 16, QLatin1Char('0'));
    }
    const EVP_MD* md = nullptr;
    switch (algorithm) {
    case DIGEST_MD5:
        md = EVP_md5();
        break;
    case DIGEST_SHA1:
        md = EVP_sha1();
        break;
    case DIGEST_SHA2:
        // Any bit count other than 224, 384 or 512, 0 included, selects the 256-bit variant; the
        // same holds for SHA3 below.
        md = bits == 224   ? EVP_sha224()
             : bits == 384 ? EVP_sha384()
             : bits == 512 ? EVP_sha512()
                           : EVP_sha256();
        break;
    case DIGEST_SHA3:
        md = bits == 224   ? EVP_sha3_224()
             : bits == 384 ? EVP_sha3_384()
             : bits == 512 ? EVP_sha3_512()
                           : EVP_sha3_256();
        break;
    default:
        // An algorithm outside these cases yields an empty string.
        return QString();
    }
    // EVP_MAX_MD_SIZE holds any digest; `length` receives the real size, and toHex writes
    // lowercase.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), out, &length, md, nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(length)).toHex());
}

// ---- Fixture ---------------------------------------------------------------------------------

void WorkflowTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    SetupMainWindow();
    QWidget* window = MainWindowWidget();
    ASSERT_NE(window, nullptr);
    window->show();
    // Waits until the window is exposed, so clicks, grabs and drops reach a window that is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    OnResize();
}

void WorkflowTest::TearDown() {
    // No pass outlives its test: what a stale one hands back is dropped with the window's events.
    SetChecksumJobProgressHook({});
    CancelChecksumJob();
    WaitForChecksumWorkers();
    QCoreApplication::processEvents();
    // Runs the drags' and boxes' deferred deletions before the window goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window is destroyed last, after everything that could still post to it.
    DestroyMainWindow();
}

QString WorkflowTest::MakeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    // A failed open is reported but not fatal. `file` closes when it goes out of scope, so the
    // bytes are written before the caller uses the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

int main(int argc, char** argv) {
    // Listing the tests needs no window, and stays clear of Qt's exit-time allocations.
    for (int i = 1; i < argc; ++i) {
        // Listing returns before the QApplication exists.
        if (QByteArray(argv[i]) == "--gtest_list_tests") {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    // An already set platform wins, so a run with another platform can show the windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Each test destroys its main window; without this, the application would quit when that last
    // window closed.
    application.setQuitOnLastWindowClosed(false);
    PrepareResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
