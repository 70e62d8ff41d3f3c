/*
 * Turns the rows of a sums window's table into Qt widgets and arranges them. MakePart builds one
 * widget per row from its kind, caption and flags, and names it. LayOutParts then stacks each
 * group's lines in a vertical column, each line a horizontal row, and finds every part by its
 * index in `parts`, so every part has to be made before it runs. KeyOf reads a table's key text in
 * Qt's portable form.
 */
#include "qt/sums_parts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

QWidget* MakePart(const SumsPartRow& row, QWidget* parent) {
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
        // One flag drives both settings, so a button without PartDefault never becomes the default
        // just by taking the focus.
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

void LayOutParts(const SumsPartRow* rows, std::size_t count, QWidget* const* parts,
                 QWidget* window) {
    const auto layOut = [&](QVBoxLayout* column, int group) {
        int line = -1;
        QHBoxLayout* across = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            const SumsPartRow& row = rows[i];
            if (row.group != group)
                continue;
            if (row.line != line) {
                line = row.line;
                across = new QHBoxLayout;
                column->addLayout(across, row.kind == SumsPartKind::Table ? 1 : 0);
            }
            if (row.flags & PartPushRight)
                across->addStretch(1);
            across->addWidget(parts[row.part], (row.flags & PartStretch) ? 1 : 0);
        }
    };
    layOut(new QVBoxLayout(window), NO_GROUP);
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i].kind == SumsPartKind::Group)
            layOut(new QVBoxLayout(parts[rows[i].part]), rows[i].part);
    }
}

QKeySequence KeyOf(const char* key) {
    return QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText);
}
