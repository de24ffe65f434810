#pragma once
// The installer's icons (128 application, 132 pass, 133 fail), drawn from the SVGs
// embedded in the program.
#include <QIcon>
#include <QPixmap>

constexpr int ICON_SIZE = 32;  // the size of a dialog's static icon, pixels

QPixmap LoadIconPixmap(int nIconId, QSize size = QSize(ICON_SIZE, ICON_SIZE));
QIcon LoadAppIcon(int nIconId);
