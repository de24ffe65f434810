#pragma once
// Message boxes with the application's name as their caption, as the framework's
// application message box shows them.
#include <QString>

class QWidget;

// Modal; returns when the user has pressed OK.
void AppMessageBox(QWidget* pOwner, const QString& strText);
// The same with a caption of the caller's and no icon.
void OwnedMessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption);
