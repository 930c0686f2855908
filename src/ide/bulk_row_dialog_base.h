#pragma once
// What the bulk validation row and bulk message row dialogs share: the
// property label, the operation with its explanation, the two compare
// values and the Ok and Cancel buttons. A dialog keeps its choices from
// one showing to the next.
#include "ide/tool_windows.h"
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class TBulkRowDialogBase : public QDialog, public IBulkRowDialog {
public:
    QWidget* widget() override { return this; }
    // Centred on the main window.
    int ShowModal() override;

    // A compare value as it goes into a row: "valIgnore" (any case) and
    // Pascal number literals unchanged, anything else as a quoted string.
    static QString FormatValue(const QString& text);

    QPushButton* btnOk;
    QPushButton* Button1;  // Cancel
    QLabel* lblProperty;
    QComboBox* cbOperation;
    QLabel* Label1;
    QGroupBox* Panel4;  // Parameters
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* edtValue;
    QLineEdit* edtValue2;
    QLabel* lblInfo;

    void cbOperationSelect();
    void btnOkClick();

protected:
    explicit TBulkRowDialogBase(const QString& caption, QWidget* parent);
    // The operation list, "valEquals" chosen with its value fields.
    void FormCreate();
    void showEvent(QShowEvent* event) override;
    // The row of the current choices.
    virtual QString BuildLine() const = 0;
    // Adds a dialog's own panels above the parameters.
    void addPanel(QWidget* panel);
    static QGroupBox* colouredPanel(const QString& caption, const QColor& colour, QWidget* parent);

private:
    void EnableValue();
    void EnableValueRange();
    void DisableValues();
    QVBoxLayout* m_panels;
};
