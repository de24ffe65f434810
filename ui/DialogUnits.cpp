/*
 * Converts dialog units to pixels from a font's measured base sizes: the constructor measures
 * once, and each conversion scales by base/4 or base/8 with rounding.
 */
#include "ui/DialogUnits.h"

#include <QFontMetrics>

QFont DialogFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

namespace {

// Windows defines the average width over the Latin letters, not from the font's own table.
int AverageCharWidth(const QFontMetrics& metrics)
{
    const QString strLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int nTotal = metrics.horizontalAdvance(strLetters);
    // nTotal / 26 is twice the average over 52 letters; adding 1 and halving rounds it, so a total
    // of 338 pixels gives 13, then 7.
    return (nTotal / 26 + 1) / 2;
}

int MulDiv(int nValue, int nMul, int nDiv)
{
    const long long nProduct = static_cast<long long>(nValue) * nMul;
    // Halves round away from zero: 5 units at base 6 is 30/4 = 7.5, giving (30+2)/4 = 8, and -5
    // gives -8.
    const long long nHalf = nProduct >= 0 ? nDiv / 2 : -(nDiv / 2);
    return static_cast<int>((nProduct + nHalf) / nDiv);
}

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    m_nBaseX = AverageCharWidth(metrics);
    m_nBaseY = metrics.height();
}

int CDialogUnits::ToPixelsX(int nDu) const
{
    return MulDiv(nDu, m_nBaseX, 4);
}

int CDialogUnits::ToPixelsY(int nDu) const
{
    return MulDiv(nDu, m_nBaseY, 8);
}

QRect CDialogUnits::ToPixels(int x, int y, int cx, int cy) const
{
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(cx), ToPixelsY(cy));
}
