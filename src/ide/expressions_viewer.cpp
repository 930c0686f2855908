/*
 * Builds the window and moves an expression definition through it. Present() fills the flag list,
 * the expression list and the editor from item; picking an expression leads to ShowParseTree(),
 * which rebuilds the tree through the mutually recursive AddExpressionNode() and AddOperandNode()
 * and puts the generated script in the editor. The editor is the shared hand-over point: the copy
 * button and the put button both take their text from it. The put button also writes the ticked
 * flags to the current project, matching list rows to the flags table by position.
 */
#include "ide/expressions_viewer.h"
#include "domain/models/script_expressions.h"
#include "editor/model/styler.h"
#include "editor/view/scripteditor.h"
#include "ide/expression_script.h"
#include "ide/tool_window_support.h"
#include "platform/json/json_model.h"
#include "platform/rtl/exceptions.h"
#include "project/project.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The flags shown, in order, each read from the definition and written to
// the project member of the same name.
struct Flag {
    const char* name;
    // Pointers to members let one loop handle all flags: Present() reads through this one, and the
    // put button writes through the next.
    bool Expressions::*definition;
    bool TProject::*project;
};

constexpr Flag flags[] = {
    {"importBasicFileData", &Expressions::importBasicFileData, &TProject::importBasicFileData},
    {"importCompleteFileData", &Expressions::importCompleteFileData, &TProject::importCompleteFileData},
    {"isJSONResult", &Expressions::isJSONResult, &TProject::isJSONResult},
    {"evaluateOnAddToArea", &Expressions::evaluateOnAddToArea, &TProject::evaluateOnAddToArea},
    {"evaluateOnItemInfoButton", &Expressions::evaluateOnItemInfoButton, &TProject::evaluateOnItemInfoButton},
    {"evaluateOnItemInfoClose", &Expressions::evaluateOnItemInfoClose, &TProject::evaluateOnItemInfoClose},
    {"evaluateOnProposalCalculation", &Expressions::evaluateOnProposalCalculation,
     &TProject::evaluateOnProposalCalculation},
    {"evaluateOnItemInfoPropertyChange", &Expressions::evaluateOnItemInfoPropertyChange,
     &TProject::evaluateOnItemInfoPropertyChange},
};

// The layout makes label and content children of the new panel, so widgets passed in without a
// parent, such as tvParseTree, get their owner here.
QWidget* labelled(QWidget* parent, QLabel* label, QWidget* content)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(content);
    return panel;
}

} // namespace

TFormViewExpressions::TFormViewExpressions(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("FormViewExpressions"));
    resize(732, 802);

    auto* panel2 = new QWidget(this);
    panel2->setFixedHeight(241);
    Label4 = new QLabel(QStringLiteral("Flags"), panel2);
    clbFlags = new QListWidget(panel2);
    Label1 = new QLabel(QStringLiteral("Parse Tree Expressions"), panel2);
    lbParseTreeExpressions = new QListWidget(panel2);
    auto* upper = new QHBoxLayout(panel2);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->addWidget(labelled(panel2, Label4, clbFlags));
    upper->addWidget(labelled(panel2, Label1, lbParseTreeExpressions), 1);

    PanelSplitter1 = new QSplitter(Qt::Vertical, this);
    Label2 = new QLabel(QStringLiteral("Parse Tree of selected item"));
    tvParseTree = new QTreeWidget;
    tvParseTree->setHeaderLabel(QStringLiteral("Parse Tree"));
    Label3 = new QLabel(QStringLiteral("Converted Parse Tree and Script"));
    ScrMemo1 = new ScriptEditor;
    // Owned by the window; the editor is handed only the bare pointer below.
    ScrPascalMemoStyler1 = std::make_unique<editor::TScrPascalMemoStyler>();
    ScrPascalMemoStyler1->BlockStart = QStringLiteral("begin,try,case,class,record,interface");
    PanelSplitter1->addWidget(labelled(PanelSplitter1, Label2, tvParseTree));
    PanelSplitter1->addWidget(labelled(PanelSplitter1, Label3, ScrMemo1));
    {
        TScrCustomMemo& m = ScrMemo1->Memo();
        m.SetSyntaxStyles(ScrPascalMemoStyler1.get());
        m.SetCodeFoldingEnabled(false);
        m.SetWordWrap(editor::wwNone);
        m.ShowRightMargin = true;
        // a light border and a white gutter with grey numbers in a smaller
        // font; the completion list in a larger one
        m.BorderStyle = editor::bsSingle;
        m.BorderColor = m.GutterBorderColor = editor::TColor(0xA3A3A3);
        m.Gutter.GutterColor = editor::clWhite;
        m.Gutter.LineNumberTextColor = editor::TColor(0x3B3B3B);
        m.Gutter.Font.Size = 9;
        m.SelColor = editor::clWhite;
        m.SelBkColor = editor::clNavy;
        m.AutoCompletion.StartToken = QStringLiteral("(.");
        m.AutoCompletion.Font.Size = 11;
        ScrMemo1->UpdateFont();
        ScrMemo1->Refresh();
        // The editor's own popup: a letter for each entry, Shift+F10 opens it.
        ScrMemo1->OnCustomizeContextMenu = [](int, int, QMenu* menu) { ide::GiveMenuLetters(menu->actions()); };
        ide::ShiftF10OpensContextMenu(ScrMemo1);
    }

    btnConvertToScript = new QPushButton(QStringLiteral("Copy Script to clipboard"), this);
    btnConvertAllExpressionsToOneScript = new QPushButton(QStringLiteral("Convert all Expressions to one script"), this);
    btnConvertAllExpressionsAndPutIntoScript =
        new QPushButton(QStringLiteral("Convert all Expressions and put into script"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnConvertToScript);
    buttons->addWidget(btnConvertAllExpressionsToOneScript);
    buttons->addWidget(btnConvertAllExpressionsAndPutIntoScript);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel2);
    layout->addWidget(PanelSplitter1, 1);
    layout->addLayout(buttons);

    auto guarded = [this](void (TFormViewExpressions::*slot)()) {
        return ide::GuardedSlot(this, [this, slot] { (this->*slot)(); });
    };
    // Clicking the row that is already current raises no row change, yet must bring its tree and
    // script back after the editor was given something else; hence both signals are connected.
    connect(lbParseTreeExpressions, &QListWidget::itemClicked, this,
            guarded(&TFormViewExpressions::lbParseTreeExpressionsClick));
    connect(lbParseTreeExpressions, &QListWidget::currentRowChanged, this, [this] {
        // While Present() fills the list, the row changes it causes are ignored; it shows the
        // first tree itself.
        if (!m_filling)
            ide::Guarded(this, [this] { lbParseTreeExpressionsClick(); });
    });
    connect(btnConvertToScript, &QPushButton::clicked, this, guarded(&TFormViewExpressions::btnConvertToScriptClick));
    connect(btnConvertAllExpressionsToOneScript, &QPushButton::clicked, this,
            guarded(&TFormViewExpressions::btnConvertAllExpressionsToOneScriptClick));
    connect(btnConvertAllExpressionsAndPutIntoScript, &QPushButton::clicked, this,
            guarded(&TFormViewExpressions::btnConvertAllExpressionsAndPutIntoScriptClick));
    ide::CloseOnEscape(this, {ScrMemo1});
}

// The body runs before the members are destroyed and before the base class deletes its children.
// Deleting the editor here also takes it out of its parent, so it is not deleted a second time.
TFormViewExpressions::~TFormViewExpressions()
{
    // The editor goes before the styler it uses.
    delete ScrMemo1;
}

// Replaces the whole text. An entry may itself hold several lines: Present() passes a stored
// script as a single one.
void TFormViewExpressions::setEditorLines(const QStringList& lines)
{
    ScrMemo1->Memo().SetText(lines.join(QStringLiteral("\r\n")));
    ScrMemo1->Refresh();
}

void TFormViewExpressions::Present()
{
    setWindowTitle(QStringLiteral("Content of %1").arg(id));
    // Without an item only the title changes, and the window is shown with the content it had.
    if (item) {
        m_filling = true;
        clbFlags->clear();
        for (const Flag& f : flags) {
            // Creating the entry with the list as parent appends it, so row i stands for flags[i];
            // the put handler relies on that order.
            auto* entry = new QListWidgetItem(QString::fromLatin1(f.name), clbFlags);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState((*item).*f.definition ? Qt::Checked : Qt::Unchecked);
        }
        lbParseTreeExpressions->clear();
        for (const Expression* e : item->_expressions)
            lbParseTreeExpressions->addItem(json::ObjectToJson(e));
        // The order decides what the editor shows: this writes the script of the first expression,
        // and a stored script, if there is one, then replaces it. With no expressions, index 0 is
        // out of range and gives an empty tree.
        ShowParseTree(0);
        if (!item->_expressions.empty())
            lbParseTreeExpressions->setCurrentRow(0);
        if (!item->_scriptExpressions.empty() && item->_scriptExpressions.front())
            setEditorLines({item->_scriptExpressions.front()->script});
        m_filling = false;
    }
    ide::ShowToolWindow(this);
}

void TFormViewExpressions::lbParseTreeExpressionsClick()
{
    // Goes by the selection, not the current row, and keeps the shown tree when nothing is
    // selected.
    const QList<QListWidgetItem*> selected = lbParseTreeExpressions->selectedItems();
    if (selected.isEmpty())
        return;
    ShowParseTree(lbParseTreeExpressions->row(selected.front()));
}

// The new node belongs to its parent or, without one, to the tree as a top-level entry.
QTreeWidgetItem* TFormViewExpressions::addNode(QTreeWidgetItem* parent, const QString& text)
{
    return parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tvParseTree, {text});
}

// Adds the operator as a node with one child for each operand present and known: a + of variable w
// and literal 2 gives + with "Variable: w" and "Value: 2" below it. An unknown operator adds
// nothing and returns null, which callers must expect.
QTreeWidgetItem* TFormViewExpressions::AddExpressionNode(const Expression* expression, QTreeWidgetItem* parent)
{
    if (!expression)
        return addNode(parent, QStringLiteral("Error: expression not asigned"));
    const QString& op = expression->_operator;
    const int count = ide::OperandCount(op);
    if (count == 0)
        return nullptr;
    QTreeWidgetItem* node = addNode(parent, op);
    const Operand* operands[] = {expression->_operand1, expression->_operand2, expression->_operand3};
    for (int i = 0; i < count; ++i)
        AddOperandNode(operands[i], node);
    return node;
}

// Nested expressions go back to AddExpressionNode(), so the tree is as deep as the expression. An
// operand of another type adds no node.
void TFormViewExpressions::AddOperandNode(const Operand* operand, QTreeWidgetItem* parent)
{
    if (!operand)
        addNode(parent, QStringLiteral("Error: operand not assigned"));
    else if (operand->_type == u"variable")
        addNode(parent, QStringLiteral("Variable: ") + operand->_variable);
    else if (operand->_type == u"literal")
        addNode(parent, QStringLiteral("Value: ") + operand->_literal);
    else if (operand->_type == u"expression")
        AddExpressionNode(operand->_expression, parent);
}

void TFormViewExpressions::ShowParseTree(int index)
{
    // Painting is off while the tree is rebuilt and must be switched on again below.
    tvParseTree->setUpdatesEnabled(false);
    tvParseTree->clear();
    tvParseTree->setColumnCount(1);
    tvParseTree->setHeaderLabel(QStringLiteral("Parse Tree"));
    if (item && index >= 0 && index < static_cast<int>(item->_expressions.size())) {
        const Expression* e = item->_expressions[size_t(index)];
        QTreeWidgetItem* root = AddExpressionNode(e, nullptr);
        // For an unknown operator root is null, and this line becomes a top-level entry.
        if (item->isStoreResultInItem)
            addNode(root, QStringLiteral("Result Storage Property: ") + (e ? e->resultStoragePropertyName : QString()));
    }
    tvParseTree->expandAll();
    tvParseTree->setUpdatesEnabled(true);
    // Runs for an index outside the list too; the script then says that the parse tree is empty.
    if (item)
        setEditorLines(ide::ParseTreeScript(*item, index));
}

void TFormViewExpressions::btnConvertToScriptClick()
{
    ide::SetClipboardText(ScrMemo1->Memo().Text());
}

void TFormViewExpressions::btnConvertAllExpressionsToOneScriptClick()
{
    // Cleared first, so that without an item no old script is left behind.
    ScrMemo1->Memo().Clear();
    if (item)
        setEditorLines(ide::ConvertAllExpressions(*item));
    ScrMemo1->Refresh();
}

void TFormViewExpressions::btnConvertAllExpressionsAndPutIntoScriptClick()
{
    // The conversion comes first and is visible in the editor even when there is no main window to
    // take it.
    btnConvertAllExpressionsToOneScriptClick();
    if (!FormMain)
        return;
    TProject* project = FormMain->currentProject();
    const QString text = ScrMemo1->Memo().Text();
    // An empty script is not put into the main editor, but the flags below are still written.
    if (!text.isEmpty()) {
        // An edited script is replaced only when the user agrees.
        ScriptEditor* mainEditor = FormMain->scriptEditor();
        // Any answer but Yes throws, which skips the script, the flags and everything else below.
        if (mainEditor && mainEditor->Memo().Modified() &&
            QMessageBox::question(this, windowTitle(),
                                  QStringLiteral("The current script is modified.\r\n"
                                                 "Do you want to overwrite it with the sexpression script?"),
                                  QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
            throw EAbort(QString());
        FormMain->PutScript(text);
        if (project)
            project->isChanged = true;
    }
    // Both bounds matter: the list is empty until an item has been presented. Row 2, when ticked,
    // sets the project's isJSONResult to true.
    if (project)
        for (int i = 0; i < clbFlags->count() && i < static_cast<int>(std::size(flags)); ++i)
            (*project).*flags[i].project = clbFlags->item(i)->checkState() == Qt::Checked;
    FormMain->FillDebugProperties();
}
