#pragma once
// The class definition dialog: collects the header of an agent class (name, system class, type,
// parent, next class, offspring class) for the species browser. It changes nothing in the species.

#include <QDialog>
#include <QString>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class TClassDescriptor;

// Text of the 8-bit record files and of the windows: one byte per character, both ways.
inline QString fromText(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string toText(const QString& text) { return text.toLatin1().toStdString(); }

// Registers the pictures of the browser and the dialog (done by their constructors).
void initBrowserResources();

// The mark that the "Extends" and "Gives Birth To" lists show after kernel class names.
inline constexpr const char* readOnlyMark = " (read-only)";
// The class name of a list entry: the entry without a trailing " (read-only)".
std::string withoutReadOnlyMark(const std::string& entry);

class TClassDefinitionDlg : public QDialog {
    Q_OBJECT
public:
    // Fills the system class list and the two class lists from the species in use (FormCreate); the
    // lists are not refilled later.
    explicit TClassDefinitionDlg(QWidget* parent = nullptr);

    // True while the dialog shows an existing class.
    bool modifyMode() const { return modifying; }

    // Empties the six boxes, before a class is created.
    void cleanAll();
    // Shows the class, before it is modified.
    void fillAllWithClass(const TClassDescriptor& classDescriptor);

    // The boxes as the browser reads them after Accept; "Extends" and "Gives Birth To" without the
    // read-only mark.
    std::string className() const;
    std::string inheritsFrom() const;
    std::string classType() const;
    std::string extendsName() const;
    std::string nextClassName() const;
    std::string givesBirthTo() const;

protected:
    // Accept closes the dialog only when the checks pass (FormCloseQuery); Cancel always closes it.
    void done(int result) override;

private:
    // The old name of the set-up that fills the lists once the boxes are built.
    void FormCreate();
    // The old name of the handler of a change of the system class: "Gives Birth To" is enabled only
    // for a TReproductiveAgent.
    void InheritsFromBoxChange();
    // The four checks on Accept; the first that fails warns and takes the focus to its box.
    bool acceptChecksPass();

    bool modifying = false;
    QLineEdit* ClassNameBox;
    QComboBox* InheritsFromBox;
    QLineEdit* ClassTypeBox;
    QComboBox* ExtendsBox;
    QLineEdit* NextClassBox;
    QComboBox* GivesBirthToBox;
    QPushButton* OkBtn;
    // BitBtn1 is the old control name of the Cancel button.
    QPushButton* BitBtn1;
};
