// The Create Sums File dialog over Qt: the files or folder (typed, or picked with Folder... or
// Files...), the count of what that holds, the ten digests, the form and the file to save.
#include "ui/sums_dialog.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/checksum_rows.h"
#include "ui/qt/file_names.h"
#include "ui/qt/text.h"
#include "ui/qt/widget_registry.h"
#include "ui/widget_ops.h"

namespace {

// The chosen paths as the field shows them: one per line of a single-line field is awkward, so
// several files are joined by "; ".
QString ChosenText(const std::vector<std::filesystem::path>& chosen) {
    QStringList parts;
    for (const std::filesystem::path& path : chosen)
        parts << ToQString(FilePathText(path));
    return parts.join(QStringLiteral("; "));
}

std::vector<std::filesystem::path> ChosenOf(const QString& text) {
    std::vector<std::filesystem::path> chosen;
    for (const QString& part : text.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        chosen.push_back(LocalFilePath(FromQString(part)));
    return chosen;
}

// Counts a choice on a thread of its own, since a folder can be a whole disk and the dialog must
// answer the user meanwhile. The latest choice wins: starting a count raises the stop flag of
// every older one (the walk looks at it between entries), and an answer for an older choice is
// dropped. Answers come back through the event loop to the counter, so none can reach it once it
// is gone; it raises every flag and joins every thread before it goes, and it goes before the
// dialog.
class ChoiceCounter final : public QObject {
  public:
    using Count = std::function<std::u16string(const std::vector<std::filesystem::path>&,
                                               const std::atomic<bool>*)>;

    ChoiceCounter(Count count, QLabel* label) : count_(std::move(count)), label_(label) {}
    ~ChoiceCounter() override { Stop(); }
    ChoiceCounter(const ChoiceCounter&) = delete;
    ChoiceCounter& operator=(const ChoiceCounter&) = delete;

    // Window's thread. A choice already counted (or being counted) is not counted again.
    void Start(const std::vector<std::filesystem::path>& chosen) {
        if (latest_ != 0 && chosen == chosen_)
            return;
        chosen_ = chosen;
        for (const std::unique_ptr<Job>& job : jobs_)
            job->stop.store(true);
        const std::uint64_t id = ++latest_;
        label_->setText(QStringLiteral("Counting..."));
        auto job = std::make_unique<Job>();
        job->id = id;
        Job* running = job.get();
        try {
            job->thread = std::thread([this, running, chosen, count = count_] {
                std::u16string text = count(chosen, &running->stop);
                const std::uint64_t done = running->id;
                QMetaObject::invokeMethod(
                    this, [this, done, text = std::move(text)] { Done(done, text); },
                    Qt::QueuedConnection);
            });
        } catch (const std::system_error&) {
            label_->setText(
                ToQString(count_(chosen, nullptr))); // no thread to be had: the dialog waits
            return;
        }
        jobs_.push_back(std::move(job));
    }

    // Raises every flag and waits for every thread: no count outlives the dialog.
    void Stop() {
        for (const std::unique_ptr<Job>& job : jobs_)
            job->stop.store(true);
        for (const std::unique_ptr<Job>& job : jobs_)
            job->thread.join();
        jobs_.clear();
    }

  private:
    struct Job {
        std::uint64_t id = 0;
        std::atomic<bool> stop{false};
        std::thread thread;
    };

    // Window's thread: a count has ended; its thread has nothing left to do but end.
    void Done(std::uint64_t id, const std::u16string& text) {
        for (auto job = jobs_.begin(); job != jobs_.end(); ++job) {
            if ((*job)->id == id) {
                (*job)->thread.join();
                jobs_.erase(job);
                break;
            }
        }
        if (id == latest_ && label_)
            label_->setText(ToQString(text));
    }

    Count count_;
    QPointer<QLabel> label_;
    std::vector<std::unique_ptr<Job>> jobs_;
    std::vector<std::filesystem::path> chosen_;
    std::uint64_t latest_ = 0;
};

} // namespace

bool AskSumsCreation(SumsCreateRequest* request, const SumsCreateHelp& help) {
    QDialog dialog(MainWindowWidget());
    dialog.setObjectName(QStringLiteral("SumsCreateDialog"));
    dialog.setWindowTitle(QStringLiteral("Create Sums File"));

    auto* chosen = new QLineEdit(ChosenText(request->chosen), &dialog);
    chosen->setObjectName(QStringLiteral("SumsCreateChosen"));
    chosen->setAccessibleName(QStringLiteral("Files or folder"));
    auto* folder = new QPushButton(QStringLiteral("F&older..."), &dialog);
    auto* files = new QPushButton(QStringLiteral("F&iles..."), &dialog);
    auto* count = new QLabel(&dialog);
    count->setObjectName(QStringLiteral("SumsCreateCount"));
    count->setAccessibleName(QStringLiteral("Count"));

    auto* digests = new QGroupBox(QStringLiteral("Digests"), &dialog);
    auto* grid = new QGridLayout(digests);
    std::array<QCheckBox*, 10> boxes{};
    for (std::size_t i = 0; i < CHECKSUM_ROWS.size(); ++i) {
        boxes[i] =
            new QCheckBox(QString::fromLatin1(AlgorithmOf(CHECKSUM_ROWS[i].id).caption), digests);
        boxes[i]->setObjectName(QStringLiteral("SumsCreateDigest%1").arg(i));
        boxes[i]->setChecked(request->digests[std::size_t(CHECKSUM_ROWS[i].id)]);
        grid->addWidget(boxes[i], int(i % 5), int(i / 5));
    }

    auto* form = new QGroupBox(QStringLiteral("Form"), &dialog);
    auto* gnu = new QRadioButton(QStringLiteral("&GNU: checksum  name (sha256sum)"), form);
    auto* bsd = new QRadioButton(QStringLiteral("&BSD: SHA256 (name) = checksum"), form);
    gnu->setObjectName(QStringLiteral("SumsCreateGnu"));
    bsd->setObjectName(QStringLiteral("SumsCreateBsd"));
    (request->tagged ? bsd : gnu)->setChecked(true);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->addWidget(gnu);
    formLayout->addWidget(bsd);

    auto* output = new QLineEdit(&dialog);
    output->setObjectName(QStringLiteral("SumsCreateOutput"));
    output->setAccessibleName(QStringLiteral("Save as"));
    auto* browse = new QPushButton(QStringLiteral("&Save As..."), &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Create"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("SumsCreateOk"));

    auto* chosenRow = new QHBoxLayout;
    chosenRow->addWidget(chosen, 1);
    chosenRow->addWidget(folder);
    chosenRow->addWidget(files);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(output, 1);
    outputRow->addWidget(browse);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Files or folder (a folder is read with all its "
                                                "subfolders; symbolic links are not followed):"),
                                 &dialog));
    layout->addLayout(chosenRow);
    layout->addWidget(count);
    layout->addWidget(digests);
    layout->addWidget(form);
    layout->addWidget(new QLabel(QStringLiteral("Save as:"), &dialog));
    layout->addLayout(outputRow);
    layout->addWidget(buttons);

    // The request as the dialog shows it now.
    const auto current = [&] {
        SumsCreateRequest now;
        now.chosen = ChosenOf(chosen->text());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            now.digests[std::size_t(CHECKSUM_ROWS[i].id)] = boxes[i]->isChecked();
        now.tagged = bsd->isChecked();
        now.output = LocalFilePath(FromQString(output->text()));
        return now;
    };
    // Declared after the dialog, so it goes first: its threads are joined while the dialog
    // still stands.
    ChoiceCounter counter(help.count, count);
    // The save path follows the choices until the user sets one.
    bool outputSet = false;
    const auto update = [&] {
        const SumsCreateRequest now = current();
        if (help.count)
            counter.Start(now.chosen);
        if (!outputSet)
            output->setText(ToQString(FilePathText(help.defaultOutput(now))));
        bool any = false;
        for (QCheckBox* box : boxes)
            any = any || box->isChecked();
        buttons->button(QDialogButtonBox::Ok)->setEnabled(any && !now.chosen.empty());
    };
    QObject::connect(chosen, &QLineEdit::editingFinished, &dialog, update);
    for (QCheckBox* box : boxes)
        QObject::connect(box, &QCheckBox::toggled, &dialog, update);
    QObject::connect(bsd, &QRadioButton::toggled, &dialog, update);
    QObject::connect(output, &QLineEdit::textEdited, &dialog, [&] { outputSet = true; });
    QObject::connect(folder, &QPushButton::clicked, &dialog, [&] {
        const QString picked = QFileDialog::getExistingDirectory(&dialog);
        if (!picked.isEmpty()) {
            chosen->setText(picked);
            update();
        }
    });
    QObject::connect(files, &QPushButton::clicked, &dialog, [&] {
        const QStringList picked = QFileDialog::getOpenFileNames(&dialog);
        if (!picked.isEmpty()) {
            chosen->setText(picked.join(QStringLiteral("; ")));
            update();
        }
    });
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString picked = QFileDialog::getSaveFileName(&dialog, QString(), output->text());
        if (!picked.isEmpty()) {
            output->setText(picked);
            outputSet = true;
        }
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    update();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    counter.Stop(); // a count still walking is of no use now
    if (!accepted)
        return false;
    *request = current();
    return true;
}
