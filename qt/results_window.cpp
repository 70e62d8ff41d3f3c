// The sums results window over Qt, built from its table (app/sums_windows_table.h): the
// summary, the rows in a table view (sortable by a click on a column's head, the rows selected
// copied with Ctrl+C), the progress while the run goes on, "Failures only", "Copy Results",
// "Stop" and "Close". Not modal; one per run. What it does is ResultsWindowState's; here Qt's
// signals are passed on and what that holds is shown.
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

#include "qt/sums_parts.h"
#include "ui/qt/text.h"
#include "ui/qt/widget_registry.h"
#include "ui/results_view.h"
#include "workflows/results_window.h"

namespace {

// Finds the action's row in RESULTS_KEYS and turns its key into a sequence. An action with no row
// gets an empty sequence, and a shortcut built from that never fires.
QKeySequence KeyFor(ResultsAction action) {
    for (const SumsKeyRow<ResultsAction>& row : RESULTS_KEYS) {
        if (row.action == action)
            return KeyOf(row.key);
    }
    return {};
}

// A read-only flat table over the window's ResultsWindowState, which it holds by reference. The
// state must outlive the model; here the state is a member of the window and the model is a child
// of that window.
class ResultsModel final : public QAbstractTableModel {
  public:
    ResultsModel(const ResultsWindowState& state, QObject* parent)
        : QAbstractTableModel(parent), state_(state) {}

    // The rows live in state_ and have already changed by the time this runs, so there is nothing
    // to do between the two calls. The reset makes the view drop its selection and ask again for
    // the row count and the cells.
    void Refresh() {
        beginResetModel();
        endResetModel();
    }

    // A valid parent means a row asking for children. The table is flat, so rows have none.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(state_.RowCount());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(RESULTS_COLUMN_COUNT);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // The state's rows can shrink, for example under Failures only. This guard stops the view
        // from asking past the row count and reaching past the end of the state.
        if (!index.isValid() || std::size_t(index.row()) >= state_.RowCount())
            return {};
        // The same text serves as the cell and as its tooltip, so a cell cut short by its column
        // shows whole when the pointer rests on it.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        return ToQString(ResultsWindowState::Cell(state_.RowAt(std::size_t(index.row())),
                                                  std::size_t(index.column())));
    }

    // Only the horizontal display captions come from RESULTS_COLUMNS. Every other header query
    // falls back to the base class.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            std::size_t(section) >= RESULTS_COLUMN_COUNT)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromUtf8(RESULTS_COLUMNS[section].caption);
    }

  private:
    const ResultsWindowState& state_;
};

class ResultsWindow final : public QWidget {
  public:
    // The window is top-level but a child of the main window, and it deletes itself when closed.
    // state_ is declared before model_, so it already exists when the model takes its reference.
    explicit ResultsWindow(std::shared_ptr<ResultsSource> source)
        : QWidget(MainWindowWidget(), Qt::Window), state_(std::move(source)),
          parts_(BuildParts(RESULTS_PARTS, this)) {
        setObjectName(QStringLiteral("ResultsWindow"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(ToQString(state_.Title()) + QString::fromUtf8(RESULTS_TITLE_SUFFIX));
        resize(RESULTS_WIDTH, RESULTS_HEIGHT);

        table_ = PartAs<QTableView>(parts_, ResultsTable);
        model_ = new ResultsModel(state_, this);
        table_->setModel(model_);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setWordWrap(false);
        table_->verticalHeader()->hide();
        QHeaderView* head = table_->horizontalHeader();
        head->setStretchLastSection(true);
        head->setSectionsClickable(true);
        // Every column but the last takes its width from the table; the last stretches to fill
        // what is left.
        for (std::size_t i = 0; i + 1 < RESULTS_COLUMN_COUNT; ++i)
            head->resizeSection(int(i), RESULTS_COLUMNS[i].width);
        // The state sorts its rows, and the header's indicator shows whichever direction the state
        // reports after the click.
        connect(head, &QHeaderView::sectionClicked, this, [this](int column) {
            state_.SortBy(std::size_t(column));
            table_->horizontalHeader()->setSortIndicatorShown(true);
            table_->horizontalHeader()->setSortIndicator(
                column, state_.SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
        });
        // The table's own Ctrl+C copies one cell; the window's copies the rows selected.
        auto* copyRows = new QShortcut(KeyFor(ResultsAction::CopyRows), table_);
        // The shortcut fires only while the table has focus, so it replaces the table's own Ctrl+C
        // without taking Ctrl+C from other parts.
        copyRows->setContext(Qt::WidgetShortcut);
        connect(copyRows, &QShortcut::activated, this, [this] {
            std::vector<std::size_t> positions;
            for (const QModelIndex& row : table_->selectionModel()->selectedRows())
                positions.push_back(std::size_t(row.row()));
            // The rows are copied in view order, not in the order they were selected. For example,
            // selecting rows 5 then 2 copies [2, 5].
            std::sort(positions.begin(), positions.end());
            state_.CopyRows(positions);
        });

        auto* failuresOnly = PartAs<QCheckBox>(parts_, ResultsFailuresOnly);
        connect(failuresOnly, &QCheckBox::toggled, this,
                [this](bool on) { state_.SetFailuresOnly(on); });
        connect(PartAs<QPushButton>(parts_, ResultsCopy), &QPushButton::clicked, this,
                [this] { state_.CopyResults(); });
        connect(PartAs<QPushButton>(parts_, ResultsStop), &QPushButton::clicked, this,
                [this] { state_.Stop(); });
        connect(PartAs<QPushButton>(parts_, ResultsClose), &QPushButton::clicked, this,
                &QWidget::close);
        auto* escape = new QShortcut(KeyFor(ResultsAction::Escape), this);
        escape->setContext(Qt::WindowShortcut);
        // The state decides whether Esc closes the window; when Escape returns false, the window
        // stays open.
        connect(escape, &QShortcut::activated, this, [this] {
            if (state_.Escape())
                QWidget::close();
        });
        // The state asks for a later wake through its callback. A new start restarts the timer, so
        // only the latest request fires.
        wake_.setSingleShot(true);
        connect(&wake_, &QTimer::timeout, this, [this] { state_.Wake(); });
    }

    // Both callbacks hold a QPointer. A call that arrives after the window was closed, and so
    // deleted, does nothing.
    void Start() {
        QPointer<ResultsWindow> self(this);
        state_.Start({[self](bool rows) {
                          if (self)
                              self->Show(rows);
                      },
                      [self](std::chrono::milliseconds after) {
                          if (self)
                              self->wake_.start(after);
                      }});
    }

  protected:
    // The state hears of the close before the widget goes.
    void closeEvent(QCloseEvent* event) override {
        state_.Closing();
        QWidget::closeEvent(event);
    }

  private:
    // The model is reset only when rows is true. Otherwise only the summary and the progress
    // change, and the selection is kept. The progress and Stop are live only while the run goes
    // on.
    void Show(bool rows) {
        if (rows)
            model_->Refresh();
        PartAs<QLabel>(parts_, ResultsSummary)->setText(ToQString(state_.Summary()));
        const bool running = state_.Running();
        auto* progressText = PartAs<QLabel>(parts_, ResultsProgressText);
        auto* progress = PartAs<QProgressBar>(parts_, ResultsProgress);
        progressText->setText(ToQString(state_.ProgressText()));
        progress->setValue(state_.ProgressPercent());
        progressText->setVisible(running);
        progress->setVisible(running);
        PartAs<QPushButton>(parts_, ResultsStop)->setEnabled(running);
    }

    ResultsWindowState state_;
    std::array<QWidget*, RESULTS_PART_COUNT> parts_;
    QTableView* table_ = nullptr;
    ResultsModel* model_ = nullptr;
    QTimer wake_;
};

} // namespace

void OpenResultsWindow(std::shared_ptr<ResultsSource> source) {
    // Without a source no window opens.
    if (!source)
        return;
    auto* window = new ResultsWindow(std::move(source));
    // The window is shown before Start, so the first Show the state asks for lands on a visible
    // window.
    window->show();
    window->Start();
}
