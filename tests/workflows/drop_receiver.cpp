// A second program for the drag-out end to end test: a window titled "Drop Receiver" that takes
// text dropped on it as a copy and prints each dropped text on a line of its own, as soon as it
// has it. Only a drop from another process shows whether the dragged text outlives the drag.
// Usage: workflows_drop_receiver   (ends when it is closed or killed)
#include <cstdio>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace {

class DropReceiver : public QWidget {
  public:
    DropReceiver() { setAcceptDrops(true); }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override { TakeCopy(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { TakeCopy(event); }
    void dropEvent(QDropEvent* event) override {
        TakeCopy(event);
        // Asking for the text is what fetches it from the dragging program.
        const QByteArray text = event->mimeData()->text().toUtf8();
        std::printf("drop:%s\n", text.constData());
        std::fflush(stdout);
    }

  private:
    static void TakeCopy(QDropEvent* event) {
        if (event->possibleActions() & Qt::CopyAction) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    DropReceiver window;
    window.setWindowTitle(QStringLiteral("Drop Receiver"));
    window.resize(240, 240);
    window.show();
    return application.exec();
}
