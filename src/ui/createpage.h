#pragma once
// The launcher's page "Create an Experiment": the species and nest files of the program folder, what
// the chosen species holds and a preview of the chosen nest, the new experiment's name and its settings
// group. Its Start shows once a species, a nest and a name are chosen.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TLauncher;
class TSettingsGroup;

class TCreatePage : public QWidget {
    Q_OBJECT
public:
    // The page sets the launcher's species, nest and experiment name as they are chosen.
    explicit TCreatePage(TLauncher& launcher, QWidget* parent = nullptr);

    // The species files of SPECIES and the nest files of NESTS, sorted.
    void fillSpeciesAndNestLists();
    // The lists again, keeping the entries chosen.
    void refillLists();
    // The name box's text becomes the launcher's experiment name (as when the box changes).
    void Create_ExpNameBoxChange();
    TSettingsGroup& settings() const { return *group; }

signals:
    // The click of Start.
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Create_SpeciesListChange();
    void Create_NestListChange();
    // A key typed into the name box: true when it is refused.
    bool Create_ExpNameBoxKeyPress(const QString& typed);
    void updateCreateRunBtn(bool otherChosen);

    TLauncher& launcher;
    QComboBox* Create_SpeciesList;
    QPlainTextEdit* Create_SpeciesNameBox;
    QPlainTextEdit* Create_SpeciesTypesBox;
    QComboBox* Create_NestList;
    // NestBitmap is the old control name of this page's nest preview.
    QLabel* NestBitmap;
    QLineEdit* Create_ExpNameBox;
    QToolButton* Create_RunBtn;
    TSettingsGroup* group;
};
