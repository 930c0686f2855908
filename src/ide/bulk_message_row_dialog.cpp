/*
 * Builds the dialog that turns a comparison and a message into one row of script text. The
 * constructor adds a green panel for the message and a disabled panel with a fixed note to the
 * controls the base class has made, then has the base fill the operation list. When Ok is clicked
 * the base calls BuildLine, which reads the controls as they stand at that moment.
 */
#include "ide/bulk_message_row_dialog.h"
#include "ide/tool_window_support.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

TDlgNewBulkVornMessageRow::TDlgNewBulkVornMessageRow(QWidget* parent)
    : TBulkRowDialogBase(QStringLiteral("New Bulk Vorn Message Row"), parent)
{
    QGroupBox* panel2 = colouredPanel(QStringLiteral("True case"), QColor(192, 220, 192), this);
    edtMessageTrue = new QLineEdit(panel2);
    (new QFormLayout(panel2))->addRow(new QLabel(QStringLiteral("Message"), panel2), edtMessageTrue);
    addPanel(panel2);

    // The note's panel is disabled, so the note takes no focus; its text
    // keeps the info colours in every state, so it stays readable, and its
    // box fits all of its lines.
    auto* panel3 = new QWidget(this);
    panel3->setEnabled(false);
    Memo1 = new QPlainTextEdit(panel3);
    const QStringList note = {QStringLiteral("Note that the logic is usually inverted validation."),
                              QStringLiteral("BulkVornMessage goes through the array until an "),
                              QStringLiteral("expression evaluates to true."),
                              QStringLiteral("In that case, the text is output and evaluation stops.")};
    Memo1->setPlainText(note.join(u'\n'));
    Memo1->setReadOnly(true);
    // The size set below counts one text line for each entry of the note, so a wrapped line would
    // not fit.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette info = Memo1->palette();
    // Without a colour group, setColor sets the role for the active, inactive and disabled states
    // alike.
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    info.setColor(QPalette::Text, info.color(QPalette::ToolTipText));
    Memo1->setPalette(info);
    const QFontMetrics metrics = Memo1->fontMetrics();
    int widest = 0;
    for (const QString& line : note)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The frame and the document's margin on each side, and room for the caret.
    const int margins = 2 * (Memo1->frameWidth() + int(std::ceil(Memo1->document()->documentMargin())));
    // With a frame of 1 and a document margin of 4, margins is 2 * (1 + 4) = 10; four lines spaced
    // 16 apart then give a height of 64 + 10 + 2 = 76.
    Memo1->setFixedSize(widest + margins + Memo1->cursorWidth() + 2,
                        metrics.lineSpacing() * int(note.size()) + margins + 2);
    (new QVBoxLayout(panel3))->addWidget(Memo1);
    addPanel(panel3);
    // Comes last, as it sets the tab order from the layout, which must hold both panels by then.
    FormCreate();
}

QString TDlgNewBulkVornMessageRow::BuildLine() const
{
    const QString operation = cbOperation->currentText();
    // valAlways looks at no property, so its row carries an empty name.
    const QString property = operation == u"valAlways" ? QString() : propertyName;
    // One arg call with all the texts fills the places in a single pass, so a "%1" typed into the
    // message stays as typed.
    return QStringLiteral("[%1, %2, %3, %4, %5, false],")
        .arg(ide::ScriptQuoted(property), operation, FormatValue(edtValue->text()), FormatValue(edtValue2->text()),
             ide::ScriptQuoted(edtMessageTrue->text()));
}
