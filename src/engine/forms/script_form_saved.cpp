// The saved properties and events of script forms: the lists a form holds
// (a description sets them, scripts reach them), the properties applied
// from their texts after a description is read, and the saved events
// bound to the run script's routines.
#include "engine/forms/form_controls.h"
#include "engine/forms/form_text.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"
#include "engine/compiler/script.h"
#include "engine/names.h"

#include <vector>

using formcontrols::Kind;
using namespace scriptform;

QStringList& TScriptForm::SaveProps() { return FSaved->props; }
QStringList& TScriptForm::SaveEvents() { return FSaved->events; }

QStringList* formwidgets::SavedLists::list(const QString& name)
{
    if (names::sameText(name, u"SaveProps"))
        return &props;
    if (names::sameText(name, u"SaveEvents"))
        return &events;
    return nullptr;
}

namespace scriptform {

QStringList* savedLinesOf(formwidgets::SavedLists& saved, const TFormProperty& p)
{
    const qsizetype dot = p.name.indexOf(u'.');
    if (dot < 0 || !is(p.name.mid(dot + 1), "Strings"))
        return nullptr;
    QStringList* lines = saved.list(p.name.left(dot));
    if (lines && p.value.kind != TFormValue::List)
        throw EReadError(QStringLiteral("Invalid property value %1").arg(p.name));
    return lines;
}

} // namespace scriptform

namespace {

// A saved property's text as the value of its property. The property
// converts a text by its type: a number, a name of one of its values, a
// component's name, or the text itself. A set is written "[a,b]" (the
// brackets may be left out): its names are split at the commas as they
// stand, so a name with a blank before it is no name and is left out, as
// is any part that names no value; a text shorter than 3 characters is the
// empty set. A text property takes any text as it is.
Variant savedValue(const QObject* window, const QString& name, const QString& text)
{
    Variant current;
    if (!formcontrols::GetProperty(window, Kind::Form, name, current) || current.isString())
        return Variant(text);
    // Boolean is the enumeration of False and True.
    if (current.vt() == varBoolean && (is(text, "True") || is(text, "False")))
        return Variant(is(text, "True"));
    QString inner = text;
    const bool bracketed = inner.startsWith(u'[');
    if (bracketed)
        inner.remove(0, 1);
    if (inner.endsWith(u']'))
        inner.chop(1);
    if (!bracketed && !inner.contains(u','))
        return Variant(text);   // a number, one name, or none
    std::vector<Variant> names;
    if (text.size() >= 3)
        for (const QString& part : inner.split(u','))
            for (const auto& [value, ordinal] : formcontrols::ValueConstants())
                if (is(part, value)) {
                    names.emplace_back(part);
                    break;
                }
    return Variant::arrayOf(std::move(names));
}

} // namespace

void TScriptForm::applySavedProps()
{
    // Saved properties: Position and BorderStyle last; names without a
    // property of the form are skipped.
    const QStringList props = SaveProps();
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& line : props) {
            const qsizetype eq = line.indexOf(u'=');
            const QString name = eq < 0 ? line : line.left(eq);
            const bool late = is(name, "Position") || is(name, "BorderStyle");
            if (late == (pass == 1))
                formcontrols::SetProperty(FWindow.get(), Kind::Form, name,
                                          savedValue(FWindow.get(), name, eq < 0 ? QString() : line.mid(eq + 1)));
        }
}

// The saved events bound to the run script's routines.
void TScriptForm::bindSavedEvents()
{
    if (!FRunScript || !FRunScript->Scripter())
        return;
    for (const QString& line : SaveEvents()) {
        const qsizetype eq = line.indexOf(u'=');
        const qsizetype dot = line.indexOf(u'.');
        if (eq < 0 || dot < 0 || dot > eq)
            continue;
        const QString component = line.left(dot);
        TComponent* target = component.toUpper() == u"SELF" ? this : FindComponent(component);
        BindEvent(target, line.mid(dot + 1, eq - dot - 1), line.mid(eq + 1));
    }
}
