#pragma once
// Script forms on Qt Widgets: the form class of form scripts, the controls
// a form description can hold (the common classes of the text form format,
// each shown with a Qt widget) as components scripts can reach, the reader
// that builds a form from its text description and binds its saved events
// to script routines, and the factory the engine creates forms with.
//
// Call InitScriptEngine once at start (before scripters are created): it
// makes TScriptForm the process-wide script form class.
//
// A form or control freed while a handler runs leaves its window or widget
// to the event loop; what native code holds across a call that may run a
// handler is asked of a formlife::Held (form_life.h).
#include "engine/code/script_objects.h"
#include "platform/variant/variant.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class QWidget;
class TatScript;
class TatCustomScripter;
class TControlParts;
namespace formwidgets {
class SavedLists;
}
namespace scriptform {
struct EventBinding;
}

// The window of the innermost script form shown modally now (nullptr when
// none): a host's boxes go over it.
QWidget* ModalScriptFormWindow();

// A control of a script form: a component that owns nothing but names its
// widget (the widget belongs to the form's window; a timer's timer too).
class TScriptControl : public TComponent {
    VORN_CLASS(TScriptControl)
public:
    TScriptControl(TComponent* owner, QObject* control);
    ~TScriptControl() override;
    QObject* Control() const { return FControl; }
    // The widget goes with its window, not with the control.
    void ForgetControl() { FControl = nullptr; }
    // The parts go elsewhere (with the window, when the control is freed
    // while a handler runs).
    std::unique_ptr<TControlParts> TakeParts();
    // nullptr for a timer and the other components without a widget.
    QWidget* Widget() const;
    // The objects scripts reach through the control (its font, items ...).
    TControlParts& Parts();

private:
    QPointer<QObject> FControl;
    std::unique_ptr<TControlParts> FParts;
};

#define VORN_SCRIPT_CONTROL(Name)                                          \
    class Name : public TScriptControl {                                   \
        VORN_CLASS(Name)                                                   \
    public:                                                                \
        using TScriptControl::TScriptControl;                              \
    };
VORN_SCRIPT_CONTROL(TPanel)
VORN_SCRIPT_CONTROL(TLabel)
VORN_SCRIPT_CONTROL(TEdit)
VORN_SCRIPT_CONTROL(TMemo)
VORN_SCRIPT_CONTROL(TButton)
VORN_SCRIPT_CONTROL(TCheckBox)
VORN_SCRIPT_CONTROL(TComboBox)
VORN_SCRIPT_CONTROL(TListBox)
VORN_SCRIPT_CONTROL(TGroupBox)
VORN_SCRIPT_CONTROL(TRadioButton)
VORN_SCRIPT_CONTROL(TRadioGroup)
VORN_SCRIPT_CONTROL(TBitBtn)
VORN_SCRIPT_CONTROL(TSpeedButton)
VORN_SCRIPT_CONTROL(TStaticText)
VORN_SCRIPT_CONTROL(TCheckListBox)
VORN_SCRIPT_CONTROL(TScrollBar)
VORN_SCRIPT_CONTROL(TTrackBar)
VORN_SCRIPT_CONTROL(TProgressBar)
VORN_SCRIPT_CONTROL(TPageControl)
VORN_SCRIPT_CONTROL(TTabSheet)
VORN_SCRIPT_CONTROL(TBevel)
VORN_SCRIPT_CONTROL(TScrollBox)
VORN_SCRIPT_CONTROL(TTimer)
VORN_SCRIPT_CONTROL(TRichEdit)
VORN_SCRIPT_CONTROL(TMaskEdit)
VORN_SCRIPT_CONTROL(TSpinEdit)
VORN_SCRIPT_CONTROL(TDateTimePicker)
VORN_SCRIPT_CONTROL(TImage)
VORN_SCRIPT_CONTROL(TMainMenu)
VORN_SCRIPT_CONTROL(TPopupMenu)
VORN_SCRIPT_CONTROL(TMenuItem)
VORN_SCRIPT_CONTROL(TStringGrid)
VORN_SCRIPT_CONTROL(TDrawGrid)
VORN_SCRIPT_CONTROL(TListView)
VORN_SCRIPT_CONTROL(TTreeView)
VORN_SCRIPT_CONTROL(TStatusBar)
VORN_SCRIPT_CONTROL(TToolBar)
VORN_SCRIPT_CONTROL(TToolButton)
VORN_SCRIPT_CONTROL(TSplitter)
VORN_SCRIPT_CONTROL(TShape)
VORN_SCRIPT_CONTROL(TPaintBox)
VORN_SCRIPT_CONTROL(TUpDown)
VORN_SCRIPT_CONTROL(THotKey)
VORN_SCRIPT_CONTROL(TTabControl)
VORN_SCRIPT_CONTROL(TMonthCalendar)
VORN_SCRIPT_CONTROL(TLabeledEdit)
VORN_SCRIPT_CONTROL(TActionList)
VORN_SCRIPT_CONTROL(TAction)
VORN_SCRIPT_CONTROL(TImageList)
VORN_SCRIPT_CONTROL(TOpenDialog)
VORN_SCRIPT_CONTROL(TSaveDialog)
VORN_SCRIPT_CONTROL(TColorDialog)
VORN_SCRIPT_CONTROL(TFontDialog)
VORN_SCRIPT_CONTROL(TOpenPictureDialog)
VORN_SCRIPT_CONTROL(TSavePictureDialog)
VORN_SCRIPT_CONTROL(TPrintDialog)
VORN_SCRIPT_CONTROL(TPrinterSetupDialog)
VORN_SCRIPT_CONTROL(TPageSetupDialog)
VORN_SCRIPT_CONTROL(TFindDialog)
VORN_SCRIPT_CONTROL(TReplaceDialog)
VORN_SCRIPT_CONTROL(TEditCut)
VORN_SCRIPT_CONTROL(TEditCopy)
VORN_SCRIPT_CONTROL(TEditPaste)
VORN_SCRIPT_CONTROL(TEditSelectAll)
VORN_SCRIPT_CONTROL(TEditUndo)
VORN_SCRIPT_CONTROL(TEditDelete)
VORN_SCRIPT_CONTROL(TSearchFind)
VORN_SCRIPT_CONTROL(TSearchReplace)
VORN_SCRIPT_CONTROL(TSearchFindNext)
VORN_SCRIPT_CONTROL(TFileOpen)
VORN_SCRIPT_CONTROL(TFileSaveAs)
VORN_SCRIPT_CONTROL(TFilePrintSetup)
VORN_SCRIPT_CONTROL(TFileExit)
VORN_SCRIPT_CONTROL(TWindowClose)
VORN_SCRIPT_CONTROL(TFilePageSetup)
VORN_SCRIPT_CONTROL(TPrintDlg)
VORN_SCRIPT_CONTROL(TColorSelect)
VORN_SCRIPT_CONTROL(TOpenPicture)
VORN_SCRIPT_CONTROL(TSavePicture)
VORN_SCRIPT_CONTROL(TListControlCopySelection)
VORN_SCRIPT_CONTROL(TListControlDeleteSelection)
VORN_SCRIPT_CONTROL(TListControlSelectAll)
VORN_SCRIPT_CONTROL(TListControlClearSelection)
VORN_SCRIPT_CONTROL(TListControlMoveSelection)
VORN_SCRIPT_CONTROL(TRichEditBold)
VORN_SCRIPT_CONTROL(TRichEditItalic)
VORN_SCRIPT_CONTROL(TRichEditUnderline)
VORN_SCRIPT_CONTROL(TRichEditStrikeOut)
VORN_SCRIPT_CONTROL(TRichEditBullets)
VORN_SCRIPT_CONTROL(TRichEditAlignLeft)
VORN_SCRIPT_CONTROL(TRichEditAlignRight)
VORN_SCRIPT_CONTROL(TRichEditAlignCenter)
VORN_SCRIPT_CONTROL(TFontEdit)
VORN_SCRIPT_CONTROL(TBrowseURL)
VORN_SCRIPT_CONTROL(TFileRun)
#undef VORN_SCRIPT_CONTROL

class TScriptForm : public TScriptFormBase {
    VORN_CLASS(TScriptForm)
public:
    // A new form (CreateNew): hidden, with the saved property Visible=False.
    explicit TScriptForm(TComponent* owner = nullptr);
    ~TScriptForm() override;

    // A form of the machine's current class with its own run script and its
    // description read, events bound when the scripter loads form events.
    static TScriptForm* CreateForScript(TComponent* owner, TatVirtualMachine& machine);

    QWidget* Window() const { return FWindow.get(); }
    // The objects scripts reach through the form (its font).
    TControlParts& Parts();
    // The definition form of a form script (not created by a script).
    bool TemplateForm() const { return FTemplateForm; }
    void SetTemplateForm(bool v);
    TatScript* DesignScript() const { return FDesignScript; }
    void SetDesignScript(TatScript* v) { FDesignScript = v; }

    // The saved properties (applied after the description is read; a new
    // form holds "Visible=False") and events; a description sets them
    // with "SaveProps.Strings" and "SaveEvents.Strings", a script reaches
    // them as the string lists SaveProps and SaveEvents.
    QStringList& SaveProps() override;
    QStringList& SaveEvents() override;
    TatScript* RunScript() const override { return FRunScript; }
    void SetRunScript(TatScript* script) override { FRunScript = script; }
    bool ScriptObjectDestroying() const override { return ComponentDestroying(); }
    void ForgetRunScript() override { FRunScript = nullptr; }

    void Show();
    void Hide();
    // Hides the form and frees it once the event loop turns (a handler of
    // the form may ask it).
    void Release();
    // Frees the form once the event loop turns (Release, and caFree from
    // OnClose): unless it has been freed by then, or is being freed (its
    // OnDestroy runs a modal loop), for a form is destroyed once.
    void FreeLater();
    // Shows the form modally and handles events until its modal result is
    // set (by a button with a modal result, or by a script), the window is
    // closed or hidden (mrCancel), or the calling machine is halted
    // (mrCancel); the form is hidden again and the modal result returned.
    // While it is up and its script is paused, F7, F8 and F9 pressed in the
    // form step into, step over and resume the script, and Ctrl+F2 ends the
    // run (the debugger's own window cannot be reached then).
    int ShowModal(TatVirtualMachine* caller = nullptr);
    bool Modal() const { return FModal; }
    // mrNone (0) .. mrYesToAll (14); setting a result other than mrNone
    // ends a modal showing.
    int ModalResult() const;
    void SetModalResult(int value);

    // Reads a text form description into the form: its properties, its
    // controls and, with loadEvents, its events as saved events, which are
    // bound to the run script's routines; then the saved properties. A
    // class or property the layer cannot read raises EReadError naming it.
    void LoadFormResource(const QString& text, bool loadEvents);
    // Binds the event of the form (target this) or of one of its controls
    // to a routine of the run script; a routine bound again replaces the
    // one before, an empty one runs none. The routine bound, or empty.
    void BindEvent(TComponent* target, const QString& event, const QString& routine);
    QString BoundRoutine(TComponent* target, const QString& event) const;
    // The line of the description being read (where a reading error is).
    int ReadingLine() const { return FReadingLine; }
    void SetReadingLine(int line) { FReadingLine = line; }

    // What the form's event handlers share with it: whether the form still
    // lives, and how many of its handlers run (the window is then deleted
    // later, not under a running signal).
    struct HandlerState {
        bool alive = true;
        int running = 0;
        // What the routine of the last handler that ran gave back.
        Variant result;
        // A form freed while its handlers run leaves its run script here
        // until the outermost of them has returned.
        TatScript* runScript = nullptr;
    };

private:
    void bindSavedEvents();
    // The saved properties set on the window (Position and BorderStyle last).
    void applySavedProps();
    // The form's own events (script_form_windows.cpp).
    void bindWindowEvent(const scriptform::EventBinding& b);
    // OnCloseQuery and OnClose, asked when the window closes.
    void installCloseRelay();

    std::shared_ptr<HandlerState> FHandlers = std::make_shared<HandlerState>();
    std::function<void()> FOnCreate;
    std::function<void()> FOnDestroy;
    std::unique_ptr<QWidget> FWindow;
    std::unique_ptr<TControlParts> FParts;
    QObject* FKeys = nullptr;   // the window's key dispatcher (owned by the window)
    TatScript* FRunScript = nullptr;   // owned through the scripter's script list
    TatScript* FDesignScript = nullptr;
    formwidgets::SavedLists* FSaved = nullptr;   // owned by the window
    bool FTemplateForm = false;
    bool FModal = false;
    bool FCloseRelay = false;
    int FReadingLine = 0;
};

// A drag of a control of a script form started by the script (at once, or
// once the pressed button has moved the drag distance), ended (dropped
// where the pointer is, or cancelled), and whether the control's drag runs.
void BeginDrag(TComponent* control, bool immediate);
void EndDrag(TComponent* control, bool drop);
bool Dragging(TComponent* control);

// The start-up step of every program that runs scripts (the IDE, the
// script runner) and of every test program with widgets: call it once,
// before the first scripter is made, as scripters copy what it sets when
// they are created. It installs the machine class (the engine's machine,
// whose messages, input and pause come through the scripter's user
// interface), TScriptForm as the script form class, and the factory that
// makes script forms. widgetsNeeded runs before the first form of a
// program that has no application object yet (the script runner makes its
// widget application only then); without a widget application a form is a
// run-time error.
void InitScriptEngine(std::function<bool()> widgetsNeeded = {});

// Told each time an event routine the application runs (one the message
// loop delivers: the user's keys and clicks, a timer's, a paint) has ended
// with an error reported to its scripter's host, which the run goes on
// after: a host that gathers the reported errors can show them at once.
void SetApplicationEventFailed(std::function<void()> told);

// The script vocabulary of the form classes (their properties, the form's
// Show, ShowModal, Hide and Close, the modal-result constants mrNone ..
// mrYesToAll and the names of the values the properties take: alClient,
// clRed ...) on a scripter; done once per scripter.
void RegisterScriptFormClasses(TatCustomScripter* scripter);
