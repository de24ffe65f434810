/*
 * Returns one fixed string naming the target product and installer release.
 */
#include "ui/InstallerVersion.h"

QString InstallerVersionText()
{
    return QStringLiteral("Ziduruzer T2v Installer Version 3.09");
}
