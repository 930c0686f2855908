#pragma once
// The controls of script forms on Qt widgets: the classes a form
// description may hold and the widget (or timer) each is shown with, and
// the properties descriptions and scripts read and write, by class. Used by
// the form layer only.
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QString>
#include <cstdint>
#include <span>
#include <utility>

class QObject;
class QWidget;
class TComponent;
class TScriptControl;
struct TFormValue;

namespace formcontrols {

enum class Kind : int {
    Form, Panel, Label, Edit, Memo, Button, CheckBox, ComboBox, ListBox, GroupBox, RadioButton, RadioGroup,
    BitBtn, SpeedButton, StaticText, CheckListBox, ScrollBar, TrackBar, ProgressBar, PageControl, TabSheet,
    Bevel, ScrollBox, Timer, RichEdit, MaskEdit, SpinEdit, DateTimePicker, Image, None
};

struct ControlClass {
    const char* name;
    Kind kind;
    TClass (*cls)();
    // The component scripts see, owned by the form, for the control.
    TScriptControl* (*make)(TComponent* owner, QObject* control);
};

// The control classes (the form's own class is not among them).
std::span<const ControlClass> ControlClasses();
// By class name (A-Z in any case); Kind::None when the layer has no such class.
Kind KindOfClassName(const QString& name);

// A new control of the kind: its widget under parent, or for a timer a
// timer owned by the window.
QObject* NewControl(Kind kind, QWidget* parent, QWidget* window);
// Where a control's children go: the page of a scroll box, the control
// itself for the others; nullptr for controls that hold none.
QWidget* ContainerOf(Kind kind, QObject* control);

bool KnownProperty(Kind kind, const QString& name);
// Writes a property; false when the kind has no such property. A value
// the property does not take raises (ERangeError for positions and sizes
// a screen cannot hold, EConvertError otherwise). While loading, a
// property that names other controls keeps the name until FinishLoading.
bool SetProperty(QObject* control, Kind kind, const QString& name, const Variant& value, bool loading = false);
bool GetProperty(const QObject* control, Kind kind, const QString& name, Variant& out);
// The properties scripts reach (those without a dot), for every class.
std::span<const char* const> ScriptPropertyNames();
// The names of the enumeration and set values the properties take, with
// their ordinals, as script constants.
std::span<const std::pair<const char*, int>> ValueConstants();

// A description's value as the property value it stands for: numbers,
// texts, True and False, identifiers as texts, sets and lists as arrays of
// texts, binary data as a byte array.
Variant ValueOf(const TFormValue& value);

// After a description has been read into the window: the focus order,
// hints, the labels' focus controls, the page controls' active pages and
// the design-time distances of anchored controls.
void FinishLoading(QWidget* window);
// Starts the enabled timers of a form whose events are bound.
void StartTimers(QWidget* window);
// Applies the window's own settings that take effect when it is shown
// (position, state, alignment to the screen, the active control).
void PrepareShow(QWidget* window);

// A modal result given by name (mrOk ...) or as a number.
int ModalResultOf(const Variant& value);
// mrNone ... mrYesToAll, by value.
std::span<const char* const> ModalResultNames();

// Where a button's or a form's modal result is kept (on its widget).
inline const char* const ModalResultProperty = "vornModalResult";

} // namespace formcontrols
