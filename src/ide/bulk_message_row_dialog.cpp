#include "ide/bulk_message_row_dialog.h"
#include "ide/tool_window_support.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TDlgNewBulkVornMessageRow::TDlgNewBulkVornMessageRow(QWidget* parent)
    : TBulkRowDialogBase(QStringLiteral("New Bulk Vorn Message Row"), parent)
{
    QGroupBox* panel2 = colouredPanel(QStringLiteral("True case"), QColor(192, 220, 192), this);
    edtMessageTrue = new QLineEdit(panel2);
    (new QFormLayout(panel2))->addRow(new QLabel(QStringLiteral("Message"), panel2), edtMessageTrue);
    addPanel(panel2);

    auto* panel3 = new QWidget(this);
    panel3->setEnabled(false);
    Memo1 = new QPlainTextEdit(panel3);
    Memo1->setPlainText(QStringLiteral("Note that the logic is usually inverted validation.\n"
                                       "BulkVornMessage goes through the array until an \n"
                                       "expression evaluates to true.\n"
                                       "In that case, the text is output and evaluation stops."));
    Memo1->setBackgroundRole(QPalette::ToolTipBase);
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 5);
    (new QVBoxLayout(panel3))->addWidget(Memo1);
    addPanel(panel3);
    FormCreate();
}

QString TDlgNewBulkVornMessageRow::BuildLine() const
{
    const QString operation = cbOperation->currentText();
    const QString property = operation == u"valAlways" ? QString() : propertyName;
    return QStringLiteral("[%1, %2, %3, %4, %5, false],")
        .arg(ide::ScriptQuoted(property), operation, FormatValue(edtValue->text()), FormatValue(edtValue2->text()),
             ide::ScriptQuoted(edtMessageTrue->text()));
}
