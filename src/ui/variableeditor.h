#pragma once
// The variables panel of the species browser: the class's variables and the six facets of the one
// selected.

#include "ui/itemeditor.h"

class QGroupBox;
class QLineEdit;

class TVariableEditor : public TItemPanel<TVarDescriptor, &TClassDescriptor::variables, &TClassDescriptor::addVariable> {
    Q_OBJECT
public:
    explicit TVariableEditor(QInputDialog* names);

protected:
    void showItem() override;
    bool mayRemove() const override;
    bool acceptItem() override;

private:
    QGroupBox* VarFacetsGroup;
    QLineEdit* VarValueBox;
    QLineEdit* VarIncrementBox;
    QLineEdit* VarMaxBox;
    QLineEdit* VarInitBox;
    QLineEdit* VarDeltaBox;
    QLineEdit* VarMinBox;
};
