/*
 * Both entry points share ShowMessageBox, which runs a modal QMessageBox with a single OK button
 * over pOwner; they differ only in caption and icon, AppMessageBox using the application name and
 * a warning icon.
 */
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>

static void ShowMessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption,
                           QMessageBox::Icon icon)
{
    QMessageBox box(icon, strCaption, strText, QMessageBox::Ok, pOwner);
    box.exec();
}

void AppMessageBox(QWidget* pOwner, const QString& strText)
{
    ShowMessageBox(pOwner, strText, QCoreApplication::applicationName(), QMessageBox::Warning);
}

void OwnedMessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption)
{
    ShowMessageBox(pOwner, strText, strCaption, QMessageBox::NoIcon);
}
