/*
 * Asks for the settings of a movie recording and hands them back as a value. The constructor fills
 * the fields from a proposal, and recording() reads them back, both for the check in accept() and
 * for the final result. askRecording() wraps the whole exchange: it runs the dialog modally and
 * gives a result only when the file name passed the check.
 */
#include "ui/recorddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include "movie/moviewriter.h"

TRecordDialog::TRecordDialog(const TRecording& proposal, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecordDialog"));
    setWindowTitle(QStringLiteral("Record a Movie"));
    RecordFileEdit = new QLineEdit(QString::fromStdString(proposal.path));
    RecordFileEdit->setObjectName(QStringLiteral("RecordFileEdit"));
    RecordFileEdit->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("Browse..."));
    browse->setObjectName(QStringLiteral("RecordBrowseBtn"));
    connect(browse, &QPushButton::clicked, this, &TRecordDialog::browse);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(RecordFileEdit, 1);
    fileRow->addWidget(browse);

    RecordEveryEdit = new QSpinBox;
    RecordEveryEdit->setObjectName(QStringLiteral("RecordEveryEdit"));
    // The range has to be set before the value: a spin box starts with 0 to 99 and would cut a
    // proposal of 500 down to 99. With this range a proposal of 0 shows as 1.
    RecordEveryEdit->setRange(1, 1000000);
    RecordEveryEdit->setValue(proposal.frameEvery);
    RecordEveryEdit->setSuffix(QStringLiteral(" cycles"));
    RecordRateEdit = new QSpinBox;
    RecordRateEdit->setObjectName(QStringLiteral("RecordRateEdit"));
    RecordRateEdit->setRange(1, 120);
    RecordRateEdit->setValue(proposal.framesPerSecond);
    RecordTimeBox = new QCheckBox(QStringLiteral("Burn the day, the hour and the cycle into the frames"));
    RecordTimeBox->setObjectName(QStringLiteral("RecordTimeBox"));
    RecordTimeBox->setChecked(proposal.showTime);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Record"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TRecordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TRecordDialog::reject);

    // The fields were made without a parent. As the form is this dialog's layout, adding them
    // makes them its children, which are deleted with it.
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Movie file:"), fileRow);
    form->addRow(QStringLiteral("One frame every:"), RecordEveryEdit);
    form->addRow(QStringLiteral("Frames a second:"), RecordRateEdit);
    form->addRow(RecordTimeBox);
    form->addRow(buttons);
}

TRecording TRecordDialog::recording() const {
    TRecording chosen;
    // Blanks around the name are dropped here, so accept() checks the very path that the caller
    // receives.
    chosen.path = RecordFileEdit->text().trimmed().toStdString();
    chosen.frameEvery = RecordEveryEdit->value();
    chosen.framesPerSecond = RecordRateEdit->value();
    chosen.showTime = RecordTimeBox->isChecked();
    return chosen;
}

// Returning without the base call keeps the dialog open with its fields as they are, so the user
// can correct the name.
void TRecordDialog::accept() {
    if (!movieKindOf(recording().path)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("A movie is a .mp4, .webm or .gif file."));
        return;
    }
    QDialog::accept();
}

void TRecordDialog::browse() {
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Movie File"), RecordFileEdit->text(),
        QStringLiteral("MP4 movies (*.mp4);;WebM movies (*.webm);;GIF animations (*.gif)"));
    // The name is empty when the file dialog was cancelled, and the text typed before then stays.
    // A chosen name is not checked until accept().
    if (!chosen.isEmpty()) RecordFileEdit->setText(chosen);
}

std::optional<TRecording> askRecording(QWidget* parent, const TRecording& proposal) {
    TRecordDialog dialog(proposal, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Read while the dialog still exists; the result is a copy that does not depend on its fields.
    return dialog.recording();
}
