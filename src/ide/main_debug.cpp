// The main window's compile, run and debug driver: compiling the editor's
// text, the run and step actions, breakpoints, the execution point, the
// debug hook of a paused run and the enabling of the debug actions.
//
// A paused run keeps the window alive from inside the action that started
// it: the machine calls the debug hook, which handles the window's events.
// Whatever would replace the code the paused machine executes (a new
// source, a compilation) halts the run and waits until the run has unwound.
#include "ide/main_window.h"

#include "domain/case_helpers.h"
#include "domain/models/audit_step_state.h"
#include "editor/view/scripteditor.h"
#include "engine/compiler/script.h"
#include "engine/debug/script_breaks.h"
#include "engine/debug/watches.h"
#include "engine/forms/form_controls.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/instructions.h"
#include "engine/vm/machine.h"
#include "ide/qt_user_interface.h"
#include "ide/script_environment.h"
#include "ide/tool_window_support.h"
#include "ide/watch_list.h"
#include "platform/rtl/exceptions.h"
#include "project/project.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBox>

#include <algorithm>
#include <vector>

// --------------------------------------------------------------------------- compiling

void TFormMain::CompileEditorScript()
{
    if (ScriptRunning()) {
        // The paused machine still executes the old code: compile once it
        // has unwound.
        atScripter1->Halt();
        m_pendingLines = ScrMemo1->Memo().Lines().ToStringList();
        m_pendingSource = true;
        m_pendingCompile = true;
        return;
    }
    atScripter1->Halt();
    // A form script's form file lies beside the project file (in the
    // projects folder while no project file is open), else in the current
    // or the program's folder.
    const QString formFolder = m_project->fileName.isEmpty() ? casehelpers::GetProjectsFolder()
                                                             : QFileInfo(m_project->fileName).absolutePath();
    atScripter1->LibOptions().SetSearchPath({formFolder, QStringLiteral("$(CURDIR)"), QStringLiteral("$(APPDIR)")});
    atScripter1->SetSourceCode(ScrMemo1->Memo().Lines().ToStringList());
    atScripter1->Compile();  // an error ends here silently (ScriptError)
    atScripter1->SolveAbsoluteAddressing();
    // The lines of the records first: the breakpoints are planted by line.
    if (!atScripter1->ExpandedDebugInfo())
        atScripter1->ExpandDebugInfo(true);
    ReapplyBreakpoints();
    TScrCustomMemo& m = ScrMemo1->Memo();
    m.SetActiveLine(-1);
    m.ClearExecutableLines();
    for (pSimplifiedCode p = atScripter1->FirstInstruction(); p; p = p->Next)
        DisplayLineAttr(p);
    FModified = false;
    ScrMemo1->Refresh();
}

// The engine's breakpoints of the editor's script are the script's line
// breaks: they stop in the script and in the copies of it that run the
// forms (and objects) a form script creates, made before or after the
// break was set. Planted in the script's machine alone, a breakpoint in an
// event routine would never stop.
TatScriptBreaks* TFormMain::editorBreaks() const { return atScripter1->CurrentDebugScript()->Breaks(); }

void TFormMain::ReapplyBreakpoints()
{
    TatScriptBreaks* breaks = editorBreaks();
    while (breaks->Count() > 0)
        breaks->Delete(breaks->Items(0));
    TScrCustomMemo& m = ScrMemo1->Memo();
    // A mark stays where the run can stop: on the lines the gutter marks
    // executable. A routine's header line holds only its entry, which no
    // breakpoint stops on.
    std::vector<bool> stoppable(size_t(std::max(m.LineCount(), 0)), false);
    for (pSimplifiedCode p = atScripter1->FirstInstruction(); p; p = p->Next) {
        const int line = GetInstructionLine(p);
        if (line >= 0 && line < m.LineCount() && IsExecutableInstruction(atScripter1.get(), p))
            stoppable[size_t(line)] = true;
    }
    for (int i = 0; i < m.LineCount(); ++i) {
        if (!m.BreakPoint(i))
            continue;
        if (stoppable[size_t(i)])
            breaks->Add()->SetLine(i + 1);
        else
            m.SetBreakPoint(i, false);
    }
}

void TFormMain::DisplayLineAttr(const TSimplifiedCode* record)
{
    const int line = GetInstructionLine(record);
    TScrCustomMemo& m = ScrMemo1->Memo();
    if (record && line >= 0 && line < m.LineCount() && IsExecutableInstruction(atScripter1.get(), record))
        m.SetExecutable(line, true);
}

void TFormMain::ShowExecutionPoint(bool bringIntoView)
{
    // Where the paused run stands; a run that goes on (the window stays
    // live while it runs) stands nowhere the editor could show.
    const bool paused = atScripter1->Running() && atScripter1->Paused() && !atScripter1->Halted();
    const int line = paused ? GetInstructionLine(atScripter1->NextInstruction()) : -1;
    TScrCustomMemo& m = ScrMemo1->Memo();
    // The regions that hold the line open, so the line can be seen (also
    // when it was collapsed since the run paused there).
    const bool hidden = line >= 0 && m.LineOfRow(m.RowOfLine(line)) != line;
    if (hidden)
        m.ExpandParentNodes(line);
    if (line != m.ActiveLine() || hidden || (bringIntoView && line >= 0)) {
        m.SetActiveLine(line);
        ScrMemo1->Refresh();
    }
}

void TFormMain::ToggleBreakpointAtLine(int index)
{
    editorBreaks()->ToggleBreak(index + 1);
    TScrCustomMemo& m = ScrMemo1->Memo();
    if (index >= 0 && index < m.LineCount())
        m.SetBreakPoint(index, !m.BreakPoint(index));
    ScrMemo1->Refresh();
}

bool TFormMain::ConfirmRecompile()
{
    // Every run and step starts here. A completion list or parameter hint
    // the author left open belongs to the text before the run: kept open,
    // the list is refilled while the run pauses, and its Return then puts
    // an entry into the script under the run.
    ScrMemo1->CancelCompletion();
    ScrMemo1->HideHint();
    // A file the code was made from besides the editor's text (a form file,
    // a unit's file) that changed since makes the next run compile again,
    // as an edit does; a run in progress goes on with what it has.
    if (!ScriptRunning() && atScripter1->ScriptFilesChanged()) {
        // Until a compile succeeds the code does not match (a form file
        // that fails to read fails the next run as well).
        FModified = true;
        CompileEditorScript();
        return true;
    }
    if (!FModified || FLastModifiedAnswer == QMessageBox::No)
        return true;
    if (ScriptRunning()) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Confirm"), QStringLiteral("Script source has been modified. Start again?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        FLastModifiedAnswer = answer;
        if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape || answer == QMessageBox::NoButton)
            throw EAbort(QString());
        if (answer == QMessageBox::No)
            return true;
    }
    CompileEditorScript();
    return true;
}

// --------------------------------------------------------------------------- runs

bool TFormMain::ScriptRunning() const { return atScripter1 && atScripter1->Running(); }

// A watch's expression runs inside the paused run, and may wait for the
// user (a form it shows): a step, a resume or a pause given meanwhile would
// act on the expression's records, and the paused run takes its own state
// back when the expression ends. Those commands do nothing until then;
// Script reset ends both.
bool TFormMain::watchExpressionRunning() const
{
    if (!ScriptRunning())
        return false;
    if (TatScripts* scripts = atScripter1->Scripts())
        for (int i = 0; i < scripts->Count(); ++i)
            if (TatVirtualMachine* m = scripts->Items(i)->VirtualMachine(); m && m->RunningSnippet())
                return true;
    return false;
}

void TFormMain::setScripterSource(const QStringList& lines)
{
    if (ScriptRunning()) {
        atScripter1->Halt();
        m_pendingLines = lines;
        m_pendingSource = true;
        return;
    }
    atScripter1->SetSourceCode(lines);
}

void TFormMain::startRun(const std::function<void()>& start)
{
    takeOpenCellEdits();
    ++m_runDepth;
    // A running script lets the window handle its events every 100 ms, so
    // Pause and Script reset reach a script that never stops by itself.
    atScripter1->SetProcessEventsInterval(100);
    // The first stop of the run shows the watches' values, as each stop a
    // later step or run leads to does.
    FUpdateWatches = true;
    ActionControl();
    try {
        start();
    } catch (...) {
        --m_runDepth;
        afterRunUnwound();
        throw;
    }
    --m_runDepth;
    afterRunUnwound();
}

void TFormMain::afterRunUnwound()
{
    if (m_runDepth > 0 || ScriptRunning())
        return;
    if (m_pendingSource) {
        m_pendingSource = false;
        atScripter1->SetSourceCode(m_pendingLines);
        m_pendingLines.clear();
    }
    if (m_pendingCompile) {
        m_pendingCompile = false;
        guarded([this] { CompileEditorScript(); });
    }
    // A stop for one line (run to cursor) belongs to the run that set it.
    if (TatScripts* scripts = atScripter1->Scripts())
        for (int i = 0; i < scripts->Count(); ++i)
            scripts->Items(i)->Breaks()->DeleteAutoDestroy();
    ShowExecutionPoint();
    ActionControl();
    // The values of the last stop are gone with the run: the rows read as
    // they read without one.
    try {
        if (watchListview)
            watchListview->UpdateList();
    } catch (...) {
        // A watch that cannot be shown ends the refresh; the rows so far stay.
    }
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void TFormMain::runRoutine(const QString& before, const QString& routine, bool clearAuditFields,
                           const std::function<void(const Variant&)>& after, bool showAuditInfo)
{
    if (watchExpressionRunning())
        return;
    ConfirmRecompile();
    atScripter1->SetPaused(false);
    if (ScriptRunning()) {
        // Paused in the debug hook: the run goes on when the hook returns.
        atScripter1->SetRunning(true);
    } else {
        LogLine(before);
        if (clearAuditFields) {
            m_project->FAuditScriptOpenInfo = false;
            m_project->FAuditScriptHTML.clear();
        }
        Variant result;
        startRun([&] { result = atScripter1->ExecuteSubroutine(routine); });
        if (after)
            after(result);
    }
    FUpdateWatches = true;
    if (showAuditInfo)
        ShowAuditScriptInfo();
}

void TFormMain::acRunExecute()
{
    runRoutine(QStringLiteral("Processing procedure Calculate"), QStringLiteral("Calculate"), false, {}, false);
}

void TFormMain::logStateObject()
{
    const JSONAuditStepStateData& s = *m_environment->State;
    auto flag = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    LogLine(QStringLiteral("HandleState state object: "));
    LogLine(QStringLiteral("State.isCompleted = ") + flag(s.isCompleted));
    LogLine(QStringLiteral("State.isEnabled = ") + flag(s.isEnabled));
    LogLine(QStringLiteral("State.isVisible = ") + flag(s.isVisible));
    LogLine(QStringLiteral("State.isLeftButtonVisible = ") + flag(s.isLeftButtonVisible));
    LogLine(QStringLiteral("State.isRightButtonVisible = ") + flag(s.isRightButtonVisible));
    LogLine(QStringLiteral("State.isInfoButtonVisible = ") + flag(s.isInfoButtonVisible));
    LogLine(QStringLiteral("State.leftButtonText = ") + s.leftButtonText);
    LogLine(QStringLiteral("State.rightButtonText = ") + s.rightButtonText);
    LogLine(QStringLiteral("State.infoButtonText = ") + s.infoButtonText);
    LogLine(QStringLiteral("State.leftButtonGlyph = ") + s.leftButtonGlyph);
    LogLine(QStringLiteral("State.rightButtonGlyph = ") + s.rightButtonGlyph);
    LogLine(QStringLiteral("State.infoButtonGlyph = ") + s.infoButtonGlyph);
}

void TFormMain::acStepExecute(bool traceInto)
{
    if (watchExpressionRunning())
        return;
    ConfirmRecompile();
    // A recompile just halted the paused run: it ends when the hook returns,
    // and no step state may outlive it into the next run.
    if (ScriptRunning() && atScripter1->Halted())
        return;
    atScripter1->SetPaused(true);
    if (ScriptRunning()) {
        if (traceInto) {
            atScripter1->DebugTraceIntoLine();
        } else {
            atScripter1->DebugStepOverLine();
            goOnInOtherMachines();
        }
        FUpdateWatches = true;
    } else {
        // The main block starts and pauses after its first instruction.
        startRun([this] { atScripter1->SetRunning(true); });
    }
}

void TFormMain::acRunToExecute()
{
    if (watchExpressionRunning())
        return;
    ConfirmRecompile();
    if (ScriptRunning() && atScripter1->Halted())
        return;
    const int line = ScrMemo1->Memo().CurY() + 1;
    if (ScriptRunning()) {
        atScripter1->DebugRunToLine(line);
        FUpdateWatches = true;
        return;
    }
    // No run: a stop for the caret's line that stops once, then the run
    // starts as F9 starts it. A run that never reaches the line takes the
    // stop with it when it ends (afterRunUnwound).
    if (TatScript* script = atScripter1->CurrentScript()) {
        TatScriptBreak* stop = script->Breaks()->Add();
        stop->SetAutoDestroy(true);
        stop->SetLine(line);
    }
    acRunExecute();
}

void TFormMain::acReturnExecute()
{
    if (watchExpressionRunning())
        return;
    ConfirmRecompile();
    if (ScriptRunning() && atScripter1->Halted())
        return;
    atScripter1->DebugRunUntilReturn();
    goOnInOtherMachines();
    FUpdateWatches = true;
}

void TFormMain::goOnInOtherMachines()
{
    // A stop flags every machine of the scripter paused, also those of the
    // forms the script made, which would pause on the first line of any
    // event routine the stepped code sets off (a form it shows): a step
    // over or a run until return goes into no routine. The machines whose
    // runs wait for the stepping one (an event routine's caller) keep the
    // flag: a step that leaves the routine pauses in its caller.
    TatScript* current = atScripter1->CurrentScript();
    TatVirtualMachine* stepping = current ? current->VirtualMachine() : nullptr;
    if (TatScripts* scripts = atScripter1->Scripts())
        for (int i = 0; i < scripts->Count(); ++i)
            if (TatVirtualMachines* machines = scripts->Items(i)->VirtualMachines())
                for (int j = 0; j < machines->Count(); ++j)
                    if (TatVirtualMachine* m = machines->Items(j); m != stepping && m->Paused() && !m->Running())
                        m->SetPausedFlag(false);
}

void TFormMain::acPauseExecute()
{
    if (watchExpressionRunning())
        return;
    atScripter1->SetPaused(true);
    FUpdateWatches = true;
}

void TFormMain::acResetExecute()
{
    atScripter1->Halt();
    ShowExecutionPoint();
    FUpdateWatches = true;
}

void TFormMain::acShowExecExecute() { ShowExecutionPoint(true); }

bool TFormMain::debugCommand(TDebugCommand command)
{
    const char* name = command == TDebugCommand::TraceIntoLine  ? "acTraceInto"
                       : command == TDebugCommand::StepOverLine ? "acStepOver"
                       : command == TDebugCommand::Resume       ? "acRun"
                                                                : "acReset";
    // The actions' state is the run's now, as their keys find it here.
    ActionControl();
    execute(QString::fromLatin1(name));
    return true;
}

namespace {

// The debugger's keys pressed in a window of the script, which the main
// window's shortcuts do not reach: F7, F8 and F9 step and go on while the
// run is paused, and Ctrl+F2 (Script reset) ends it, as in the editor.
// Windows of the script are its forms (modal ones take the keys
// themselves), the windows they own (a find dialog) and the boxes and
// dialogs it shows. A modal one of those blocks the main window while it is
// up, and a script that shows its box again and again would leave no way
// out: Ctrl+F2 there also closes the window unanswered, so the call that
// showed it returns. Pressed in one of the script's forms shown modelessly
// (whose event routine may never end), the run ends and the form stays, as
// after the tool bar's Script reset. The IDE's own dialogs (a watch's
// properties, the options, its questions) keep their keys: closed, they
// give the main window back.
class DebugKeysInScriptWindows : public QObject {
public:
    DebugKeysInScriptWindows(QWidget* mainWindow, std::function<bool()> running, std::function<bool()> paused,
                             std::function<void(TDebugCommand)> command)
        : QObject(mainWindow), FMainWindow(mainWindow), FRunning(std::move(running)), FPaused(std::move(paused)),
          FCommand(std::move(command))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool reset = key->key() == Qt::Key_F2 && key->modifiers() == Qt::ControlModifier;
        const bool step = (key->key() == Qt::Key_F7 || key->key() == Qt::Key_F8 || key->key() == Qt::Key_F9)
                          && key->modifiers() == Qt::NoModifier;
        if (!reset && !step)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* window = widget ? widget->window() : nullptr;
        if (!window || window == FMainWindow || !FRunning() || (step && !FPaused()))
            return false;
        const bool modalDialog = window == QApplication::activeModalWidget() && formcontrols::IsScriptDialog(window);
        if (!modalDialog && !ofScriptForm(window))
            return false;
        FCommand(reset                           ? TDebugCommand::Reset
                 : key->key() == Qt::Key_F7 ? TDebugCommand::TraceIntoLine
                 : key->key() == Qt::Key_F8 ? TDebugCommand::StepOverLine
                                            : TDebugCommand::Resume);
        if (reset && modalDialog) {
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
        }
        return true;
    }

private:
    // A script's form, or a window one of them owns.
    static bool ofScriptForm(const QWidget* window)
    {
        for (const QWidget* w = window; w; w = w->parentWidget())
            if (formcontrols::KindOf(w) == formcontrols::Kind::Form)
                return true;
        return false;
    }

    QWidget* FMainWindow;
    std::function<bool()> FRunning;
    std::function<bool()> FPaused;
    std::function<void(TDebugCommand)> FCommand;
};

// A script's form, as it is shown, is kept above the main window as the
// tool windows are: a click into the editor (to set a breakpoint while the
// form is up) raises the main window, and the form would be left behind it
// with nothing to bring it back. As it stays above, its place leaves the
// main window's menus and tool bar in sight (Script reset and Pause stay
// reachable); a form coming back from being minimised keeps its place.
// A form shown by a watch's expression stands between the paused run and
// its commands: the actions are brought up to date as it shows, so those
// the run refuses meanwhile show disabled (the next stop of the pause
// enables them again once the expression has ended).
class ScriptFormsAboveMainWindow : public QObject {
public:
    ScriptFormsAboveMainWindow(QWidget* mainWindow, std::function<void()> formShown)
        : QObject(mainWindow), FFormShown(std::move(formShown))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && formcontrols::KindOf(widget) == formcontrols::Kind::Form) {
            if (!event->spontaneous())
                ide::PlaceScriptForm(widget);
            ide::KeepAboveMainWindow(widget);
            if (FFormShown)
                FFormShown();
        }
        return false;
    }

private:
    std::function<void()> FFormShown;
};

} // namespace

void TFormMain::keepScriptFormsAbove()
{
    new ScriptFormsAboveMainWindow(this, [this] { ActionControl(); });
}

void TFormMain::watchDebugKeysInScriptWindows()
{
    new DebugKeysInScriptWindows(
        this, [this] { return atScripter1 && atScripter1->Running(); },
        [this] { return atScripter1 && atScripter1->Paused(); },
        [this](TDebugCommand command) { debugCommand(command); });
}

void TFormMain::acToggleBreakExecute() { ToggleBreakpointAtLine(ScrMemo1->Memo().CurY()); }

void TFormMain::ShowAuditScriptInfo()
{
    if (!FrmAuditScriptInfo)
        return;
    FrmAuditScriptInfo->SetHTML(m_project->FAuditScriptHTML);
    FrmAuditScriptInfo->ReInitialize();
    ide::KeepAboveMainWindow(FrmAuditScriptInfo->widget());
    FrmAuditScriptInfo->BringToFront();
}

// --------------------------------------------------------------------------- the debug hook

void TFormMain::ScriptDebug()
{
    // The window first shows where the run stands, then handles the user's
    // actions (nested inside the paused run), waiting for the next event
    // instead of coming back at once: a pause costs no processor time.
    ShowExecutionPoint();
    ActionControl();
    // A watch refresh asked for by a step or run waits for the stop it leads
    // to, so the list shows the values where the run stopped.
    if (atScripter1->Paused())
        UpdateWatches();
    if (atScripter1->Running() && atScripter1->Paused() && !atScripter1->Halted())
        m_userInterface->ProcessEventsWhilePaused();
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TFormMain::UpdateWatches()
{
    if (!FUpdateWatches)
        return;
    try {
        if (atScripter1->Running() && atScripter1->Compiled() && atScripter1->DebugExecutionLine() != -1)
            watchListview->UpdateList();
    } catch (...) {
        // A watch that cannot be shown ends the refresh; the rows so far stay.
    }
    FUpdateWatches = false;
}

void TFormMain::ScriptError(QString& msg, int row, int col, bool& showException)
{
    showException = false;
    // An error of a watch's expression (also of a routine of the script it
    // calls) is the watch's, shown in its row: the paused run goes on.
    if (watchExpressionRunning())
        return;
    const QString line = QStringLiteral("Script Error => ") + msg + QStringLiteral(" in row: ")
                         + QString::number(row) + QStringLiteral(", col: ") + QString::number(col);
    if (m_project->OnLog())
        m_project->OnLog()(m_project.get(), line);
}

// --------------------------------------------------------------------------- enabling

void TFormMain::ActionControl()
{
    if (!atScripter1)
        return;
    const bool running = atScripter1->Running();
    // (While a watch's expression runs, the paused run takes no command.)
    const bool watching = watchExpressionRunning();
    const bool paused = atScripter1->Paused() && !watching;
    auto set = [this](const char* name, bool enabled) {
        if (QAction* a = action(QString::fromLatin1(name)); a && !a->property("noHandler").toBool())
            a->setEnabled(enabled);
    };
    for (const char* n : {"acRun", "acStepOver", "acTraceInto", "acRunTo"})
        set(n, !running || paused);
    set("acPause", running && !paused && !watching);
    set("acReturn", running && paused);
    set("acShowExec", running && paused);
    set("acReset", running);
    // Windows that are not part of this build leave their actions disabled.
    set("acOptions", FormOptions != nullptr);
    set("acFileImportFromDatabase", FormImportFromDatabase != nullptr);
    set("acViewProjectView", FormProjectView != nullptr);
    set("acCMView", formClassMapping != nullptr);
    set("acVLView", formValueList != nullptr);
    set("acCreateValidatorFromSelectedProperty", DlgNewBulkValidationRow != nullptr);
    set("acCreateVornMessageFromSelectedProperty", DlgNewBulkVornMessageRow != nullptr);
    set("pmExpressionsViewUse", FormViewExpressions != nullptr);
    btnSelectItem->setEnabled(FormSelectItem != nullptr);
}

// --------------------------------------------------------------------------- watches

void TFormMain::acAddWatchExecute()
{
    TScrCustomMemo& m = ScrMemo1->Memo();
    if (m.HasSelection() && !m.Selection().trimmed().isEmpty()) {
        TatScripterWatch* w = watchListview->AddWatch();
        if (w) {
            w->SetExpression(m.Selection());
            // The watch stays even when this dialog is cancelled.
            watchListview->DlgEditWatch(w);
        }
    } else {
        watchListview->DlgAddWatch();
    }
    ToolBox->setCurrentIndex(m_watchListPanelIndex);
}

void TFormMain::acViewWatchExecute()
{
    // The panel brought forward takes the keys: Insert adds a watch there.
    ToolBox->setCurrentIndex(m_watchListPanelIndex);
    watchListview->setFocus(Qt::ShortcutFocusReason);
}
