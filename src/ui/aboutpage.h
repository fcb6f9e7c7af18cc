#pragma once
// The launcher's first page: the program's picture, its version and the way to the About box.

#include <QWidget>

class TAboutPage : public QWidget {
    Q_OBJECT
public:
    explicit TAboutPage(QWidget* parent = nullptr);
};
