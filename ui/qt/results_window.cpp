// The results window over Qt: a table view over the run's rows, the summary, the progress, a
// "Failures only" box, Copy Results, Stop and Close. Not modal; one per run. Esc stops a run
// that goes on, and closes the window once it has ended.
#include "ui/results_view.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/qt/text.h"
#include "ui/qt/widget_registry.h"

namespace {

// Table model over the run's rows; shown_ holds the indices into source_->Rows() of the rows the
// view shows.
class ResultsModel final : public QAbstractTableModel {
  public:
    // The model keeps the run alive as long as the view may ask it for rows.
    ResultsModel(std::shared_ptr<ResultsSource> source, QObject* parent)
        : QAbstractTableModel(parent), source_(std::move(source)) {}

    void Refresh(bool failuresOnly) {
        // A reset rather than row insertions: the view rereads the row count and every cell after
        // each refresh.
        beginResetModel();
        shown_ = source_->Shown(failuresOnly);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override {
        // A flat table: only the invisible root has rows, and no cell has children.
        return parent.isValid() ? 0 : int(shown_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override {
        // A row index beyond shown_ yields an empty value.
        if (!index.isValid() || std::size_t(index.row()) >= shown_.size())
            return {};
        // shown_ maps a view row to a source row; with failures only and shown_ {2, 5}, view row 1
        // reads Rows()[5].
        const ResultRow& row = source_->Rows()[shown_[std::size_t(index.row())]];
        // The tooltip repeats the cell's text, so a cut-off cell can still be read whole.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            switch (index.column()) {
            case 0:
                return ToQString(row.file);
            case 1:
                return ToQString(row.algorithm);
            // Column 2, and any other column, shows the result.
            default:
                return ToQString(row.result);
            }
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only the horizontal display headers are named; vertical headers and other roles go to
        // the base class.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (section) {
        case 0:
            return QStringLiteral("File");
        case 1:
            return QStringLiteral("Algorithm");
        default:
            return QStringLiteral("Result");
        }
    }

  private:
    // Shared with the window, so the rows stay valid as long as either object stands.
    std::shared_ptr<ResultsSource> source_;
    std::vector<std::size_t> shown_;
};

// Non-modal window of one run; it deletes itself when closed, since OpenResultsWindow keeps no
// pointer to it.
class ResultsWindow final : public QWidget {
  public:
    explicit ResultsWindow(std::shared_ptr<ResultsSource> source)
        : QWidget(MainWindowWidget(), Qt::Window), source_(std::move(source)) {
        setObjectName(QStringLiteral("ResultsWindow"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(ToQString(source_->Title()) + QStringLiteral(" - Results"));
        resize(640, 420);

        summary_ = new QLabel(this);
        summary_->setObjectName(QStringLiteral("ResultsSummary"));
        summary_->setAccessibleName(QStringLiteral("Summary"));
        summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        progressText_ = new QLabel(this);
        progressText_->setObjectName(QStringLiteral("ResultsProgressText"));
        progressText_->setAccessibleName(QStringLiteral("Progress"));
        progress_ = new QProgressBar(this);
        progress_->setObjectName(QStringLiteral("ResultsProgress"));
        progress_->setRange(0, 100);
        progress_->setAccessibleName(QStringLiteral("Progress"));

        // The model takes its own share of the source and is deleted with the window.
        model_ = new ResultsModel(source_, this);
        table_ = new QTableView(this);
        table_->setObjectName(QStringLiteral("ResultsTable"));
        table_->setAccessibleName(QStringLiteral("Results"));
        table_->setModel(model_);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setWordWrap(false);
        table_->verticalHeader()->hide();
        table_->horizontalHeader()->setStretchLastSection(true);
        // The file column starts at 320 pixels and the result column takes the remaining width.
        table_->horizontalHeader()->resizeSection(0, 320);

        failuresOnly_ = new QCheckBox(QStringLiteral("&Failures only"), this);
        failuresOnly_->setObjectName(QStringLiteral("ResultsFailuresOnly"));
        copy_ = new QPushButton(QStringLiteral("&Copy Results"), this);
        copy_->setObjectName(QStringLiteral("ResultsCopy"));
        stop_ = new QPushButton(QStringLiteral("&Stop"), this);
        stop_->setObjectName(QStringLiteral("ResultsStop"));
        auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
        closeButton->setObjectName(QStringLiteral("ResultsClose"));

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(failuresOnly_);
        buttons->addStretch(1);
        buttons->addWidget(copy_);
        buttons->addWidget(stop_);
        buttons->addWidget(closeButton);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(summary_);
        layout->addWidget(table_, 1);
        layout->addWidget(progressText_);
        layout->addWidget(progress_);
        layout->addLayout(buttons);

        // Toggling the box refilters the rows through the model.
        connect(failuresOnly_, &QCheckBox::toggled, this, [this] { Refresh(); });
        connect(copy_, &QPushButton::clicked, this,
                [this] { source_->CopyResults(failuresOnly_->isChecked()); });
        connect(stop_, &QPushButton::clicked, this, [this] { source_->Cancel(); });
        connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // Esc acts anywhere in this window, whichever child has focus.
        escape->setContext(Qt::WindowShortcut);
        connect(escape, &QShortcut::activated, this, [this] {
            if (source_->Running())
                source_->Cancel();
            else
                QWidget::close();
        });
        // Fills the window before the run starts, so it never shows without a summary.
        Refresh();
    }

    void Start() {
        // QPointer turns null once the window is deleted, so an update that comes after closing
        // does nothing.
        QPointer<ResultsWindow> self(this);
        source_->Start([self] {
            if (self)
                self->Refresh();
        });
        // Refreshes at once so the running state shows without waiting for the first update.
        Refresh();
    }

    // Progress and Stop show only while the run goes on; rows and summary are rebuilt on each
    // call.
    void Refresh() {
        model_->Refresh(failuresOnly_->isChecked());
        summary_->setText(ToQString(source_->Summary()));
        const bool running = source_->Running();
        progressText_->setText(ToQString(source_->ProgressText()));
        // Progress drops back to 0 once the run has ended, while the bar is hidden.
        progress_->setValue(running ? source_->ProgressPercent() : 0);
        progressText_->setVisible(running);
        progress_->setVisible(running);
        stop_->setEnabled(running);
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // Cancels on every close, whether the run is still going or has ended.
        source_->Cancel();
        QWidget::closeEvent(event);
    }

  private:
    std::shared_ptr<ResultsSource> source_;
    ResultsModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* progressText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QCheckBox* failuresOnly_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* stop_ = nullptr;
};

} // namespace

void OpenResultsWindow(std::shared_ptr<ResultsSource> source) {
    // A null source opens no window.
    if (!source)
        return;
    auto* window = new ResultsWindow(std::move(source));
    // Shown before Start, so the first updates go to a visible window.
    window->show();
    window->Start();
}
