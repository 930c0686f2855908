/*
 * Lays out the controls that the row dialogs share and keeps the value fields and the explanation
 * in step with the chosen operation. One table drives this: FormCreate fills the list from it, and
 * cbOperationSelect looks the chosen name up in it again. A derived constructor adds its panels
 * with addPanel and then calls FormCreate, since the constructor here leaves the operation list
 * empty. Ok stores the text of the derived BuildLine in line and accepts the dialog, while Cancel
 * rejects it and leaves line as it was.
 */
#include "ide/bulk_row_dialog_base.h"
#include "ide/tool_window_support.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Which compare values an operation takes: the first alone, both, or neither.
enum ValueFields { OneValue, ValueRange, NoValues };

struct Operation {
    // Serves as the list item, as the key cbOperationSelect searches by and as the word the
    // derived dialogs write into the row, so a change here changes the generated script too.
    const char* name;
    ValueFields fields;
    const char* meaning;
    // Null where the meaning says enough; the explanation then ends after it.
    const char* note;
};

// The list shows the operations in this order, and FormCreate selects the first one.
constexpr Operation operations[] = {
    {"valEquals", OneValue, "propertyValue == value", nullptr},
    {"valLess", OneValue, "propertyValue < value", nullptr},
    {"valGreater", OneValue, "propertyValue > value", nullptr},
    {"valNotEqual", OneValue, "propertyValue != value", nullptr},
    {"valLessOrEqual", OneValue, "propertyValue <= value", nullptr},
    {"valGreaterOrEqual", OneValue, "propertyValue >= value", nullptr},
    {"valInRange", ValueRange, "propertyValue in [value, value2]", nullptr},
    {"valNotInRange", ValueRange, "propertyValue not in [value, value2]", nullptr},
    {"valIsNullOrEmpty", NoValues, "propertyValue == Null or propertyValue == '",
     "True if the value is null or an empty string"},
    {"valIsNotNullOrEmpty", NoValues, "propertyValue != Null or propertyValue != '",
     "True if the value is NOT null or NOT an empty string"},
    {"valAlways", NoValues, "True", "Always true, the true case will always be used."},
};

// Fills a value field the operation does not use. FormatValue passes it unquoted, so the row still
// has a word in that place and the entries after it keep their positions.
const QString ignore = QStringLiteral("valIgnore");

} // namespace

TBulkRowDialogBase::TBulkRowDialogBase(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    lblProperty = new QLabel(this);
    lblProperty->setWordWrap(true);
    Label1 = new QLabel(QStringLiteral("Operation"), this);
    cbOperation = new QComboBox(this);
    auto* operationRow = new QHBoxLayout;
    operationRow->addWidget(Label1);
    operationRow->addWidget(cbOperation, 1);

    Panel4 = new QGroupBox(QStringLiteral("Parameters"), this);
    Label2 = new QLabel(QStringLiteral("Compare Value"), Panel4);
    Label3 = new QLabel(QStringLiteral("Compare Value 2"), Panel4);
    edtValue = new QLineEdit(Panel4);
    edtValue2 = new QLineEdit(Panel4);
    auto* parameters = new QGridLayout(Panel4);
    parameters->addWidget(Label2, 0, 0);
    parameters->addWidget(edtValue, 0, 1);
    parameters->addWidget(Label3, 1, 0);
    parameters->addWidget(edtValue2, 1, 1);

    auto* pnlInfo = new QWidget(this);
    pnlInfo->setAutoFillBackground(true);
    pnlInfo->setBackgroundRole(QPalette::ToolTipBase);
    lblInfo = new QLabel(pnlInfo);
    lblInfo->setForegroundRole(QPalette::ToolTipText);
    (new QVBoxLayout(pnlInfo))->addWidget(lblInfo);

    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(Button1);

    // Still empty here, but already placed between the operation and the parameters, so panels
    // added later by a derived constructor appear there.
    m_panels = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProperty);
    layout->addLayout(operationRow);
    layout->addLayout(m_panels);
    layout->addWidget(Panel4);
    layout->addWidget(pnlInfo);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint: it grows and shrinks with the explanation, and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated reports only a choice made by the user; a change of index from code needs its own
    // call of cbOperationSelect, as in FormCreate.
    connect(cbOperation, &QComboBox::activated, this, ide::GuardedSlot(this, [this] { cbOperationSelect(); }));
    connect(btnOk, &QPushButton::clicked, this, ide::GuardedSlot(this, [this] { btnOkClick(); }));
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

int TBulkRowDialogBase::ShowModal() { return ide::ExecOverMainWindow(this); }

void TBulkRowDialogBase::addPanel(QWidget* panel)
{
    m_panels->addWidget(panel);
}

QGroupBox* TBulkRowDialogBase::colouredPanel(const QString& caption, const QColor& colour, QWidget* parent)
{
    auto* panel = new QGroupBox(caption, parent);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    // The palette's Window colour shows only if the panel fills its own background.
    panel->setAutoFillBackground(true);
    return panel;
}

void TBulkRowDialogBase::FormCreate()
{
    for (const Operation& o : operations)
        cbOperation->addItem(QString::fromLatin1(o.name));
    cbOperation->setCurrentIndex(0);
    cbOperationSelect();
    // The dialog's own panels were added after the shared controls.
    ide::TabOrderFollowsLayout(this);
}

void TBulkRowDialogBase::showEvent(QShowEvent* event)
{
    // Read at each showing, so one dialog can serve several properties; propertyName has to be set
    // before the dialog is shown.
    lblProperty->setText(QStringLiteral("Property: '%1'").arg(propertyName));
    QDialog::showEvent(event);
}

void TBulkRowDialogBase::EnableValue()
{
    edtValue->setEnabled(true);
    edtValue2->setEnabled(false);
    // Replaces what a range left here: after valInRange with 1 and 9, choosing valLess puts
    // valIgnore in place of the 9.
    edtValue2->setText(ignore);
}

void TBulkRowDialogBase::EnableValueRange()
{
    // The texts stay, so a second value that held valIgnore keeps it until the user types another.
    edtValue->setEnabled(true);
    edtValue2->setEnabled(true);
}

void TBulkRowDialogBase::DisableValues()
{
    for (QLineEdit* edit : {edtValue, edtValue2}) {
        edit->setEnabled(false);
        edit->setText(ignore);
    }
}

void TBulkRowDialogBase::cbOperationSelect()
{
    // The names are unique in the table, so the first match decides and the loop ends there.
    for (const Operation& o : operations) {
        if (cbOperation->currentText() != QLatin1String(o.name))
            continue;
        switch (o.fields) {
        case OneValue: EnableValue(); break;
        case ValueRange: EnableValueRange(); break;
        case NoValues: DisableValues(); break;
        }
        QString info = QStringLiteral("Operation:\r\n") + QString::fromLatin1(o.meaning);
        if (o.note)
            info += QStringLiteral("\n\r") + QString::fromLatin1(o.note);
        lblInfo->setText(info);
        return;
    }
}

QString TBulkRowDialogBase::FormatValue(const QString& text)
{
    // For example, 5 and VALIGNORE come back just as typed, while abc comes back quoted.
    if (text.compare(ignore, Qt::CaseInsensitive) == 0 || ide::IsPascalNumberLiteral(text))
        return text;
    return ide::ScriptQuoted(text);
}

void TBulkRowDialogBase::btnOkClick()
{
    // Set before accept, which ends the modal loop, so line is ready when ShowModal returns.
    line = BuildLine();
    accept();
}
