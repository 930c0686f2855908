#pragma once
// "New Bulk Vorn Message Row": one row of a BulkVornMessage array for a
// property: the comparison, its values and the message the first matching
// row sets.
#include "ide/bulk_row_dialog_base.h"

class QPlainTextEdit;

class TDlgNewBulkVornMessageRow : public TBulkRowDialogBase {
public:
    explicit TDlgNewBulkVornMessageRow(QWidget* parent = nullptr);

    QLineEdit* edtMessageTrue;
    QPlainTextEdit* Memo1;

protected:
    QString BuildLine() const override;
};
