#pragma once
// Expressions viewer: an item's expression definition with its flags, each
// parse tree as JSON and the selected one as a tree, and the script the
// converter makes of them, which can be copied or put into the main
// editor, the scripter and the project together with the flags.
#include "ide/tool_windows.h"
#include <QWidget>
#include <memory>

class Expression;
class Operand;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class ScriptEditor;
namespace editor { class TScrPascalMemoStyler; }

class TFormViewExpressions : public QWidget, public IExpressionsViewer {
public:
    explicit TFormViewExpressions(QWidget* parent = nullptr);
    ~TFormViewExpressions() override;

    QWidget* widget() override { return this; }
    // Fills the window from item and id and shows it.
    void Present() override;

    QListWidget* clbFlags;
    QPushButton* btnConvertToScript;
    QLabel* Label1;
    QListWidget* lbParseTreeExpressions;
    QLabel* Label2;
    QTreeWidget* tvParseTree;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* btnConvertAllExpressionsToOneScript;
    QPushButton* btnConvertAllExpressionsAndPutIntoScript;
    QSplitter* PanelSplitter1;
    ScriptEditor* ScrMemo1;
    std::unique_ptr<editor::TScrPascalMemoStyler> ScrPascalMemoStyler1;

    void lbParseTreeExpressionsClick();
    void btnConvertToScriptClick();
    void btnConvertAllExpressionsToOneScriptClick();
    void btnConvertAllExpressionsAndPutIntoScriptClick();

private:
    void ShowParseTree(int index);
    QTreeWidgetItem* AddExpressionNode(const Expression* expression, QTreeWidgetItem* parent);
    void AddOperandNode(const Operand* operand, QTreeWidgetItem* parent);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text);
    void setEditorLines(const QStringList& lines);
    bool m_filling = false;
};
