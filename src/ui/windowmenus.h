#pragma once
// The menu bar of the simulation window (File, Simulation, View, Help): every button of its tool bars
// and of its picture as a menu entry with its keys, and the About box.

class QWidget;
class TSimulationWindow;

// Builds the window's menu bar. An entry clicks its button, and is enabled while the button is enabled
// and its tool bar shown, so that the keys act only in the mode whose tool bar holds the button. Every
// tool button gets a tool tip that names its keys.
void buildMenus(TSimulationWindow& window);

// The About box: the program's version, its licence and the program folder in use.
void showAboutBox(QWidget* parent);
