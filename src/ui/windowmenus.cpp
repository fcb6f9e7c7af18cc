/*
 * Lays the menu bar over tool buttons that already exist, so that an entry or its keys run the
 * same click as the button. buildMenus finds the buttons by object name, entry makes an action for
 * them and adds its keys to their tool tips, and a TButtonEntry keeps that action in step by
 * filtering the events of the buttons and their tool bars. State flows from button to action; only
 * a trigger goes the other way, as a click. Opening, quitting, Keep Running and About are plain
 * actions with no button behind them.
 */
#include "ui/windowmenus.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <vector>

#include "text/system.h"
#include "ui/exports.h"
#include "ui/simulationwindow.h"

namespace {

// No licence has been granted for Orlix yet: the copyright holders keep every right.
const char* const licence = "Copyright the Orlix authors. All rights reserved: no licence to copy, change or "
                            "pass on Orlix has been granted yet.";

// A menu entry standing for tool buttons: it clicks the first of them that is in force (enabled, its tool
// bar shown), and it is enabled while one is. A checkable entry follows the check of its one button.
class TButtonEntry : public QObject {
public:
    // The action is the parent, so this object lives as long as its action. The list must hold at
    // least one button and no null pointer.
    TButtonEntry(QAction* action, std::vector<QToolButton*> buttons)
        : QObject(action), action(action), buttons(std::move(buttons)) {
        // The parameter of the same name has been moved from, hence this->buttons.
        for (QToolButton* button : this->buttons) {
            button->installEventFilter(this);
            // The bar is watched too, because inForce tests whether the bar is hidden.
            if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget())) bar->installEventFilter(this);
        }
        // The button is chosen at the moment of the trigger, so one entry can serve several modes.
        connect(action, &QAction::triggered, this, [this] {
            if (QToolButton* button = inForce()) button->click();
        });
        QToolButton* first = this->buttons.front();
        if (first->isCheckable()) {
            action->setCheckable(true);
            // A trigger flips the action's check first, then the click flips the button, whose
            // toggled signal sets the same value again. setChecked never emits triggered, so no
            // second click follows.
            connect(first, &QToolButton::toggled, action, &QAction::setChecked);
        }
        // No event has arrived yet, so the starting state is read here.
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::EnabledChange:
            case QEvent::Show:
            case QEvent::Hide:
            // Show and Hide do not come for a bar switched while its window is hidden; these two
            // do.
            case QEvent::ShowToParent:
            case QEvent::HideToParent: follow(); break;
            default: break;
        }
        // The event is only observed: the base returns false, so it still reaches the button or
        // bar.
        return QObject::eventFilter(watched, event);
    }

private:
    QToolButton* inForce() const {
        for (QToolButton* button : buttons) {
            auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
            // isHidden is true only for a bar hidden itself, not for one whose window is not
            // showing yet. A button outside a tool bar counts by its enabled state alone.
            if (button->isEnabled() && (bar == nullptr || !bar->isHidden())) return button;
        }
        return nullptr;
    }
    void follow() {
        action->setEnabled(inForce() != nullptr);
        if (action->isCheckable()) action->setChecked(buttons.front()->isChecked());
    }

    QAction* action;
    std::vector<QToolButton*> buttons;
};

// A menu entry for buttons, with its keys; the first button's tool tip names the keys.
QAction* entry(QMenu* menu, const QString& text, std::vector<QToolButton*> buttons, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(buttons.front()->icon(), text);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // This must run before the list is moved into the TButtonEntry below. With F10, a tip "One
    // cycle" becomes "One cycle (F10)"; without keys the tip gets no suffix.
    for (QToolButton* button : buttons) {
        QString tip = button->toolTip().isEmpty() ? text : button->toolTip();
        if (!keys.isEmpty()) tip += QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText));
        button->setToolTip(tip);
    }
    QStringList names;
    for (QToolButton* button : buttons) names << button->objectName();
    action->setData(names);  // the buttons it stands for
    new TButtonEntry(action, std::move(buttons));
    return action;
}

// Gives null when no child has this name, and entry uses the pointer at once, so the names must
// match the buttons' object names.
QToolButton* named(TSimulationWindow& window, const char* name) {
    return window.findChild<QToolButton*>(QString::fromLatin1(name));
}

}  // namespace

// Call it once, after the tool bars are built: a second call would add the menus again and repeat
// the keys in the tool tips.
void buildMenus(TSimulationWindow& window) {
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    QAction* open = file->addAction(QIcon(QStringLiteral(":/orlix/images/open.png")), QStringLiteral("&Open an Experiment..."));
    open->setObjectName(QStringLiteral("OpenExperimentAction"));
    open->setShortcut(QKeySequence::Open);
    QObject::connect(open, &QAction::triggered, &window, &TSimulationWindow::openExperimentPage);
    file->addSeparator();
    entry(file, QStringLiteral("&Save the Nest..."), {named(window, "SaveNestBtn")}, QKeySequence::Save);
    // The order is the priority: ExitCreationBtn is clicked only when ExitNestBtn is not in force.
    entry(file, QStringLiteral("&Exit to the Launcher"),
          {named(window, "ExitNestBtn"), named(window, "ExitCreationBtn")});
    file->addSeparator();
    addExportEntries(window, file);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"));
    quit->setObjectName(QStringLiteral("QuitAction"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, &window, &QWidget::close);

    QMenu* run = bar->addMenu(QStringLiteral("&Simulation"));
    run->setObjectName(QStringLiteral("SimulationMenu"));
    // Start and Pause share the space bar: only one of them is enabled at a time.
    entry(run, QStringLiteral("&Start"), {named(window, "StartBtn")}, QKeySequence(Qt::Key_Space));
    // With both enabled, Qt would find the shortcut ambiguous and trigger neither.
    entry(run, QStringLiteral("&Pause"), {named(window, "PauseBtn")}, QKeySequence(Qt::Key_Space));
    entry(run, QStringLiteral("S&tep"), {named(window, "StepBtn")}, QKeySequence(Qt::Key_F10));
    QAction* keepRunning = run->addAction(QStringLiteral("&Keep Running After the Series"));
    keepRunning->setObjectName(QStringLiteral("KeepRunningAction"));
    keepRunning->setCheckable(true);
    // Set before the connection below, so that loading the stored value does not write it back. A
    // missing setting counts as off.
    keepRunning->setChecked(QSettings().value(QString::fromLatin1(keepRunningKey), false).toBool());
    QObject::connect(keepRunning, &QAction::toggled,
                     [](bool on) { QSettings().setValue(QString::fromLatin1(keepRunningKey), on); });
    entry(run, QStringLiteral("&Record a Movie..."), {named(window, "RecordBtn")}, QKeySequence(Qt::CTRL | Qt::Key_R));
    run->addSeparator();
    entry(run, QStringLiteral("Start the &Experiment"), {named(window, "ExpCreationBtn")});
    run->addSeparator();
    QMenu* tools = run->addMenu(QStringLiteral("&Nest Tools"));
    for (const char* name : {"ObstacleBtn", "BlankBtn", "FoodLocationBtn", "HumidityBtn", "LightBtn", "OutsideBtn"}) {
        QToolButton* tool = named(window, name);
        entry(tools, tool->text(), {tool});
    }

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    entry(view, QStringLiteral("&Graphics"), {named(window, "GraphicsBtn")}, QKeySequence(Qt::CTRL | Qt::Key_1));
    entry(view, QStringLiteral("&Inspect"), {named(window, "InspectBtn")}, QKeySequence(Qt::CTRL | Qt::Key_2));
    entry(view, QStringLiteral("P&opulation"), {named(window, "PopulationBtn")}, QKeySequence(Qt::CTRL | Qt::Key_3));
    entry(view, QStringLiteral("P&lot"), {named(window, "PlotBtn")}, QKeySequence(Qt::CTRL | Qt::Key_4));
    view->addSeparator();
    entry(view, QStringLiteral("&Larger"), {named(window, "ZoomInBtn")}, QKeySequence::ZoomIn);
    entry(view, QStringLiteral("S&maller"), {named(window, "ZoomOutBtn")}, QKeySequence::ZoomOut);
    entry(view, QStringLiteral("&Fit the Window"), {named(window, "ZoomFitBtn")}, QKeySequence(Qt::CTRL | Qt::Key_0));
    view->addSeparator();
    QMenu* toolBars = view->addMenu(QStringLiteral("&Tool Bars"));
    for (const char* name : {"RunControls", "CreationControls", "NestCreationControls", "EventsControls"}) {
        // Hiding a bar here also disables the entries, and so the keys, whose buttons all sit in
        // that bar.
        toolBars->addAction(window.findChild<QToolBar*>(QString::fromLatin1(name))->toggleViewAction());
    }

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    QAction* about = help->addAction(QIcon(QStringLiteral(":/orlix/images/orlix.png")), QStringLiteral("&About Orlix"));
    about->setObjectName(QStringLiteral("AboutAction"));
    QObject::connect(about, &QAction::triggered, &window, [&window] { showAboutBox(&window); });
}

void showAboutBox(QWidget* parent) {
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setWindowTitle(QStringLiteral("About Orlix"));
    box.setIconPixmap(QIcon(QStringLiteral(":/orlix/images/orlix.png")).pixmap(64, 64));
    box.setTextFormat(Qt::RichText);
    // The text is rich text, so the folder is escaped: "a<b" becomes "a&lt;b" and is not read as a
    // tag. One arg call fills all three places in a single pass, so a "%1" within the folder's
    // name stays as it is.
    box.setText(QStringLiteral("<h3>Orlix %1</h3>"
                               "<p>A simulator of social-insect colonies made of autonomous agents.</p>"
                               "<p><b>Licence:</b> %2</p>"
                               "<p><b>Program folder:</b> %3</p>")
                    .arg(QStringLiteral(ORLIX_UI_VERSION), QString::fromLatin1(licence),
                         QString::fromStdString(programDir).toHtmlEscaped()));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
