/*
 * Shows a task's four numbers and its primitives, and on acceptance turns the rows back into the
 * words of a task sequence for the task to read. The panel has rows for the first six primitives
 * and one for the stop primitive; longer tasks keep the rest out of sight, so primitiveTokens()
 * fetches those from the task itself. acceptItem() tries the words on a copy, writes to the real
 * task only if that succeeds, and ends with showItem() so that the rows match the task again.
 */
#include "ui/taskeditor.h"

#include <QFrame>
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

#include "kernel/task.h"
#include "text/errors.h"
#include "text/system.h"
#include "ui/classdialog.h"
#include "ui/controls.h"
#include "ui/primitiverow.h"
#include "ui/qtsinks.h"

TTaskEditor::TTaskEditor(QInputDialog* names) : TItemPanel("TasksPanel", "Task", "task", "New Task", names) {
    auto* head = new QHBoxLayout;
    head->addWidget(list, 1);
    head->addLayout(buttonColumn());
    head->addWidget(propertiesGroup(), 2);

    auto* layout = panelLayout(this, "Tasks");
    layout->setSpacing(4);
    layout->addLayout(head);
    layout->addWidget(primitivesGroup(), 1);
    list->setFixedHeight(104);
}

QWidget* TTaskEditor::propertiesGroup() {
    TaskPropertiesGroup = namedGroup("TaskPropertiesGroup", "Task properties");
    auto* properties = new QGridLayout(TaskPropertiesGroup);
    properties->setContentsMargins(8, 0, 8, 2);
    properties->setVerticalSpacing(2);
    WeightBox = addNumberBox(properties, 0, 0, "Weight", "WeightBox",
                             "multiplies the intensity of the stimulus of the task's name");
    ThresholdBox = addNumberBox(properties, 1, 0, "Threshold", "ThresholdBox",
                                "the activation must exceed it for the task to start");
    WeightIncBox = addNumberBox(properties, 2, 0, "Weight Increment", "WeightIncBox", "learning rate of the weight");
    ThresholdIncBox = addNumberBox(properties, 3, 0, "Threshold Increment", "ThresholdIncBox",
                                   "rise of the threshold when the task ends");
    for (QLineEdit* box : {WeightBox, ThresholdBox, WeightIncBox, ThresholdIncBox}) {
        box->setMinimumWidth(64);
        box->setFixedHeight(23);
    }
    return TaskPropertiesGroup;
}

QWidget* TTaskEditor::primitivesGroup() {
    TaskPrimitivesGroup = namedGroup("TaskPrimitivesGroup", "Task Primitives");
    auto* primitives = new QVBoxLayout(TaskPrimitivesGroup);
    primitives->setContentsMargins(6, 0, 6, 2);
    primitives->setSpacing(1);
    for (int row = 0; row < rowCount; ++row) {
        rows[row] = new TPrimitiveRow(row);
        primitives->addWidget(rows[row]);
    }
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    primitives->addWidget(separator);
    // The stop row is the same widget made with -1 in place of a row number, and it stays outside
    // `rows`, so each loop over the rows must be followed by a step for it.
    stopRow = new TPrimitiveRow(-1);
    primitives->addWidget(stopRow);
    for (TPrimitiveRow* row : rows) connect(row, &TPrimitiveRow::edited, this, &TTaskEditor::itemEdited);
    connect(stopRow, &TPrimitiveRow::edited, this, &TTaskEditor::itemEdited);
    return TaskPrimitivesGroup;
}

void TTaskEditor::showItem() {
    const TTask* task = selected();
    TaskPropertiesGroup->setVisible(task != nullptr);
    TaskPrimitivesGroup->setVisible(task != nullptr);
    if (!task) return;
    TFillGuard guard(filling);
    WeightBox->setText(fromText(realToText(8, task->weight)));
    ThresholdBox->setText(fromText(realToText(8, task->threshold)));
    WeightIncBox->setText(fromText(realToText(8, task->weightIncrement)));
    ThresholdIncBox->setText(fromText(realToText(8, task->thresholdIncrement)));
    for (int row = 0; row < rowCount; ++row) {
        rows[row]->fillNames(shownClass()->system);
        // Rows past the end of the task get null: with two primitives, rows 2 to 5 do. They must
        // be told so, or they would keep what the task shown before had there.
        rows[row]->showPrimitive(row < static_cast<int>(task->primitives.size()) ? task->primitives[row].get()
                                                                                 : nullptr);
    }
    stopRow->fillNames(shownClass()->system);
    stopRow->showPrimitive(task->stopPrimitive.get());
}

// An empty row adds no words, so a gap closes: primitives in rows 0 and 2 become the first and
// second of the sequence. The order is visible rows, hidden primitives, stop.
TStringList TTaskEditor::primitiveTokens() const {
    TStringList tokens;
    for (const TPrimitiveRow* row : rows) {
        if (row->holdsPrimitive()) row->addTokens(tokens);
    }
    // The rows show the first six primitives; those beyond them stay as they are.
    for (std::size_t i = rowCount; i < selected()->primitives.size(); ++i) {
        // With eight primitives this adds those at index 6 and 7, written from the task because no
        // row holds them. Leaving them out would drop them from the sequence.
        const TPrimitive& primitive = *selected()->primitives[i];
        tokens.push_back(primitive.isRepeat ? "repeat" : "do");
        tokens.push_back(primitive.primitiveText());
    }
    if (stopRow->holdsPrimitive()) stopRow->addTokens(tokens, "stop");
    return tokens;
}

bool TTaskEditor::acceptItem() {
    if (!holdNumbers({WeightBox, ThresholdBox, WeightIncBox, ThresholdIncBox})) return false;
    const TStringList tokens = primitiveTokens();
    // A sequence that cannot be read (an eleventh argument) is refused before the task is touched.
    try {
        // The copy is used only to see whether reading throws. The four numbers are also written
        // after this point, so a refused sequence leaves the whole task as it was.
        selected()->copyTask()->readPrimitives(tokens);
    } catch (const EInOutError& error) {
        showErrorBox(error);
        return false;
    }
    TTask& task = *selected();
    task.weight = textToReal(toText(WeightBox->text()));
    task.threshold = textToReal(toText(ThresholdBox->text()));
    task.weightIncrement = textToReal(toText(WeightIncBox->text()));
    task.thresholdIncrement = textToReal(toText(ThresholdIncBox->text()));
    // These are the words the copy has just read without an error.
    task.readPrimitives(tokens);
    // A stop row set to "(none)" takes the stop primitive away.
    if (!stopRow->holdsPrimitive()) task.stopPrimitive.reset();
    // Closes the gaps on screen too, and may bring a primitive that was beyond the sixth into a
    // row freed by the user.
    showItem();
    return true;
}

// Any task may go once the user agrees; needs a selected task.
bool TTaskEditor::mayRemove() const {
    return askConfirmation("The task " + selected()->name + " will be removed. Proceed anyway ?");
}
