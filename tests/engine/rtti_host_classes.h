/*
 * Small host types whose methods give easily predicted results, so that a test can tell from one
 * number or text which member ran and how its arguments arrived. TRcBox builds on TRcShape and
 * carries most of the state, TRcPoint travels by value, and TRcFixedBox replaces a writable
 * property with a read-only one. The macros inside the types declare them to the reflection layer,
 * and the source file of the same name binds their members.
 */
#pragma once
// Host classes declared to the reflection layer for the tests of classes
// defined from run-time type information: inheritance, properties of every
// kind, var and out parameters, default arguments, overloads, a record, an
// enumeration and a set.
#include "engine/code/script_objects.h"
#include "engine/host/rtti_dispatch.h"
#include "platform/rtti/declare.h"

namespace rttihost {

// Values count from 0 and a set keeps each one as the bit of that number: mask 5 is rsLight (1)
// plus rsDark (4).
VORN_ENUM(TRcShade, rsLight, rsMedium, rsDark)
using TRcShades = rtti::Set<TRcShade>;

struct TRcPoint {
    VORN_RECORD(TRcPoint)
    int X = 0;
    int Y = 0;
    QString Tag;
    int Sum() const { return X + Y; }
    void Offset(int d) { X += d; Y += d; }
    static int Twice(int a) { return 2 * a; }
};

class TRcShape : public TObject {
    VORN_CLASS(TRcShape)
public:
    QString Name;
    QString Describe() const { return QStringLiteral("Shape ") + Name; }
    // Doubles b before adding, so Scale(1, n, 5) with n = 3 returns 1 + 6 + 5 = 12 and leaves n at
    // 6.
    int Scale(int a, int& b, int c) { b *= 2; return a + b + c; }
};

class TRcLeaf : public TObject {
    VORN_CLASS(TRcLeaf)
public:
    int Weight = 1;
};

class TRcBox : public TRcShape {
    VORN_CLASS(TRcBox)
public:
    TRcBox() = default;
    TRcBox(const QString& name, int width) : Width(width) { Name = name; }

    int Width = 0;
    double Ratio = 0;
    bool Visible = false;
    QChar Letter;
    int64_t Big = 0;
    TRcShade Shade = rsLight;
    TRcShades Shades;
    TRcPoint Origin;
    // Not owned: the box does not delete the target, which may even be the box itself.
    TRcShape* Link = nullptr;
    TRcLeaf* Leaf = nullptr;
    Variant Tag;
    double When = 0;
    QList<int> Values;
    int Hits = 0;
    int FSecret = 7;

    int Count() const { return int(m_items.size()); }
    // Gives an empty string for an index outside the list.
    QString Item(int i) const { return m_items.value(i); }
    void SetItem(int i, const QString& v)
    {
        // Grows the list up to the index, so writing item 2 of an empty box makes Count 3, with
        // items 0 and 1 empty.
        if (m_items.size() <= i)
            m_items.resize(i + 1);
        m_items[i] = v;
    }
    void Split(const QString& text, QString& head, int& rest) const
    {
        // head is overwritten but rest is added to: 'hello' with rest 100 gives 'h' and 100 + 5 -
        // 1 = 104.
        head = text.left(1);
        rest += int(text.size()) - 1;
    }
    TRcPoint Corner() const { return TRcPoint{Width, 2 * Width, QStringLiteral("corner")}; }
    void MoveTo(const TRcPoint& p) { Origin = p; }
    static QString Greeting(const QString& who) { return QStringLiteral("Hello ") + who; }
    bool Flag(bool b) const { return b; }
    int ShadeMask(TRcShades s) const { return int(s.mask()); }
    QString LinkName(TRcShape* s) const { return s ? s->Name : QStringLiteral("nil"); }

private:
    QStringList m_items;
};

// Redeclares the default property read-only.
class TRcFixedBox : public TRcBox {
    VORN_CLASS(TRcFixedBox)
public:
    QString Fixed(int i) const { return QStringLiteral("fixed %1").arg(i); }
};

// A script form class whose constructor takes the owner, and a class
// derived from it.
class TRcForm : public TScriptFormBase {
    VORN_CLASS(TRcForm)
public:
    explicit TRcForm(TComponent* owner = nullptr) : TScriptFormBase(owner) {}
    QString Title() const { return QStringLiteral("form"); }
    TatScript* RunScript() const override { return nullptr; }
    bool ScriptObjectDestroying() const override { return false; }
    void ForgetRunScript() override {}
    // Shares one list with SaveEvents, so lines added through either show up in both.
    QStringList& SaveProps() override { return m_lines; }
    QStringList& SaveEvents() override { return m_lines; }
    void SetRunScript(TatScript*) override {}

private:
    QStringList m_lines;
};

class TRcChildForm : public TRcForm {
    VORN_CLASS(TRcChildForm)
public:
    explicit TRcChildForm(TComponent* owner = nullptr) : TRcForm(owner) {}
};

} // namespace rttihost
