#pragma once
// "New Bulk Validation Row": one row of a BulkValidation array for a
// property: the comparison, its values and the colour and visibility of
// the true and the false case.
#include "ide/bulk_row_dialog_base.h"

class TDlgNewBulkValidationRow : public TBulkRowDialogBase {
public:
    explicit TDlgNewBulkValidationRow(QWidget* parent = nullptr);

    QComboBox* cbColorTrue;
    QComboBox* cbVisibilityTrue;
    QComboBox* cbColorFalse;
    QComboBox* cbVisibilityFalse;

protected:
    QString BuildLine() const override;
};
