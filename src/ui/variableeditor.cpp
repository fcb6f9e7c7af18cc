/*
 * Moves the six numbers of a variable between its descriptor and the boxes of the facets group.
 * showItem() fills the boxes from the selected variable, or hides the group when there is none,
 * and acceptItem() writes them back once all of them pass the number check. Removal has two
 * stages: a built-in variable is refused outright, any other needs the user's consent.
 */
#include "ui/variableeditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "kernel/variables.h"
#include "text/system.h"
#include "ui/classdialog.h"
#include "ui/controls.h"

TVariableEditor::TVariableEditor(QInputDialog* names)
    : TItemPanel("VariablesPanel", "Var", "variable", "New variable", names) {
    VarFacetsGroup = namedGroup("VarFacetsGroup", "Variable facets");
    auto* facets = new QGridLayout(VarFacetsGroup);
    facets->setContentsMargins(8, 2, 8, 4);
    facets->setVerticalSpacing(3);
    VarValueBox = addNumberBox(facets, 0, 0, "Value", "VarValueBox", "fixed value of the variable");
    VarIncrementBox =
        addNumberBox(facets, 0, 2, "Increment", "VarIncrementBox", "amount added to the value at every cycle");
    VarMaxBox = addNumberBox(facets, 1, 0, "Max", "VarMaxBox", "upper bound of the value");
    VarInitBox = addNumberBox(facets, 1, 2, "Init", "VarInitBox", "base start value");
    VarDeltaBox = addNumberBox(facets, 2, 0, "Delta", "VarDeltaBox", "width of the random start range");
    VarMinBox = addNumberBox(facets, 2, 2, "Min", "VarMinBox", "lower bound of the value");
    for (QLineEdit* box : {VarValueBox, VarIncrementBox, VarMaxBox, VarInitBox, VarDeltaBox, VarMinBox}) {
        box->setMinimumWidth(72);
    }

    auto* body = new QHBoxLayout;
    // The stretches 3 and 6 give the facets twice the list's share of the width.
    body->addWidget(list, 3);
    body->addLayout(buttonColumn());
    body->addWidget(VarFacetsGroup, 6);
    auto* layout = panelLayout(this, "Variables");
    layout->addLayout(body, 1);
    list->setFixedHeight(104);
}

void TVariableEditor::showItem() {
    TFillGuard guard(filling);
    const TVarDescriptor* variable = selected();
    VarFacetsGroup->setVisible(variable != nullptr);
    if (!variable) return;
    VarValueBox->setText(fromText(realToText(8, variable->value)));
    VarMinBox->setText(fromText(realToText(8, variable->min)));
    VarMaxBox->setText(fromText(realToText(8, variable->max)));
    VarInitBox->setText(fromText(realToText(8, variable->init)));
    VarIncrementBox->setText(fromText(realToText(8, variable->increment)));
    VarDeltaBox->setText(fromText(realToText(8, variable->delta)));
}

bool TVariableEditor::mayRemove() const {
    // The built-in names depend on the system of the shown class, so they are asked for at each
    // removal. This test comes before the question, so the user is not asked about a removal that
    // cannot happen.
    for (const std::string& builtin : TSpecies::builtinVariables(shownClass()->system)) {
        if (sameText(builtin, selected()->name)) {
            showWarning("This variable cannot be removed !");
            return false;
        }
    }
    // Stimulus expressions refer to a variable by name, as in value[hunger], and nothing here
    // changes them when the variable goes.
    return askConfirmation("Stimuli based upon this variable can become inconsistent. Proceed anyway ?");
}

bool TVariableEditor::acceptItem() {
    // All six boxes are checked before the first is stored, so a refusal never leaves the variable
    // half changed.
    if (!holdNumbers({VarValueBox, VarMinBox, VarMaxBox, VarInitBox, VarIncrementBox, VarDeltaBox})) return false;
    TVarDescriptor& variable = *selected();
    variable.value = textToReal(toText(VarValueBox->text()));
    variable.min = textToReal(toText(VarMinBox->text()));
    variable.max = textToReal(toText(VarMaxBox->text()));
    variable.init = textToReal(toText(VarInitBox->text()));
    variable.increment = textToReal(toText(VarIncrementBox->text()));
    variable.delta = textToReal(toText(VarDeltaBox->text()));
    // Writes the stored numbers back into the boxes, so each shows its value in the form
    // realToText() gives it.
    showItem();
    return true;
}
