// The main window's script templates and clipboard exchange: scripts travel
// as JSON texts of the expressions and audit-script models; ready-made lines
// go into the editor through the clipboard.
#include "ide/main_window.h"

#include "domain/models/script_expressions.h"
#include "editor/view/scripteditor.h"
#include "engine/scripter.h"
#include "ide/tool_window_support.h"
#include "platform/json/json_model.h"
#include "platform/rtl/exceptions.h"
#include "project/project.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTableWidget>

#include <algorithm>

namespace {

const char* const kAuditStepTemplate[] = {
    "// vorn interface for audit step scripts",
    "// handle audit script all state evaluations",
    "function HandleState;",
    "begin",
    "    State.isEnabled := true;",
    "    State.isCompleted := true;",
    "    State.isVisible := true;",
    "    State.isLeftButtonVisible := true;",
    "    State.isRightButtonVisible := true;",
    "    State.isinfoButtonVisible := true;",
    "    State.leftButtonText := 'left button';",
    "    State.rightButtonText := 'right button';",
    "    State.infoButtonText := 'info...';",
    "    State.leftButtonGlyph := 'C';",
    "    State.rightButtonGlyph := 'X';",
    "    State.infoButtonGlyph := 'q';",
    "end;",
    "",
    "// handle the audit step onclicked event (right button)",
    "procedure HandleClicked;",
    "begin",
    "    //DynamicUIConfiguration.isEnabledPhotoButton := true;",
    "end;",
    "",
    "// handle the audit step onclicked event (left button)",
    "procedure HandleClickedLeft;",
    "begin",
    "",
    "end;",
    "",
    "// handle the audit step onclicked event (info button)",
    "procedure HandleClickedInfo;",
    "begin",
    "    vorn.OpenInfo;",
    "end;",
};

const char* const kExpressionTemplate[] = {
    "// vorn interface for item expression scripts",
    "// handle the main calculation function",
    "procedure Calculate(changedProperty);",
    "var",
    "    validationArray",
    "    vornMessageArray",
    "begin",
    "    // Use the context menu of the properties to create validation lines",
    "    validationArray := ",
    "    [",
    "    ];",
    "    vorn.BulkValidation(validationArray);",
    "    ",
    "    ",
    "    // Use the context menu of the properties to create vorn message lines",
    "    vornMessageArray := ",
    "    [",
    "    ];",
    "    vorn.BulkVornMessage(vornMessageArray, 'VORN Message');",
    "end;",
    "",
    "// handle the IsComplete funcition (if required)",
    "function IsComplete : boolean;",
    "begin",
    "    result := true;",
    "end;",
};

template<size_t N>
QStringList linesOf(const char* const (&lines)[N])
{
    QStringList r;
    for (const char* l : lines)
        r << QString::fromLatin1(l);
    return r;
}

// The flags an expression script carries to and from the clipboard (the
// project keeps the same names).
template<class From, class To>
void copyScriptFlags(const From& f, To& t)
{
    t.importBasicFileData = f.importBasicFileData;
    t.importCompleteFileData = f.importCompleteFileData;
    t.isJSONResult = f.isJSONResult;
    t.evaluateOnAddToArea = f.evaluateOnAddToArea;
    t.evaluateOnBeforeItemDeleting = f.evaluateOnBeforeItemDeleting;
    t.evaluateOnItemInfoButton = f.evaluateOnItemInfoButton;
    t.evaluateOnItemInfoClose = f.evaluateOnItemInfoClose;
    t.evaluateOnItemInfoOpen = f.evaluateOnItemInfoOpen;
    t.evaluateOnProposalCalculation = f.evaluateOnProposalCalculation;
    t.evaluateOnItemInfoPropertyChange = f.evaluateOnItemInfoPropertyChange;
    t.evaluateOnFTSiteAssessmentData = f.evaluateOnFTSiteAssessmentData;
    t.evaluateOnFTProposalData = f.evaluateOnFTProposalData;
    t.evaluateOnFTInstallationData = f.evaluateOnFTInstallationData;
    t.evaluateOnFTVerificationData = f.evaluateOnFTVerificationData;
    t.evaluateOnFTSiteAssessmentDataNoTransformations = f.evaluateOnFTSiteAssessmentDataNoTransformations;
    t.evaluateOnFTInstallationDataNoTransformations = f.evaluateOnFTInstallationDataNoTransformations;
    t.evaluateOnFTVerificationDataNoTransformations = f.evaluateOnFTVerificationDataNoTransformations;
    t.evaluateOnFTCallbackNoTransformations = f.evaluateOnFTCallbackNoTransformations;
}

QString clipboardText() { return QGuiApplication::clipboard()->text(); }

} // namespace

// --------------------------------------------------------------------------- helpers

void TFormMain::replaceScript(const QStringList& lines)
{
    TScrCustomMemo& m = ScrMemo1->Memo();
    QStringList text;
    for (QString line : lines) {
        // As the editor takes lines it is given.
        if (m.TrimTrailingSpaces)
            while (line.endsWith(u' '))
                line.chop(1);
        text << line;
    }
    replaceEditorText(text.join(QStringLiteral("\r\n")));
}

void TFormMain::replaceEditorText(const QString& text)
{
    // One edit the user can take back with Undo; until then the editor holds
    // unsaved work, which closing or loading offers to save.
    TScrCustomMemo& m = ScrMemo1->Memo();
    m.BeginUpdate();
    m.SelectAll();
    m.SetSelection(text);
    for (int line = 0; line < m.LineCount(); ++line)
        m.SetModifiedStateInt(line, lmModified);
    m.SetCursor(0, 0);
    if (m.CodeFoldingEnabled())
        m.AutoCodeFold();
    m.EndUpdate();
    ScrMemo1->Refresh();
    FModified = true;
    FLastModifiedAnswer = 0;
    setScripterSource(m.Lines().ToStringList());
}

void TFormMain::PutScript(const QString& script)
{
    replaceEditorText(script);
}

void TFormMain::pasteText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    ScrMemo1->Memo().PasteFromClipBoard();
    ScrMemo1->Refresh();
    ScrMemo1->setFocus();
}

// --------------------------------------------------------------------------- templates

void TFormMain::acCreateAuditScriptInterfaceExecute() { replaceScript(linesOf(kAuditStepTemplate)); }

void TFormMain::actCreateExpressionScriptInterfaceExecute() { replaceScript(linesOf(kExpressionTemplate)); }

// --------------------------------------------------------------------------- clipboard exchange

void TFormMain::acCopyToClipboardExecute()
{
    Expressions e;
    copyScriptFlags(*m_project, e);
    e.isStoreResultInItem = false;
    e.evaluateOnItemInfoButtonText = QStringLiteral("Evaluate");
    e.evaluateOnIsCompleteQuery = false;
    e.isExisting = false;
    auto* script = new ScriptExpression();
    script->script = editorText();
    e._scriptExpressions.push_back(script);
    QGuiApplication::clipboard()->setText(json::ObjectToJson(&e));
}

void TFormMain::acCopyAuditStepScriptToClipboardExecute()
{
    AuditScriptExpression a;
    a.script = editorText();
    QGuiApplication::clipboard()->setText(json::ObjectToJson(&a));
}

void TFormMain::acGetAuditScriptFromClipboardExecute()
{
    const QString text = clipboardText();
    if (text.isEmpty())
        return;
    AuditScriptExpression a;
    json::JsonToObject(&a, text);  // raises for a text that is no JSON object
    m_project->currentScript = a.script;
    replaceEditorText(m_project->currentScript);
}

void TFormMain::acGetScriptFromClipboardExecute()
{
    const QString text = clipboardText();
    if (text.isEmpty())
        return;
    Expressions e;
    json::JsonToObject(&e, text);
    if (!e._scriptExpressions.empty() && e._scriptExpressions.front()) {
        m_project->currentScript = e._scriptExpressions.front()->script;
        replaceEditorText(m_project->currentScript);
    }
    copyScriptFlags(e, *m_project);
    SetDebugOptionsFromProject();
}

void TFormMain::actInsertStringListAsArrayExecute()
{
    QString text = clipboardText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line break ends the last line; it starts no new one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The last element has no comma after it: the script language allows
    // none before the closing bracket.
    QString out = QStringLiteral("   Arr := [\r\n");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        l.replace(u'\'', u'"');
        out += QStringLiteral("'") + l + (i + 1 < lines.size() ? QStringLiteral("',\r\n") : QStringLiteral("'\r\n"));
    }
    out += QStringLiteral("   ];\r\n");
    pasteText(out);
}

// --------------------------------------------------------------------------- property popups

void TFormMain::acUseSelectedPropertyExecute()
{
    QString value;
    const QString key = selectedKey(vleDebugProperties, &value);
    if (key.isEmpty())
        return;
    if (!key.startsWith(QLatin1String("Internal.SExpressions"), Qt::CaseInsensitive)) {
        pasteText(QStringLiteral("VORN.GetProperty(%1)").arg(ide::ScriptQuoted(key)));
        return;
    }
    if (value.isEmpty() || value == QLatin1String("null")) {
        QMessageBox::information(this, QStringLiteral("Information"), QStringLiteral("The selected SExpressions is empty."));
        return;
    }
    Expressions e;
    json::JsonToObject(&e, value);
    if (e._scriptExpressions.empty() || !e._scriptExpressions.front()) {
        QMessageBox::information(this, QStringLiteral("Information"),
                                 QStringLiteral("The selected SExpressions does not contain script data."));
        return;
    }
    if (ScrMemo1->Memo().Modified()) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Confirm"),
            QStringLiteral("The current script is modified.\nDo you want to overwrite it with the sexpression script?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
    }
    replaceEditorText(e._scriptExpressions.front()->script);
    m_project->importBasicFileData = e.importBasicFileData;
    m_project->importCompleteFileData = e.importCompleteFileData;
    m_project->isChanged = true;
    FillDebugProperties();
}

void TFormMain::acSelectedPropertyUseSetExecute()
{
    const QString key = selectedKey(vleDebugProperties);
    if (key.isEmpty())
        return;
    if (key.startsWith(QLatin1String("Internal.SExpressions"), Qt::CaseInsensitive)) {
        QMessageBox::information(this, QStringLiteral("Information"), QStringLiteral("SExpressions cannot be set."));
        return;
    }
    pasteText(QStringLiteral("VORN.SetProperty(%1, newValue)").arg(ide::ScriptQuoted(key)));
}

void TFormMain::createBulkRow(IBulkRowDialog* dialog)
{
    const QString key = selectedKey(vleDebugProperties);
    if (key.isEmpty() || !dialog)
        return;
    dialog->propertyName = key;
    if (dialog->ShowModal() == QDialog::Accepted)
        insertArrayRow(dialog->line);
}

void TFormMain::insertArrayRow(QString row)
{
    // A row ends with a comma, so that rows pasted one after the other form
    // an array literal's elements; the script language allows no comma
    // before the closing bracket, though. A row pasted before the closing
    // bracket goes without its comma, and the element before it, a row
    // pasted there before, gets one.
    TScrCustomMemo& m = ScrMemo1->Memo();
    int x = m.CurX();
    const int y = m.CurY();
    auto blank = [](QChar c) { return c.isSpace(); };
    QChar next;
    for (int l = y; l < m.LineCount() && next.isNull(); ++l) {
        const QString text = m.Line(l);
        for (qsizetype i = l == y ? x : 0; i < text.size(); ++i)
            if (!blank(text[i])) {
                next = text[i];
                break;
            }
    }
    if (next == u']' && row.endsWith(u',')) {
        row.chop(1);
        for (int l = y; l >= 0; --l) {
            const QString text = m.Line(l);
            qsizetype i = std::min<qsizetype>(l == y ? x : text.size(), text.size()) - 1;
            while (i >= 0 && blank(text[i]))
                --i;
            if (i < 0)
                continue;
            if (text[i] != u'[' && text[i] != u',') {
                // The comma and the row go in as one edit, which one Undo
                // takes back whole: the blanks between the element and the
                // caret are replaced by themselves with the comma before them.
                const int endX = std::min<int>(x, int(m.Line(y).size()));
                const TSelectionMode mode = m.SelectionMode();
                m.SetSelectionMode(smText);
                m.SelStartX = int(i) + 1;
                m.SelStartY = l;
                m.SelEndX = endX;
                m.SelEndY = y;
                pasteText(QStringLiteral(",") + m.Selection() + QString(x - endX, u' ') + row);
                m.SetSelectionMode(mode);
                // The span was selected here, not by the user: its undo
                // leaves the caret where it stood, with nothing selected,
                // so the next key cannot replace the restored line break.
                TVuvUndoList& undo = m.UndoList();
                if (undo.Pos() == 0 && undo.Count() >= 2 && undo.Get(0)->FLinkedUndo)
                    if (auto* span = dynamic_cast<TDeleteBufUndo*>(undo.Get(1))) {
                        span->FUndoCurX0 = span->FUndoSelStartX = span->FUndoSelEndX = x;
                        span->FUndoCurY0 = span->FUndoSelStartY = span->FUndoSelEndY = y;
                    }
                // The clipboard holds the row, as after any other row.
                QGuiApplication::clipboard()->setText(row);
                return;
            }
            break;
        }
    }
    pasteText(row);
}

void TFormMain::pmExpressionsViewUseClick()
{
    QString value;
    const QString key = selectedKey(vleSExpressions, &value);
    if (key.isEmpty() || !FormViewExpressions)
        return;
    // The new definition is read before the shown one goes: one that does
    // not read leaves the viewer as it was.
    auto item = std::make_unique<Expressions>();
    if (!value.isEmpty() && value != QLatin1String("null"))
        json::JsonToObject(item.get(), value);
    FormViewExpressions->id = key;
    FormViewExpressions->item = std::move(item);
    FormViewExpressions->Present();
}
