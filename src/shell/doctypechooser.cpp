/*
 * Builds a document chooser's window into a caller's dialog: a "File Type" group box with one
 * radio button per choice, two to a row, and OK and Cancel beneath. The caller supplies the slots
 * the buttons are stored into, in choice order, and the OK handler, while Cancel rejects.
 */
#include "shell/doctypechooser.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

void BuildDocTypeChooser(QDialog *dialog, const QString &title, std::span<const DocTypeChoice> choices,
                         QRadioButton **options, std::function<void()> ok)
{
    // The frame of a dialog: a title and a close box, at a fixed size.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(title);

    auto *frame = new QGroupBox(QStringLiteral("File Type"), dialog);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(frame);
    // Fills options[0] to options[choices.size() - 1].
    for (int i = 0; i < int(choices.size()); ++i) {
        options[i] = new QRadioButton(QString::fromLatin1(choices[size_t(i)].design), frame);
        options[i]->setObjectName(QStringLiteral("NewOption_%1").arg(i));
        options[i]->setIcon(dialog->style()->standardIcon(choices[size_t(i)].picture));
        // For example, i = 4 gives row 2, column 0.
        grid->addWidget(options[i], i / 2, i % 2); // two columns; an odd last one alone
    }
    auto *okButton = new QPushButton(QStringLiteral("OK"), dialog);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(dialog);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    QObject::connect(okButton, &QPushButton::clicked, dialog, std::move(ok));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // The buttons share one parent, so choosing another clears this one.
    options[0]->setChecked(true);
}
