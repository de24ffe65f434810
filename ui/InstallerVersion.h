#pragma once
// "<target product> Installer Version <release>": the main window's caption and the about
// box's version line.
#include <QString>

QString InstallerVersionText();
