#pragma once
// The launcher's page "Edit Species & Nest": the ways to the species browser and to the nest editor,
// and the species files of a folder the user browses.

#include <QString>
#include <QWidget>

class QListWidget;
class QToolButton;

class TEditPage : public QWidget {
    Q_OBJECT
public:
    explicit TEditPage(QWidget* parent = nullptr);

    // Lists the sub-folders of `folder` (after "..") and its species files.
    void browseFolder(const QString& folder);

signals:
    // The clicks of "Edit a species" and "Edit a nest".
    void editSpecies();
    void editNest();

private:
    // The old control names of the page's buttons: BitBtn1 is "Edit a species" (opens the species
    // browser), BitBtn2 "Edit a nest" (opens the nest editor of the simulation window).
    QToolButton* BitBtn1;
    QToolButton* BitBtn2;
    QListWidget* FolderListBox;
    QListWidget* FileListBox;
    QString browsedFolder;
};
