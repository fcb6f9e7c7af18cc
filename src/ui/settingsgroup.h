#pragma once
// One settings group of the launcher (the Open page's or the Create page's): the controls that stand
// for the experiment manager's settings. Its controls are named after their page ("Load_ExpDurationBox",
// "Create_GlobalDataBtn").

#include <QString>
#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class TExpManager;

class TSettingsGroup : public QWidget {
    Q_OBJECT
public:
    // `prefix` names the controls; with `pageNameBox`, the group reads and shows the experiment's name in
    // that box of its page, otherwise in a box of its own, grouped with the comment.
    TSettingsGroup(const QString& prefix, QLineEdit* pageNameBox, QWidget* parent = nullptr);

    // The boxes into the manager. Every box is converted before anything changes: an interval, duration
    // or number box that holds no whole number throws an error naming the box, and the manager stays as
    // it was.
    void settingsTo(TExpManager& manager) const;
    // The manager's settings in the boxes, the boxes of the options not chosen disabled.
    void settingsFrom(const TExpManager& manager);
    // The experiment's name as the name box holds it.
    QString experimentName() const;
    void setExperimentName(const QString& name);

private:
    void enableBoxes();

    QLineEdit* ExpNameBox;
    QPlainTextEdit* ExpCommentBox;
    // Index k is the save kind k (1 to 5).
    std::array<QCheckBox*, 6> dataBtns{};
    std::array<QLineEdit*, 6> dataBoxes{};
    QCheckBox* ExpDurationBtn;
    QLineEdit* ExpDurationBox;
    QCheckBox* ExpLoopBtn;
    QLineEdit* ExpNumberBox;
    QCheckBox* ExpIndexBtn;
};
