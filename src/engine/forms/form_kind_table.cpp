// Which objects are controls of a form, and of what kind: kept beside the
// objects, not on them. Every control has a kind and it is asked for at
// every turn (each object of a form as the form is read, each event that
// reaches a control); a Qt property of a widget is found only after a
// search of its class's many, and costs the object a list of names and
// values of its own.
#include "engine/forms/form_controls.h"

#include <QHash>
#include <QPointer>

namespace formcontrols {

namespace {

struct KindEntry {
    // Null once the object has gone: the address may then be another's.
    QPointer<QObject> object;
    Kind kind;
};

struct KindTable {
    QHash<const QObject*, KindEntry> entries;
    // The entries of objects gone are dropped when the table has grown to
    // this size: it is then twice the entries that lived at the last sweep.
    qsizetype sweepAt = 64;

    void sweep()
    {
        entries.removeIf([](const QHash<const QObject*, KindEntry>::iterator& it) { return it->object.isNull(); });
        sweepAt = std::max<qsizetype>(64, 2 * entries.size());
    }
};

KindTable& kindTable()
{
    static KindTable table;
    return table;
}

} // namespace

Kind KindOf(const QObject* control)
{
    if (!control)
        return Kind::None;
    const KindTable& table = kindTable();
    const auto it = table.entries.constFind(control);
    return it == table.entries.cend() || it->object.isNull() ? Kind::None : it->kind;
}

void SetKindOf(QObject* control, Kind kind)
{
    KindTable& table = kindTable();
    if (kind == Kind::None) {
        table.entries.remove(control);
        return;
    }
    table.entries.insert(control, KindEntry{control, kind});
    if (table.entries.size() >= table.sweepAt)
        table.sweep();
}

} // namespace formcontrols
