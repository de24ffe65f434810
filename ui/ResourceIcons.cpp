#include "ui/ResourceIcons.h"

#include <QPainter>
#include <QSvgRenderer>

static void InitIconResources()
{
    // The resources live in a static library: naming the initialiser keeps the linker from
    // dropping them.
    Q_INIT_RESOURCE(icons);
}

QPixmap LoadIconPixmap(int nIconId, QSize size)
{
    InitIconResources();
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(nIconId));
    if (!renderer.isValid())
        return QPixmap();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon LoadAppIcon(int nIconId)
{
    QIcon icon;
    for (int nSize : {16, 32, 48, 64})
        icon.addPixmap(LoadIconPixmap(nIconId, QSize(nSize, nSize)));
    return icon;
}
