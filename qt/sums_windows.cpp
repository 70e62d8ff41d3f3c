// The sums results window and the Create Sums File dialog over Qt, built from their tables
// (app/sums_windows_table.h): each part a widget, each line of the table a row of the layout.
// What they do is the workflows' (ResultsWindowState, SumsCreateForm); here Qt's signals are
// passed on and what those hold is shown.
#include <array>
#include <chrono>
#include <memory>

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/sums_windows_table.h"
#include "ui/qt/text.h"
#include "ui/qt/widget_registry.h"
#include "ui/results_view.h"
#include "ui/sums_dialog.h"
#include "workflows/results_window.h"
#include "workflows/sums_create_form.h"

namespace {

// ---- Parts from the tables ------------------------------------------------------------------

QWidget* MakePart(const SumsPartRow& row, QWidget* parent) {
    // Only labels, buttons and progress bars read the row's flags. Every part is named from the
    // row, and it gets an accessible name only when the row gives one.
    const QString caption = QString::fromUtf8(row.caption);
    QWidget* part = nullptr;
    switch (row.kind) {
    case SumsPartKind::Label: {
        auto* label = new QLabel(caption, parent);
        if (row.flags & PartSelectable)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
        label->setWordWrap((row.flags & PartWraps) != 0);
        part = label;
        break;
    }
    case SumsPartKind::TextField:
        part = new QLineEdit(parent);
        break;
    case SumsPartKind::Button: {
        auto* button = new QPushButton(caption, parent);
        button->setDefault((row.flags & PartDefault) != 0);
        button->setAutoDefault((row.flags & PartDefault) != 0);
        part = button;
        break;
    }
    case SumsPartKind::CheckBox:
        part = new QCheckBox(caption, parent);
        break;
    case SumsPartKind::Radio:
        part = new QRadioButton(caption, parent);
        break;
    case SumsPartKind::Group:
        part = new QGroupBox(caption, parent);
        break;
    case SumsPartKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        part = bar;
        break;
    }
    case SumsPartKind::Table:
        part = new QTableView(parent);
        break;
    }
    part->setObjectName(QString::fromUtf8(row.name));
    if (row.accessible != nullptr)
        part->setAccessibleName(QString::fromUtf8(row.accessible));
    return part;
}

// Every part of `rows`, each in its line, the lines one under the other; a group's rows in their
// group. The parts stand at their part's index.
template <std::size_t N>
std::array<QWidget*, N> BuildParts(const SumsPartRow (&rows)[N], QWidget* window) {
    std::array<QWidget*, N> parts{};
    for (const SumsPartRow& row : rows) {
        // Parts are made in table order, and a member's parent is looked up by its group's index.
        // A group's row therefore has to come before its members' rows, or that parent is still
        // null.
        QWidget* parent = row.group == NO_GROUP ? window : parts[std::size_t(row.group)];
        parts[std::size_t(row.part)] = MakePart(row, parent);
    }
    const auto layOut = [&](QVBoxLayout* column, int group) {
        int line = -1;
        QHBoxLayout* across = nullptr;
        for (const SumsPartRow& row : rows) {
            if (row.group != group)
                continue;
            if (row.line != line) {
                line = row.line;
                across = new QHBoxLayout;
                // A line that holds a table gets stretch 1, so table lines take the height the
                // window gains.
                column->addLayout(across, row.kind == SumsPartKind::Table ? 1 : 0);
            }
            if (row.flags & PartPushRight)
                across->addStretch(1);
            across->addWidget(parts[std::size_t(row.part)], (row.flags & PartStretch) ? 1 : 0);
        }
    };
    layOut(new QVBoxLayout(window), NO_GROUP);
    for (const SumsPartRow& row : rows) {
        if (row.kind == SumsPartKind::Group)
            layOut(new QVBoxLayout(parts[std::size_t(row.part)]), row.part);
    }
    return parts;
}

template <typename T, std::size_t N> T* PartAs(const std::array<QWidget*, N>& parts, int part) {
    return static_cast<T*>(parts[std::size_t(part)]);
}

// A key of a window's table as Qt reads it.
QKeySequence KeyOf(const char* key) {
    return QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText);
}

template <typename Action> QKeySequence KeyFor(Action action) {
    // Returns the key of the first RESULTS_KEYS row with this action, or an empty sequence when no
    // row has it.
    for (const SumsKeyRow<ResultsAction>& row : RESULTS_KEYS) {
        if (row.action == action)
            return KeyOf(row.key);
    }
    return {};
}

// ---- The results window ---------------------------------------------------------------------

class ResultsModel final : public QAbstractTableModel {
  public:
    ResultsModel(const ResultsWindowState& state, QObject* parent)
        : QAbstractTableModel(parent), state_(state) {}

    void Refresh() {
        // An empty reset pair makes views drop everything and read rows, columns and cells again
        // from state_.
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override {
        // The table is flat, so only the root has rows and any valid parent has none.
        return parent.isValid() ? 0 : int(state_.RowCount());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(RESULTS_COLUMN_COUNT);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Rows beyond the state's count answer an empty value instead of reaching RowAt.
        if (!index.isValid() || std::size_t(index.row()) >= state_.RowCount())
            return {};
        // Display and tooltip get the same text, so a cell cut short (word wrap is off) can be
        // read whole by hovering over it.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        return ToQString(ResultsWindowState::Cell(state_.RowAt(std::size_t(index.row())),
                                                  std::size_t(index.column())));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only horizontal display captions inside the column table come from RESULTS_COLUMNS;
        // everything else falls back to Qt's defaults.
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
    // state_ is declared before parts_, so it is built first; the model made below keeps a
    // reference to it.
    explicit ResultsWindow(std::shared_ptr<ResultsSource> source)
        : QWidget(MainWindowWidget(), Qt::Window), state_(std::move(source)),
          parts_(BuildParts(RESULTS_PARTS, this)) {
        setObjectName(QStringLiteral("ResultsWindow"));
        // The window deletes itself when closed; the state's callbacks reach it only through the
        // QPointer in Start.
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
        // Every column but the last gets its table width, and the last stretches to the edge: with
        // four columns, sections 0 to 2 are sized and section 3 fills the rest.
        for (std::size_t i = 0; i + 1 < RESULTS_COLUMN_COUNT; ++i)
            head->resizeSection(int(i), RESULTS_COLUMNS[i].width);
        connect(head, &QHeaderView::sectionClicked, this, [this](int column) {
            // The state chooses the order and its direction, and the header only mirrors what it
            // reports.
            state_.SortBy(std::size_t(column));
            table_->horizontalHeader()->setSortIndicatorShown(true);
            table_->horizontalHeader()->setSortIndicator(
                column, state_.SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
        });
        // The table's own Ctrl+C copies one cell; the window's copies the rows selected.
        auto* copyRows = new QShortcut(KeyFor(ResultsAction::CopyRows), table_);
        // The shortcut is active only while the table itself has the focus.
        copyRows->setContext(Qt::WidgetShortcut);
        connect(copyRows, &QShortcut::activated, this, [this] {
            std::vector<std::size_t> positions;
            for (const QModelIndex& row : table_->selectionModel()->selectedRows())
                positions.push_back(std::size_t(row.row()));
            // selectedRows need not come in row order; sorting hands the positions over top to
            // bottom.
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
        connect(escape, &QShortcut::activated, this, [this] {
            // Esc closes the window only when the state answers true; otherwise the window stays
            // open.
            if (state_.Escape())
                QWidget::close();
        });
        // Single-shot, so each wake has to be asked for again through the callback given in Start.
        // Asking again before it fires restarts it with the new delay.
        wake_.setSingleShot(true);
        connect(&wake_, &QTimer::timeout, this, [this] { state_.Wake(); });
    }

    void Start() {
        // The window can be deleted on close while the state still holds these callbacks; after
        // that, the QPointer turns any call into nothing.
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
    void closeEvent(QCloseEvent* event) override {
        // The state hears of the close before the widget closes, and so before WA_DeleteOnClose
        // deletes the window.
        state_.Closing();
        QWidget::closeEvent(event);
    }

  private:
    void Show(bool rows) {
        // The model is reset only when the state reports changed rows, so the other updates do not
        // re-read the whole table.
        if (rows)
            model_->Refresh();
        PartAs<QLabel>(parts_, ResultsSummary)->setText(ToQString(state_.Summary()));
        const bool running = state_.Running();
        auto* progressText = PartAs<QLabel>(parts_, ResultsProgressText);
        auto* progress = PartAs<QProgressBar>(parts_, ResultsProgress);
        progressText->setText(ToQString(state_.ProgressText()));
        progress->setValue(state_.ProgressPercent());
        // Progress and Stop show only while the state is running, whereas the summary is always
        // set.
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
    // A null source opens no window.
    if (!source)
        return;
    auto* window = new ResultsWindow(std::move(source));
    // The window is shown before Start, so whatever the state reports from then on lands on a
    // visible window.
    window->show();
    window->Start();
}

// ---- The Create Sums File dialog ------------------------------------------------------------

bool AskSumsCreation(SumsCreateRequest* request, const SumsCreateHelp& help) {
    QDialog dialog(MainWindowWidget());
    dialog.setObjectName(QStringLiteral("SumsCreateDialog"));
    dialog.setWindowTitle(QString::fromUtf8(CREATE_TITLE));
    // The dialog lives on the stack for the exec below, and the parts are its children, so they go
    // with it.
    const std::array<QWidget*, CREATE_PART_COUNT> parts = BuildParts(CREATE_PARTS, &dialog);

    auto* digests = PartAs<QGroupBox>(parts, CreateDigests);
    auto* grid = new QGridLayout;
    // The digests part is a Group, so BuildParts has already given it a QVBoxLayout; the grid goes
    // under that group's rows.
    static_cast<QVBoxLayout*>(digests->layout())->addLayout(grid);
    std::array<QCheckBox*, CHECKSUM_ROWS.size()> boxes{};
    for (std::size_t i = 0; i < CHECKSUM_ROWS.size(); ++i) {
        boxes[i] = new QCheckBox(QString::fromUtf8(CreateDigestCaption(i)), digests);
        // Each box is named by its index after CREATE_DIGEST_NAME, so it can be found by that
        // index.
        boxes[i]->setObjectName(QString::fromUtf8(CREATE_DIGEST_NAME) + QString::number(i));
        boxes[i]->setChecked(request->digests[i]);
        // Boxes fill the columns top to bottom: with three per column, box 4 goes to grid row 1,
        // column 1.
        grid->addWidget(boxes[i], int(i) % CREATE_DIGESTS_PER_COLUMN,
                        int(i) / CREATE_DIGESTS_PER_COLUMN);
    }
    auto* chosen = PartAs<QLineEdit>(parts, CreateChosen);
    auto* count = PartAs<QLabel>(parts, CreateCount);
    auto* bsd = PartAs<QRadioButton>(parts, CreateBsd);
    auto* output = PartAs<QLineEdit>(parts, CreateOutput);
    auto* ok = PartAs<QPushButton>(parts, CreateOk);
    (request->tagged ? bsd : PartAs<QRadioButton>(parts, CreateGnu))->setChecked(true);

    // Declared after the dialog, so it goes first: its counts are stopped and their threads
    // joined while the dialog still stands.
    SumsCreateForm form(*request, help, [&] {
        // The form's own update callback, which refreshes only the count text and whether OK is
        // enabled.
        count->setText(ToQString(form.CountText()));
        ok->setEnabled(form.CanCreate());
    });
    const auto show = [&] {
        chosen->setText(ToQString(form.ChosenText()));
        // The output field is rewritten only while the form says it follows the choice, so a name
        // the user has typed stays.
        if (form.OutputFollows())
            output->setText(ToQString(form.OutputText()));
        count->setText(ToQString(form.CountText()));
        ok->setEnabled(form.CanCreate());
    };
    // Fills every field once from the request before any signal is connected.
    show();
    // editingFinished comes on Enter or when the field loses the focus, not on each keystroke.
    QObject::connect(chosen, &QLineEdit::editingFinished, &dialog, [&] {
        form.SetChosenText(FromQString(chosen->text()));
        show();
    });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        QObject::connect(boxes[i], &QCheckBox::toggled, &dialog, [&, i](bool on) {
            form.SetDigest(i, on);
            show();
        });
    }
    QObject::connect(bsd, &QRadioButton::toggled, &dialog, [&](bool on) {
        form.SetTagged(on);
        show();
    });
    QObject::connect(output, &QLineEdit::textEdited, &dialog,
                     [&](const QString& text) { form.SetOutputText(FromQString(text)); });
    QObject::connect(PartAs<QPushButton>(parts, CreateFolder), &QPushButton::clicked, &dialog, [&] {
        const QString picked = QFileDialog::getExistingDirectory(&dialog);
        // An empty result means the picker was cancelled, and the current choice then stays.
        if (!picked.isEmpty()) {
            form.SetChosen({LocalFilePath(FromQString(picked))});
            show();
        }
    });
    QObject::connect(PartAs<QPushButton>(parts, CreateFiles), &QPushButton::clicked, &dialog, [&] {
        const QStringList picked = QFileDialog::getOpenFileNames(&dialog);
        if (!picked.isEmpty()) {
            std::vector<std::filesystem::path> files;
            for (const QString& file : picked)
                files.push_back(LocalFilePath(FromQString(file)));
            form.SetChosen(files);
            show();
        }
    });
    QObject::connect(PartAs<QPushButton>(parts, CreateSaveAs), &QPushButton::clicked, &dialog, [&] {
        // The save picker starts from the output field's current text.
        const QString picked = QFileDialog::getSaveFileName(&dialog, QString(), output->text());
        if (!picked.isEmpty()) {
            // setText raises no textEdited, so the form is told directly.
            output->setText(picked);
            form.SetOutputText(FromQString(picked));
        }
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(PartAs<QPushButton>(parts, CreateCancel), &QPushButton::clicked, &dialog,
                     &QDialog::reject);
    // exec runs a nested event loop until OK, Cancel or closing the dialog ends it.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted)
        form.SetChosenText(FromQString(chosen->text())); // as the field stands when pressed
    // Finish runs on both outcomes. The request is written only on acceptance, so a cancelled
    // dialog leaves *request as it came.
    form.Finish();
    if (!accepted)
        return false;
    *request = form.Request();
    return true;
}
