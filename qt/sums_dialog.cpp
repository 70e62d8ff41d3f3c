// The Create Sums File dialog over Qt, built from its table (app/sums_windows_table.h): the
// files or folder (typed, or picked with Folder... or Files...), the count of what that holds,
// the ten digests, the form and the file to save. What it does is SumsCreateForm's, which counts
// off the window's thread; here Qt's signals are passed on and what that holds is shown.
#include <array>
#include <filesystem>
#include <vector>

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "qt/sums_parts.h"
#include "ui/qt/text.h"
#include "ui/qt/widget_registry.h"
#include "ui/sums_dialog.h"
#include "ui/widget_ops.h"
#include "workflows/sums_create_form.h"

bool AskSumsCreation(SumsCreateRequest* request, const SumsCreateHelp& help) {
    QDialog dialog(MainWindowWidget());
    dialog.setObjectName(QStringLiteral("SumsCreateDialog"));
    dialog.setWindowTitle(QString::fromUtf8(CREATE_TITLE));
    const std::array<QWidget*, CREATE_PART_COUNT> parts = BuildParts(CREATE_PARTS, &dialog);

    auto* digests = PartAs<QGroupBox>(parts, CreateDigests);
    auto* grid = new QGridLayout;
    static_cast<QVBoxLayout*>(digests->layout())->addLayout(grid);
    std::array<QCheckBox*, CHECKSUM_ROWS.size()> boxes{};
    for (std::size_t i = 0; i < CHECKSUM_ROWS.size(); ++i) {
        boxes[i] = new QCheckBox(QString::fromUtf8(CreateDigestCaption(i)), digests);
        boxes[i]->setObjectName(QString::fromUtf8(CREATE_DIGEST_NAME) + QString::number(i));
        boxes[i]->setChecked(request->digests[i]);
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
        count->setText(ToQString(form.CountText()));
        ok->setEnabled(form.CanCreate());
    });
    const auto show = [&] {
        chosen->setText(ToQString(form.ChosenText()));
        if (form.OutputFollows())
            output->setText(ToQString(form.OutputText()));
        count->setText(ToQString(form.CountText()));
        ok->setEnabled(form.CanCreate());
    };
    show();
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
        const QString picked = QFileDialog::getSaveFileName(&dialog, QString(), output->text());
        if (!picked.isEmpty()) {
            output->setText(picked);
            form.SetOutputText(FromQString(picked));
        }
    });
    // The default button ends the dialog as Enter does, the cancelling one as Esc does.
    for (const SumsPartRow& row : CREATE_PARTS) {
        if (row.flags & (PartDefault | PartCancel))
            QObject::connect(PartAs<QPushButton>(parts, row.part), &QPushButton::clicked, &dialog,
                             (row.flags & PartDefault) ? &QDialog::accept : &QDialog::reject);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted)
        form.SetChosenText(FromQString(chosen->text())); // as the field stands when pressed
    form.Finish();
    if (!accepted)
        return false;
    *request = form.Request();
    return true;
}
