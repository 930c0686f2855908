/*
 * Builds the dialog that turns a comparison and the look of its two outcomes into one row of
 * script text. The constructor makes a panel for the true case and one for the false case with the
 * same code, then has the base fill the operation list. BuildLine reads the shared controls and
 * the four boxes when Ok is clicked.
 */
#include "ide/bulk_validation_row_dialog.h"
#include "ide/tool_window_support.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TDlgNewBulkValidationRow::TDlgNewBulkValidationRow(QWidget* parent)
    : TBulkRowDialogBase(QStringLiteral("New Bulk Validation Row"), parent)
{
    const QStringList colours = QStringLiteral(
        "valDefault valDontChange CorvaneBrandGreen CorvaneLightGreen CorvanePrimaryBlue CorvaneLightBlue "
        "CorvaneDarkGray CorvaneMediumGray CorvaneLightGray CorvaneVeryLightGray CorvaneDangerRed "
        "CorvaneActiveYellow").split(u' ');
    const QStringList visibilities = {QStringLiteral("valTrue"), QStringLiteral("valFalse"),
                                      QStringLiteral("valDontChange")};
    // The boxes are passed as references to pointers, so each call sets the two members of its
    // case.
    auto casePanel = [&](const QString& caption, const QColor& colour, QComboBox*& colourBox, QComboBox*& visibilityBox) {
        QGroupBox* panel = colouredPanel(caption, colour, this);
        colourBox = new QComboBox(panel);
        colourBox->setEditable(true);  // any colour name may be typed
        colourBox->addItems(colours);
        colourBox->setCurrentIndex(0);
        visibilityBox = new QComboBox(panel);
        visibilityBox->addItems(visibilities);
        visibilityBox->setCurrentIndex(0);
        auto* form = new QFormLayout(panel);
        form->addRow(new QLabel(QStringLiteral("Color"), panel), colourBox);
        form->addRow(new QLabel(QStringLiteral("Visibility"), panel), visibilityBox);
        addPanel(panel);
    };
    casePanel(QStringLiteral("True case"), QColor(192, 220, 192), cbColorTrue, cbVisibilityTrue);
    casePanel(QStringLiteral("False case"), QColor(233, 150, 122), cbColorFalse, cbVisibilityFalse);
    // Needs both panels in the layout, since the tab order is taken from it.
    FormCreate();
}

QString TDlgNewBulkValidationRow::BuildLine() const
{
    // Both colours come before both visibilities, unlike the panels, which pair them by case.
    // Colours go in unquoted, as script names: untouched boxes give valDefault, valDefault,
    // valTrue, valTrue at the end of the row.
    return QStringLiteral("[%1, %2, %3, %4, %5, %6, %7, %8],")
        .arg(ide::ScriptQuoted(propertyName), cbOperation->currentText(), FormatValue(edtValue->text()),
             FormatValue(edtValue2->text()), cbColorTrue->currentText(), cbColorFalse->currentText(),
             cbVisibilityTrue->currentText(), cbVisibilityFalse->currentText());
}
