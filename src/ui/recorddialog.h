#pragma once
// The question of the simulation window's Record: the movie's file (MP4, WebM or GIF), one frame every how
// many cycles, frames a second, and whether the time and day are burnt into the frames.

#include <QDialog>
#include <optional>

#include "recorder/colonyrecorder.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

class TRecordDialog : public QDialog {
    Q_OBJECT
public:
    // The fields show `proposal`.
    TRecordDialog(const TRecording& proposal, QWidget* parent = nullptr);
    // What the fields say.
    TRecording recording() const;

    void accept() override;  // refuses a file that is not a .mp4, .webm or .gif with a message

private:
    void browse();

    QLineEdit* RecordFileEdit;
    QSpinBox* RecordEveryEdit;
    QSpinBox* RecordRateEdit;
    QCheckBox* RecordTimeBox;
};

// Asks with the dialog; none when it is cancelled.
std::optional<TRecording> askRecording(QWidget* parent, const TRecording& proposal);
