#pragma once
// A file name given to an open file dialog as a user gives it: typed into
// the dialog's name field. QFileDialog::selectFile leaves that field alone
// while it has the keyboard (it keeps what the user is typing), and whether
// it has it yet depends on when the dialog's activation came, so a test
// that only called selectFile accepted the folder now and then instead of
// the file.
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

inline void typeFileName(QFileDialog* dialog, const QString& name)
{
    // An absolute name opens its folder first, as selectFile does.
    dialog->selectFile(name);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field) << "the file dialog has no name field";
    const QFileInfo file(name);
    field->setText(file.isAbsolute() ? file.fileName() : name);
}
