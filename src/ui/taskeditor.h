#pragma once
// The tasks panel of the species browser: the class's tasks, the properties of the one selected and its
// primitives, six rows and the stop row.

#include <array>

#include "text/strutils.h"
#include "ui/itemeditor.h"

class QGroupBox;
class QLineEdit;
class TPrimitiveRow;

class TTaskEditor : public TItemPanel<TTask, &TClassDescriptor::tasks, &TClassDescriptor::addTask> {
    Q_OBJECT
public:
    explicit TTaskEditor(QInputDialog* names);

    static constexpr int rowCount = 6;

protected:
    void showItem() override;
    bool mayRemove() const override;
    bool acceptItem() override;

private:
    QWidget* propertiesGroup();
    QWidget* primitivesGroup();
    // The rows as the words of a task sequence.
    TStringList primitiveTokens() const;

    QGroupBox* TaskPropertiesGroup;
    QLineEdit* WeightBox;
    QLineEdit* ThresholdBox;
    QLineEdit* WeightIncBox;
    QLineEdit* ThresholdIncBox;
    QGroupBox* TaskPrimitivesGroup;
    std::array<TPrimitiveRow*, rowCount> rows{};
    TPrimitiveRow* stopRow;
};
