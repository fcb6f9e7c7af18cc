/*
 * Builds a launcher page whose two buttons only pass their clicks on as signals, beside a folder
 * browser made of two lists. browsedFolder ties the lists together: browseFolder() sets it and
 * refills both, and activating a folder entry resolves the entry's text against it and calls
 * browseFolder() again. The constructor lists nothing, so both lists stay empty until
 * browseFolder() is first called.
 */
#include "ui/editpage.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/launcherparts.h"

TEditPage::TEditPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EditTab"));
    BitBtn1 = launcherButton(QStringLiteral("BitBtn1"), QStringLiteral("Edit a species"), QStringLiteral(":/orlix/images/species.png"));
    BitBtn2 = launcherButton(QStringLiteral("BitBtn2"), QStringLiteral("Edit a nest"), QStringLiteral(":/orlix/images/nest.png"));
    BitBtn1->setToolTip(QStringLiteral("Open, change and save species in the species browser"));
    BitBtn2->setToolTip(QStringLiteral("Draw a nest in the nest editor"));
    BitBtn1->setIconSize(QSize(32, 32));
    BitBtn2->setIconSize(QSize(32, 32));
    connect(BitBtn1, &QToolButton::clicked, this, &TEditPage::editSpecies);
    connect(BitBtn2, &QToolButton::clicked, this, &TEditPage::editNest);

    FolderListBox = new QListWidget;
    FolderListBox->setObjectName(QStringLiteral("FolderListBox"));
    FileListBox = new QListWidget;
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    // The entry holds a bare name, so it is joined to browsedFolder; ".." needs no case of its
    // own, since /data/ants/.. becomes /data once browseFolder() makes it canonical.
    connect(FolderListBox, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        browseFolder(QDir(browsedFolder).absoluteFilePath(item->text()));
    });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    auto* files = new QGroupBox(QStringLiteral("Species files"));
    auto* filesLayout = new QHBoxLayout(files);
    filesLayout->addWidget(FolderListBox, 1);
    filesLayout->addWidget(FileListBox, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(buttons);
    layout->addSpacing(12);
    layout->addWidget(files, 1);
}

void TEditPage::browseFolder(const QString& folder) {
    browsedFolder = QDir(folder).canonicalPath();
    QDir dir(browsedFolder);
    // This deletes the entry whose activation may have led here; its text was copied into the path
    // beforehand.
    FolderListBox->clear();
    FolderListBox->addItem(QStringLiteral(".."));
    FolderListBox->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    FileListBox->clear();
    // Set only after the folders are listed, as with QDir::Dirs the filter would apply to folder
    // names too.
    dir.setNameFilters({QStringLiteral("*.spc")});
    FileListBox->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}
