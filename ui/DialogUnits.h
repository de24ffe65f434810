#pragma once
// Dialog units to pixels for a dialog font: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height.
#include <QFont>
#include <QRect>

// The dialogs' font: the templates ask for "MS Sans Serif" 8 pt, which Linux does not
// have, so the desktop's sans-serif at the same size stands in.
QFont DialogFont();

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    int ToPixelsX(int nDu) const;
    int ToPixelsY(int nDu) const;
    QRect ToPixels(int x, int y, int cx, int cy) const;

    int m_nBaseX;  // average character width, pixels
    int m_nBaseY;  // character height, pixels
};
