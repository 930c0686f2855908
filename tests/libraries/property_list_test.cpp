// The property list: an object's published properties as a tree of
// entries read and written as text.
#include "engine/compiler/script.h"
#include "engine/host/component.h"
#include "engine/host/event_bridge.h"
#include "engine/host/rtti_dispatch.h"
#include "engine/values.h"
#include "libraries/property_list.h"
#include "platform/rtti/declare.h"
#include "platform/rtti/method.h"

#include "script_runner.h"
#include "common/qstring_print.h"

#include <gtest/gtest.h>
#include <climits>

// The enumerators are unscoped and count from 0, so as set elements a, b and c weigh 1, 2 and 4.
// The masks checked below follow from that: [b] is 2 and [a,c] is 1 + 4 = 5.
VORN_ENUM(TPlLetter, a, b, c)

namespace {
// Two structs rather than aliases of one TEvent: each needs a C++ type of its own, since the
// vornRttiTypeOf overloads below tell the events apart by pointer type.
struct TPlClickEvent : TEvent<TObject*> {};
struct TPlNotifyEvent : TEvent<TObject*> {};
} // namespace

// The descriptor is built on the first call and kept for the whole run, so each call returns the
// same pointer. Its name, TNotifyEvent, is the one the refusal messages for OnClick quote.
inline const rtti::MethodType* vornRttiTypeOf(TPlNotifyEvent*)
{
    static const auto* t = rtti::newMethodType<TPlNotifyEvent>("TNotifyEvent", rtti::MethodKind::Procedure,
                                                               {{"Sender", "TObject", 0}});
    return t;
}

// Describes more than the C++ event carries: TPlClickEvent takes just a TObject*, while this lists
// three parameters and a Boolean result. The extra ones give the declaration texts a var
// parameter, a const array and a result to show. The tests store, compare and describe OnCheck but
// do not fire it.
inline const rtti::MethodType* vornRttiTypeOf(TPlClickEvent*)
{
    static const auto* t = rtti::newMethodType<TPlClickEvent>(
        "TPlCheckEvent", rtti::MethodKind::Function,
        {{"Sender", "TObject", 0}, {"Count", "Integer", rtti::Param::Var}, {"Items", "string", unsigned(rtti::Param::Const) | rtti::MethodParam::ArrayOf}},
        "Boolean");
    return t;
}

class TPlFont : public TObject {
    VORN_CLASS(TPlFont)
public:
    int Size = 10;
    QString Name = QStringLiteral("Sans");
};

// The member initialisers double as test data: the "before" texts in TextsByKind are these
// defaults, so changing one here means changing its row there.
class TPlWidget : public TObject {
    VORN_CLASS(TPlWidget)
public:
    QString Caption = QStringLiteral("Hello");
    int Width = 5;
    rtti::Set<TPlLetter> Letters;
    TPlLetter Letter = b;
    // A day count with the time as its fraction. The property is registered with a date type,
    // under which 0 reads as an empty text rather than as a date.
    double Born = 0;
    int Modal = 1;
    Variant Tag;
    // Points at the widget's own member, so it is set from construction on and must not be
    // deleted. OwnFont is declared further down, which does no harm because only its address is
    // taken here.
    TPlFont* Font = &OwnFont;
    TObject* Next = nullptr;
    TPlClickEvent OnCheck;
    bool alpha = true;
    TPlFont OwnFont;
};

class TPlButton : public TPlWidget {
    VORN_CLASS(TPlButton)
public:
    TPlNotifyEvent OnClick;
    // Raises the event as a click would, with the button itself as Sender; the event test uses it
    // to see whether the script routine really runs.
    void Click() { OnClick(this); }
};

// A widget with properties of the kinds TPlWidget lacks, declared after
// the inherited ones.
class TPlGauge : public TPlWidget {
    VORN_CLASS(TPlGauge)
public:
    int64_t Big = 0;
    float Ratio = 0;
    QChar Mark = QChar(u'x');
    // A getter without a setter, which makes the property read-only: the type test expects no
    // SetProc for it.
    int Count() const { return 3; }
};

// Components: a host form with named parts of two classes and a menu item.
class TPlPart : public TComponent {
    VORN_CLASS(TPlPart)
public:
    using TComponent::TComponent;
    int Size = 1;
};

// Shares no class with TPlPart below TComponent, so a component of this class can be found by name
// and still not fit the Partner property.
class TPlOther : public TComponent {
    VORN_CLASS(TPlOther)
public:
    using TComponent::TComponent;
};

// Named as the menu-item class of script forms, which this program does
// not link.
class TMenuItem : public TComponent {
    VORN_CLASS(TMenuItem)
public:
    using TComponent::TComponent;
};

class TPlHost : public TComponent {
    VORN_CLASS(TPlHost)
public:
    using TComponent::TComponent;
    TPlPart* Partner = nullptr;
    // WindowMenu and Menu have the same type and are registered the same way, so only the
    // property's name can account for their different treatment in the component test.
    TMenuItem* WindowMenu = nullptr;
    TMenuItem* Menu = nullptr;
    TPlFont* Font = &OwnFont;
    TPlFont OwnFont;
};

namespace {
// An integer type under its own name, put on the Modal field in place of plain int. It spans the
// whole int range, so a number without a name, such as 99, is still a valid value.
const rtti::TypeInfo* modalResultType()
{
    static const auto* t = new rtti::OrdinalType(rtti::tkInteger, QStringLiteral("TModalResult"), QString(),
                                                 rtti::OrdType::SLong, INT_MIN, INT_MAX);
    return t;
}
} // namespace

VORN_RTTI_CLASS(TPlFont, TObject)
{
    cls.property("Size", &TPlFont::Size, &TPlFont::Size).published();
    cls.property("Name", &TPlFont::Name, &TPlFont::Name).published();
}

// The order of registration matters: NameIndex counts published properties in this order, from
// Caption at 0 to alpha at 10. A property inserted here shifts the indexes of those after it and
// of the ones TPlGauge adds, which start at 11.
VORN_RTTI_CLASS(TPlWidget, TObject)
{
    cls.property("Caption", &TPlWidget::Caption, &TPlWidget::Caption).published();
    cls.property("Width", &TPlWidget::Width, &TPlWidget::Width).published();
    cls.property("Letters", &TPlWidget::Letters, &TPlWidget::Letters).published();
    cls.property("Letter", &TPlWidget::Letter, &TPlWidget::Letter).published();
    // The explicit type replaces the one the double field would give, so the entry is read and
    // written as a date text instead of a number.
    cls.property("Born", &TPlWidget::Born, &TPlWidget::Born).type(rtti::dateType()).published();
    cls.property("ModalResult", &TPlWidget::Modal, &TPlWidget::Modal).type(modalResultType()).published();
    cls.property("Tag", &TPlWidget::Tag, &TPlWidget::Tag).published();
    cls.property("Font", &TPlWidget::Font, &TPlWidget::Font).published();
    cls.property("Next", &TPlWidget::Next, &TPlWidget::Next).published();
    cls.property("OnCheck", &TPlWidget::OnCheck, &TPlWidget::OnCheck).published();
    cls.property("alpha", &TPlWidget::alpha, &TPlWidget::alpha).published();
    // Shares the Width field, but without published() it must not show up in the list; the
    // expected names in the first test leave it out.
    cls.property("Hidden", &TPlWidget::Width, &TPlWidget::Width);  // public, not published
}

VORN_RTTI_CLASS(TPlGauge, TPlWidget)
{
    cls.property("Big", &TPlGauge::Big, &TPlGauge::Big).published();
    cls.property("Ratio", &TPlGauge::Ratio, &TPlGauge::Ratio).published();
    cls.property("Mark", &TPlGauge::Mark, &TPlGauge::Mark).published();
    cls.property("Count", &TPlGauge::Count).published();
}

VORN_RTTI_CLASS(TPlPart, TComponent)
{
    cls.property("Size", &TPlPart::Size, &TPlPart::Size).published();
}

VORN_RTTI_CLASS(TPlOther, TComponent) {}
VORN_RTTI_CLASS(TMenuItem, TComponent) {}

VORN_RTTI_CLASS(TPlHost, TComponent)
{
    cls.property("Partner", &TPlHost::Partner, &TPlHost::Partner).published();
    cls.property("WindowMenu", &TPlHost::WindowMenu, &TPlHost::WindowMenu).published();
    cls.property("Menu", &TPlHost::Menu, &TPlHost::Menu).published();
    cls.property("Font", &TPlHost::Font, &TPlHost::Font).published();
}

VORN_RTTI_CLASS(TPlButton, TPlWidget)
{
    cls.property("OnClick", &TPlButton::OnClick, &TPlButton::OnClick).published();
}

namespace {

// Gives the names of one level only, in the list's own order: Font is among them but Font.Size is
// not. It serves the top list and the Properties() of an entry alike.
QStringList namesOf(const TPropertyList& list)
{
    QStringList r;
    for (int i = 0; i < list.Count(); ++i)
        r << list.Properties(i)->Name();
    return r;
}

// Really performs the write, so a text that is accepted changes the object. Only
// EPropertyException is caught; another exception escapes and fails the test. The marker text for
// success keeps it apart from a failure with an empty message.
QString failureOf(TProperty* p, const QString& text)
{
    try {
        p->SetStringValue(text);
    } catch (const EPropertyException& e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}

// The widget is declared before the list so that it outlives it. The custom properties are global
// to the program, so TearDown empties them; otherwise entries added by one test would show up in
// the next and call accessors whose captured variables are gone.
struct PropertyList : ::testing::Test {
    TPlWidget widget;
    TPropertyList list;
    void SetUp() override { list.SetInstance(&widget); }
    void TearDown() override { CustomPropertiesList().Clear(); }
    // Finds an entry by its dotted path, such as Font.Size, and gives null when there is none.
    // Tests that call Update look their entries up again afterwards instead of keeping the old
    // pointers.
    TProperty* at(const char* path) { return list.FindProperty(QString::fromLatin1(path)); }
};

} // namespace

TEST_F(PropertyList, EntriesComeSortedAndNestedObjectsExpand)
{
    // The sort goes by character code, capitals before small letters, which is why alpha comes
    // last and not first.
    EXPECT_EQ(namesOf(list), (QStringList{"Born", "Caption", "Font", "Letter", "Letters", "ModalResult", "Next",
                                          "OnCheck", "Tag", "Width", "alpha"}));
    ASSERT_NE(at("Font.Size"), nullptr);
    EXPECT_EQ(at("Font.Size")->FullName(), QStringLiteral("Font.Size"));
    EXPECT_EQ(at("Font.Size")->Level(), 1);
    // The nested entry writes through the widget's Font pointer, so the change lands in OwnFont
    // without an Update.
    at("Font.Size")->SetAsString(QStringLiteral("12"));
    EXPECT_EQ(widget.OwnFont.Size, 12);
    EXPECT_EQ(list.FindProperty(QString()), nullptr);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("caption")), -1);  // names match exactly

    // An object that leads back to one expanded above is not expanded again.
    widget.Next = &widget;
    // Next was set directly on the widget, so the list has to be rebuilt to notice. The widget is
    // the listed instance itself, and expanding it again under Next would never end.
    list.Update();
    EXPECT_EQ(at("Next")->Properties()->Count(), 0);
}

TEST_F(PropertyList, SetsExpandIntoBooleanElements)
{
    TProperty* letters = at("Letters");
    EXPECT_EQ(namesOf(*letters->Properties()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(letters->GetStringValue(), QStringLiteral("[]"));
    at("Letters.b")->SetStringValue(QStringLiteral("True"));
    // Element b has ordinal 1, so switching it on sets bit 1 and the mask becomes 2. The element
    // entries and the set entry work on the same field, so a change through one is read back
    // through the other without an Update.
    EXPECT_EQ(widget.Letters.mask(), 2u);
    EXPECT_EQ(letters->GetStringValue(), QStringLiteral("[b]"));
    letters->SetStringValue(QStringLiteral("[a,c]"));
    EXPECT_EQ(widget.Letters.mask(), 5u);
    EXPECT_EQ(at("Letters.c")->GetStringValue(), QStringLiteral("True"));
    // Clears bit 2 of the mask 5, which leaves 1 and so [a]. The small-letter "false" is accepted
    // although the value reads back with a capital.
    at("Letters.c")->SetStringValue(QStringLiteral("false"));
    EXPECT_EQ(letters->GetStringValue(), QStringLiteral("[a]"));
    // An element is an enumeration of its own, a Boolean with 1 as its highest value, and not of
    // the letter type the set is made of.
    EXPECT_EQ(at("Letters.a")->TypeKind(), rtti::tkEnumeration);
    EXPECT_EQ(at("Letters.a")->MaxValue(), 1);
}

TEST_F(PropertyList, TextsByKind)
{
    // Each row reads the default, writes a text and reads again. The last column differs from the
    // third where the text is put in standard form: [c,a] comes back as [a,c], in order of the
    // ordinals.
    struct Case {
        const char* path;
        const char* before;
        const char* written;
        const char* after;
    } cases[] = {
        {"Caption", "Hello", "World", "World"},
        {"Width", "5", "42", "42"},
        {"Letter", "b", "c", "c"},
        {"alpha", "True", "False", "False"},
        {"Born", "", "1/2/2000", "1/2/2000"},  // a date holding 0 reads empty
        {"ModalResult", "mrOk", "mrCancel", "mrCancel"},
        {"Letters", "[]", "[c,a]", "[a,c]"},
    };
    for (const Case& c : cases) {
        TProperty* p = at(c.path);
        ASSERT_NE(p, nullptr) << c.path;
        EXPECT_EQ(p->GetStringValue(), QString::fromLatin1(c.before)) << c.path;
        p->SetStringValue(QString::fromLatin1(c.written));
        EXPECT_EQ(p->GetStringValue(), QString::fromLatin1(c.after)) << c.path;
    }
    // A number that has no name among the modal results is accepted and read back as digits.
    at("ModalResult")->SetStringValue(QStringLiteral("99"));
    EXPECT_EQ(at("ModalResult")->GetStringValue(), QStringLiteral("99"));
    QStringList values;
    at("ModalResult")->ValuesList(values);
    EXPECT_EQ(values.size(), 15);
    // The same list is passed again without clearing it: ValuesList replaces the contents, so the
    // fifteen names from before do not remain.
    at("Letter")->ValuesList(values);
    EXPECT_EQ(values, (QStringList{"a", "b", "c"}));
}

TEST_F(PropertyList, FailedTextsKeepTheValue)
{
    // The message ends in a blank because no detail follows it here; other failures add their
    // reason after that blank.
    EXPECT_EQ(failureOf(at("Letter"), QStringLiteral("z")), QStringLiteral("Invalid property value. "));
    EXPECT_EQ(widget.Letter, b);
    // Only the start is compared, as the rest is the detail of the number conversion.
    EXPECT_TRUE(failureOf(at("Width"), QStringLiteral("1z")).startsWith(QStringLiteral("Invalid property value. '")));
    EXPECT_EQ(widget.Width, 5);
    // One unknown element fails the whole text, even though a on its own would be valid.
    EXPECT_EQ(failureOf(at("Letters"), QStringLiteral("[a,q]")), QStringLiteral("Invalid property value. "));
}

TEST_F(PropertyList, ObjectTextsGoThroughTheLiveObjectRegistry)
{
    TPlWidget other;
    TProperty* next = at("Next");
    EXPECT_EQ(next->GetStringValue(), QStringLiteral("0"));
    // An object that is not a component is written as its address in decimal digits, and null as
    // 0.
    next->SetStringValue(QString::number(other.address()));
    EXPECT_EQ(widget.Next, &other);
    EXPECT_EQ(next->DisplayValue(), QStringLiteral("(TPlWidget)"));

    // An object freed before: refused, the value stays.
    int64_t dead = 0;
    {
        // The address is taken while the object lives and used after the block has ended it, which
        // gives a number that was valid once.
        TPlWidget gone;
        dead = gone.address();
    }
    // Checked before another object is declared, since a new one might be given the same address
    // and make the number valid again.
    EXPECT_EQ(failureOf(next, QString::number(dead)),
              QStringLiteral("Invalid property value. '%1' is not a valid object").arg(dead));
    EXPECT_EQ(widget.Next, &other);
    // A live object of another class than the property's.
    TObject plain;
    // This object is alive, so it passes the check for a live object and fails on its class: a
    // TObject is not a TPlFont. Hence the different message.
    EXPECT_EQ(failureOf(at("Font"), QString::number(plain.address())),
              QStringLiteral("Invalid property value. Invalid class typecast"));
    next->SetStringValue(QStringLiteral("0"));
    EXPECT_EQ(widget.Next, nullptr);
}

TEST(PropertyListComponents, AComponentIsNamedAmongTheRootsComponents)
{
    // The host plays both parts here: as the instance it supplies the properties, and as the root
    // it supplies the components that a name can refer to.
    TPlHost host;
    auto* partA = new TPlPart(&host);
    partA->SetName(QStringLiteral("HostA"));
    (new TPlOther(&host))->SetName(QStringLiteral("HostB"));
    // Has the right class for Partner but no name to be chosen by, so ValuesList must leave it
    // out.
    new TPlPart(&host);  // unnamed
    auto* win = new TMenuItem(&host);
    win->SetName(QStringLiteral("Win"));
    TPropertyList list;
    list.SetRoot(&host);
    list.SetInstance(&host);
    TProperty* partner = list.FindProperty(QStringLiteral("Partner"));
    ASSERT_NE(partner, nullptr);

    EXPECT_EQ(partner->GetStringValue(), QStringLiteral("0"));
    EXPECT_EQ(partner->DisplayValue(), QString());
    // Component names are found without regard to case, unlike property names, and the text read
    // back has the component's own spelling.
    partner->SetStringValue(QStringLiteral("hosta"));
    EXPECT_EQ(host.Partner, partA);
    EXPECT_EQ(partner->GetStringValue(), QStringLiteral("HostA"));
    EXPECT_EQ(partner->DisplayValue(), QStringLiteral("HostA"));
    QStringList values;
    partner->ValuesList(values);
    EXPECT_EQ(values, QStringList{QStringLiteral("HostA")});  // the fitting, named ones
    // A component does not expand; another object still does.
    list.Update();
    EXPECT_EQ(list.FindProperty(QStringLiteral("Partner"))->Properties()->Count(), 0);
    EXPECT_NE(list.FindProperty(QStringLiteral("Font.Size")), nullptr);

    partner = list.FindProperty(QStringLiteral("Partner"));
    // HostB does exist among the root's components, but it is a TPlOther, so the write is refused
    // and Partner keeps its value.
    EXPECT_EQ(failureOf(partner, QStringLiteral("HostB")), QStringLiteral("Invalid property value. Invalid class typecast"));
    EXPECT_EQ(host.Partner, partA);
    // An unknown name is not a failure: it sets the property to null. This differs from a known
    // component of the wrong class, which is refused.
    partner->SetStringValue(QStringLiteral("Nobody"));
    EXPECT_EQ(host.Partner, nullptr);

    // Of the menu-item entries only WindowMenu names a component.
    list.FindProperty(QStringLiteral("WindowMenu"))->SetStringValue(QStringLiteral("Win"));
    // Writing the name to Menu raises nothing and leaves the property null, although the same text
    // has just worked for WindowMenu.
    list.FindProperty(QStringLiteral("Menu"))->SetStringValue(QStringLiteral("Win"));
    EXPECT_EQ(host.WindowMenu, win);
    EXPECT_EQ(host.Menu, nullptr);
    EXPECT_EQ(list.FindProperty(QStringLiteral("WindowMenu"))->DisplayValue(), QStringLiteral("(Menu)"));

    // Without a root no name finds a component.
    TPropertyList rootless;
    rootless.SetInstance(&host);
    rootless.FindProperty(QStringLiteral("Partner"))->SetStringValue(QStringLiteral("HostA"));
    EXPECT_EQ(host.Partner, nullptr);
    // The list still holds HostA from the earlier call, so finding it empty also shows that it is
    // cleared when there is nothing to offer.
    rootless.FindProperty(QStringLiteral("Partner"))->ValuesList(values);
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(PropertyList, VariantsHaveATypeEntry)
{
    widget.Tag = Variant(int32_t(5));
    // Tag was assigned directly on the widget, so the entries are rebuilt before its type is read.
    list.Update();
    TProperty* type = at("Tag.Type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetStringValue(), QStringLiteral("Integer"));
    // Changing the type converts the value held instead of dropping it: the Integer 5 becomes the
    // String "5".
    type->SetStringValue(QStringLiteral("String"));
    EXPECT_EQ(widget.Tag.vt(), varString);
    EXPECT_EQ(VariantToString(widget.Tag), QStringLiteral("5"));
    EXPECT_EQ(failureOf(type, QStringLiteral("Nonsense")), QStringLiteral("Invalid property value. "));
    at("Tag")->SetStringValue(QStringLiteral("text"));
    EXPECT_EQ(at("Tag")->GetStringValue(), QStringLiteral("text"));
}

TEST_F(PropertyList, MethodTypesDescribeTheirDeclaration)
{
    TProperty* event = at("OnCheck");
    EXPECT_EQ(event->ParamCount(), 3);
    // Parameters are numbered from 0, so 1 is the second one; the result is not counted among the
    // three.
    EXPECT_EQ(event->Parameters(1), QStringLiteral("var Count: Integer"));
    EXPECT_EQ(event->MethodDeclaration(),
              QStringLiteral("function (Sender: TObject; var Count: Integer; const array of Items: string): Boolean of object;"));
}

// What the type and declaration accessors say of each kind of entry.
TEST(PropertyListTypes, EachEntryDescribesItsTypeAndDeclaration)
{
    TPlGauge gauge;
    TPropertyList list;
    list.SetInstance(&gauge);
    const rtti::TypeInfo* letter = rtti::TypeOf<TPlLetter>();
    // Accessors that do not apply to a kind give a fixed answer: SByte, Single, null or 0. Single
    // for Ratio is its true type, while for Caption it means nothing. The 64-bit range is filled
    // in for Big alone; Width, a 32-bit integer, reads 0 for both ends.
    const struct {
        const char* path;
        rtti::OrdType ordType;
        rtti::FloatKind floatType;
        const rtti::TypeInfo* baseType;
        const rtti::TypeInfo* compType;
        int64_t minInt64, maxInt64;
        int nameIndex;   // inherited properties first, in declaration order
    } cases[] = {
        {"Caption", rtti::OrdType::SByte, rtti::FloatKind::Single, nullptr, nullptr, 0, 0, 0},
        {"Width", rtti::OrdType::SLong, rtti::FloatKind::Single, nullptr, nullptr, 0, 0, 1},
        {"Letters", rtti::OrdType::UByte, rtti::FloatKind::Single, nullptr, letter, 0, 0, 2},
        {"Letter", rtti::OrdType::UByte, rtti::FloatKind::Single, letter, nullptr, 0, 0, 3},
        {"Born", rtti::OrdType::SByte, rtti::FloatKind::Double, nullptr, nullptr, 0, 0, 4},
        {"Big", rtti::OrdType::SQWord, rtti::FloatKind::Single, nullptr, nullptr, INT64_MIN, INT64_MAX, 11},
        {"Ratio", rtti::OrdType::SByte, rtti::FloatKind::Single, nullptr, nullptr, 0, 0, 12},
        {"Mark", rtti::OrdType::UWord, rtti::FloatKind::Single, nullptr, nullptr, 0, 0, 13},
        {"Count", rtti::OrdType::SLong, rtti::FloatKind::Single, nullptr, nullptr, 0, 0, 14},
        // A set element is a Boolean without a declaration of its own.
        {"Letters.b", rtti::OrdType::UByte, rtti::FloatKind::Single, rtti::booleanType(), nullptr, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TProperty* p = list.FindProperty(QString::fromLatin1(c.path));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->OrdType(), c.ordType);
        EXPECT_EQ(p->FloatType(), c.floatType);
        EXPECT_EQ(p->BaseType(), c.baseType);
        EXPECT_EQ(p->CompType(), c.compType);
        EXPECT_EQ(p->MinInt64Value(), c.minInt64);
        EXPECT_EQ(p->MaxInt64Value(), c.maxInt64);
        EXPECT_EQ(p->NameIndex(), c.nameIndex);
        EXPECT_EQ(p->MaxLength(), 0);
        // No interface types.
        EXPECT_EQ(p->IntfParent(), nullptr);
        EXPECT_EQ(p->IntfFlags(), 0u);
        EXPECT_TRUE(p->GUID().isNull());
        EXPECT_EQ(p->IntfUnit(), QString());
        EXPECT_EQ(p->AsInterface(), nullptr);
        // A real property: read and written (Count only read), stored,
        // without index or default; an emulated entry has none of it.
        const bool real = !p->Emulated();
        EXPECT_EQ(p->TypeData(), real ? p->PropType() : nullptr);
        EXPECT_EQ(p->GetProc() != nullptr, real);
        // Count is the one real entry without a setter, so it is taken out by name.
        EXPECT_EQ(p->SetProc() != nullptr, real && QLatin1String(c.path) != QLatin1String("Count"));
        EXPECT_EQ(p->IsStored(), real);
        EXPECT_EQ(p->Index(), 0);
        // INT32_MIN is how a real property without a default reads; an emulated entry, such as a
        // set element, reads 0.
        EXPECT_EQ(p->Default(), real ? INT32_MIN : 0);
    }
    // Classes: the parent's descriptor and the unit; nothing for others.
    TProperty* font = list.FindProperty(QStringLiteral("Font"));
    EXPECT_EQ(font->ParentInfo(), TObject::StaticClass());
    EXPECT_EQ(font->UnitName(), TPlFont::StaticClass()->unitName());
    EXPECT_EQ(list.FindProperty(QStringLiteral("Width"))->ParentInfo(), nullptr);
    EXPECT_EQ(list.FindProperty(QStringLiteral("Width"))->UnitName(), QString());
    // The property's class is the given class or descends from it; an
    // object fits when its class is the property's or descends from it.
    EXPECT_TRUE(font->IsType(TPlFont::StaticClass()));
    EXPECT_TRUE(font->IsType(TObject::StaticClass()));
    EXPECT_FALSE(font->IsType(TPlWidget::StaticClass()));
    TObject plain;
    EXPECT_TRUE(font->IsCompatibleObject(&gauge.OwnFont));
    EXPECT_FALSE(font->IsCompatibleObject(&plain));
}

namespace {
// A handler for the OnCheck event of TPlWidget.
void checkHandler(void*, TObject*) {}
} // namespace

// The typed reads and writes not covered by the text tests.
TEST(PropertyListTypes, TypedReadsAndWrites)
{
    TPlGauge gauge;
    TPropertyList list;
    list.SetInstance(&gauge);
    auto at = [&](const char* path) { return list.FindProperty(QString::fromLatin1(path)); };

    EXPECT_EQ(at("Mark")->AsWChar(), QChar(u'x'));
    at("Mark")->SetAsWChar(QChar(u'\u00e9'));
    EXPECT_EQ(gauge.Mark, QChar(u'\u00e9'));
    // A typed write to an entry of another kind is ignored without an exception, so Width keeps 5,
    // and the matching read gives a null character.
    at("Width")->SetAsWChar(QChar(u'q'));   // not a character kind
    EXPECT_EQ(gauge.Width, 5);
    EXPECT_EQ(at("Width")->AsWChar(), QChar());

    // A method pointer in and out; unassigned for other kinds.
    TPlClickEvent handler;
    // The cast is needed because the event stores its own handler type. The function takes the
    // data pointer first and then the Sender; it is only stored and compared here, not called.
    handler.Set(reinterpret_cast<TPlClickEvent::Handler>(&checkHandler), &gauge);
    at("OnCheck")->SetAsMethod(handler.Method);
    EXPECT_EQ(gauge.OnCheck.Method, handler.Method);
    EXPECT_EQ(at("OnCheck")->AsMethod(), handler.Method);
    // An empty method pointer unassigns the event, as the empty text does for an event entry.
    at("OnCheck")->SetAsMethod(TMethod{});
    EXPECT_FALSE(gauge.OnCheck.Assigned());
    at("Width")->SetAsMethod(handler.Method);
    EXPECT_EQ(gauge.Width, 5);
    EXPECT_EQ(at("Width")->AsMethod(), TMethod{});

    // Date and time parts.
    at("Born")->SetAsFloat(45000.75);
    // The whole part of 45000.75 is the day and the fraction the time, so 0.75 is six in the
    // evening. These fractions are exact in binary, which lets the tests compare with plain
    // equality.
    EXPECT_EQ(at("Born")->AsDate(), 45000);
    EXPECT_EQ(at("Born")->AsTime(), 0.75);
    // Writing a date drops the time part, so 45100.25 is stored as 45100. Writing a time next
    // drops the day and stores 0.5; the two are not merged into 45100.5.
    at("Born")->SetAsDate(45100.25);
    EXPECT_EQ(gauge.Born, 45100);
    at("Born")->SetAsTime(45100.5);
    EXPECT_EQ(gauge.Born, 0.5);

    // A variant: texts by the text rules, other values converted.
    const struct {
        const char* path;
        Variant written;
        const char* text;
    } variants[] = {
        {"Letter", Variant(QStringLiteral("c")), "c"},
        {"Letter", Variant::fromInt64(0), "a"},
        {"Letters", Variant(QStringLiteral("[a,b]")), "[a,b]"},
        {"Letters", Variant(int32_t(4)), "[c]"},
        {"Letters.a", Variant(true), "True"},
        {"Width", Variant(QStringLiteral("17")), "17"},
        {"Width", Variant(2.5), "2"},
        {"Big", Variant::fromInt64(int64_t(1) << 40), "1099511627776"},
        {"Caption", Variant::fromInt64(12), "12"},
        {"alpha", Variant::fromInt64(0), "False"},
        {"Tag", Variant::fromInt64(5), "5"},
        {"Tag.Type", Variant(QStringLiteral("Integer")), "Integer"},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.path);
        at(v.path)->SetAsVariant(v.written);
        EXPECT_EQ(at(v.path)->GetStringValue(), QString::fromLatin1(v.text));
    }
    // What the Letters rows add up to: the mask 4 replaced [a,b], and switching a on then added 1,
    // which makes 5.
    EXPECT_EQ(gauge.Letters.mask(), 5u);
    // The Tag row stored a 64-bit 5; the Tag.Type row after it turned that into a 32-bit Integer.
    EXPECT_EQ(gauge.Tag.vt(), varInteger);
}

TEST_F(PropertyList, CustomPropertiesAddOrReplaceEntries)
{
    // Both custom entries read and write this one string and ignore the object passed to them, so
    // a write through either must show in the other.
    QString extra = QStringLiteral("x");
    auto get = [&](TObject*, TProperty*) { return extra; };
    auto set = [&](TObject*, TProperty*, const QString& v) { extra = v; };
    // The flag after the type says whether descendants of the class get the entry too: false for
    // Extra and true for Caption, which the TPlButton check at the end relies on.
    CustomPropertiesList().Add(std::make_unique<TCustomPropData>(TPlWidget::StaticClass(), QStringLiteral("Extra"),
                                                                 rtti::stringType(), false, get, set));
    CustomPropertiesList().Add(std::make_unique<TCustomPropData>(TPlWidget::StaticClass(), QStringLiteral("Caption"),
                                                                 rtti::stringType(), true, get, set));
    // The fixture filled the list before the custom properties were added, so it has to be rebuilt
    // to take them in.
    list.Update();
    ASSERT_NE(at("Extra"), nullptr);
    EXPECT_TRUE(at("Extra")->Custom());
    EXPECT_TRUE(at("Caption")->Custom());
    at("Extra")->SetStringValue(QStringLiteral("y"));
    // Reads the text just written to Extra, not the widget's own caption, which proves that the
    // published property was replaced and not merely joined by a second one.
    EXPECT_EQ(at("Caption")->GetStringValue(), QStringLiteral("y"));

    // Not for descendants unless the entry says so.
    TPlButton button;
    TPropertyList buttons;
    buttons.SetInstance(&button);
    EXPECT_EQ(buttons.FindProperty(QStringLiteral("Extra")), nullptr);
    EXPECT_TRUE(buttons.FindProperty(QStringLiteral("Caption"))->Custom());
}

TEST(PropertyListEvents, AnEventEntryNamesARoutineOfTheRootsScript)
{
    DefineEventAdapterFor<TPlNotifyEvent>();
    TPlButton button;
    ScriptRunner runner;
    TatScript* unit = runner.scripter.Scripts()->Add();
    // The main program names this unit in its uses clause, so the name must be set before the
    // compile.
    unit->SetUnitName(QStringLiteral("Handlers"));
    // Only ButtonClick fits an event with one Sender passed by value. Each of the others differs
    // in a single way: TwoArgs has a second parameter, ByRef takes its parameter by reference, and
    // Answer is a function.
    unit->SetSourceCode(QStringLiteral("{$CLASS THandlers}\n"
                                       "procedure ButtonClick(Sender);\nbegin\n  WriteLn('clicked');\nend;\n"
                                       "procedure TwoArgs(a, b);\nbegin\nend;\n"
                                       "procedure ByRef(var Sender);\nbegin\nend;\n"
                                       "function Answer(Sender);\nbegin\nend;\n"
                                       "begin\nend")
                            .split(u'\n'));
    // The main program only creates the script's object and returns it, so that Execute hands it
    // over for use as the root.
    runner.compile(QStringLiteral("uses Handlers;\nbegin\n  Result := THandlers.Create;\nend"));
    TObject* handlers = VariantToObject(runner.scripter.Execute());
    ASSERT_NE(handlers, nullptr);
    TatScripterEventBroker* broker = runner.scripter.EventBroker();

    // The root (a script-based object) offers its script's routines.
    TPropertyList list;
    // Root and instance are different objects here: routine names are looked up in the script
    // behind the root, while the event belongs to the button.
    list.SetRoot(handlers);
    list.SetInstance(&button);
    TProperty* onClick = list.FindProperty(QStringLiteral("OnClick"));
    ASSERT_NE(onClick, nullptr);
    EXPECT_EQ(onClick->GetStringValue(), QString());
    // Routine names are matched without regard to case; the text read back is the name as the
    // script declares it.
    onClick->SetStringValue(QStringLiteral("buttonclick"));
    EXPECT_EQ(onClick->GetStringValue(), QStringLiteral("ButtonClick"));
    runner.output.clear();
    button.Click();
    EXPECT_EQ(runner.output, QStringLiteral("clicked\n"));
    // Written again: it replaces the handler, it does not stack another.
    onClick->SetStringValue(QStringLiteral("ButtonClick"));
    EXPECT_EQ(broker->DispatcherCount(), 1);

    // Routines that do not take the event's arguments, and unknown names,
    // are refused; the handler stays.
    const struct {
        const char* name;
        const char* failure;
    } refused[] = {
        {"TwoArgs", "Invalid property value. Routine 'TwoArgs' does not match the event type TNotifyEvent"},
        {"ByRef", "Invalid property value. Routine 'ByRef' does not match the event type TNotifyEvent"},
        {"Answer", "Invalid property value. Routine 'Answer' does not match the event type TNotifyEvent"},
        {"Nowhere", "Invalid property value. Subroutine 'Nowhere' does not exist in script"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(failureOf(onClick, QString::fromLatin1(r.name)), QString::fromLatin1(r.failure));
    EXPECT_EQ(onClick->GetStringValue(), QStringLiteral("ButtonClick"));

    // The empty text clears the event.
    onClick->SetStringValue(QString());
    EXPECT_FALSE(button.OnClick.Assigned());
    // Clearing the event also gives up its dispatcher, so none is left behind in the broker.
    EXPECT_EQ(broker->DispatcherCount(), 0);
    EXPECT_EQ(onClick->GetStringValue(), QString());

    // Without a script-based root there are no routines to name.
    TPropertyList rootless;
    rootless.SetInstance(&button);
    EXPECT_EQ(failureOf(rootless.FindProperty(QStringLiteral("OnClick")), QStringLiteral("ButtonClick")),
              QStringLiteral("Invalid property value. Subroutine 'ButtonClick' does not exist in script"));
}
