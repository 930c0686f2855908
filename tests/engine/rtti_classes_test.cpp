// Registration of host classes from run-time type information: the entries
// DefineClassByRTTI builds (ancestors, member order, arguments, records,
// redefinition, aliases, recursion), on-demand loading, and the published
// properties of classes registered by class reference.
#include "engine_fixture.h"
#include "engine/host/objects.h"
#include "engine/host/rtti_dispatch.h"
#include "rtti_host_classes.h"
#include "platform/rtti/typeof.h"

using namespace rttihost;

namespace {

template<class List>
QStringList namesOf(const List* list)
{
    QStringList r;
    for (int i = 0; i < list->Count(); ++i)
        r.append(list->Items(i)->Name());
    return r;
}

struct RttiClasses : ::testing::Test {
    // Types are described on first use; lookups by name need them known,
    // whatever order the tests run in.
    RttiClasses() { rtti::registerTypes<TRcPoint, TRcBox, TRcLeaf, TRcForm, TRcChildForm>(); }
    TatCustomScripter s;
};

TEST_F(RttiClasses, AClassIsDefinedWithItsAncestorsAndMembers)
{
    s.DefineClassByRTTI(TObject::StaticClass(), roInclude);
    TatClass* box = s.DefineClassByRTTI(TRcBox::StaticClass());
    TatClass* shape = s.ClassByName(QStringLiteral("TRcShape"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(box->Ancestor(), shape);
    EXPECT_EQ(shape->AncestorName(), QStringLiteral("TObject"));
    EXPECT_EQ(box->ClassRef(), TRcBox::StaticClass());

    // The ancestors' methods come first (copies); the class's own Create
    // replaces the inherited one in place; one entry per name, the
    // overload declared last; private members stay out.
    EXPECT_EQ(namesOf(box->Methods()),
              (QStringList{"Create", "Destroy", "Free", "ClassName", "InheritsFrom", "Describe", "Scale", "Pick",
                           "Kind", "Split", "Corner", "MoveTo", "Greeting", "Flag", "ShadeMask", "LinkName"}));
    TatMethod* create = box->MethodByName(QStringLiteral("Create"));
    EXPECT_EQ(create->Index(), 0);
    EXPECT_EQ(create->ArgCount(), 2);
    EXPECT_TRUE(create->IsClassMethod());
    EXPECT_EQ(create->ResultClass(), TRcBox::StaticClass());
    EXPECT_EQ(box->MethodByName(QStringLiteral("Pick"))->ArgCount(), 2);
    EXPECT_TRUE(box->MethodByName(QStringLiteral("Greeting"))->IsClassMethod());
    EXPECT_FALSE(box->MethodByName(QStringLiteral("Describe"))->IsClassMethod());
    EXPECT_EQ(box->MethodByName(QStringLiteral("Describe"))->ResultDataType(), tkUString);

    // Arguments: var and out positions, names, type names, defaults.
    TatMethod* scale = box->MethodByName(QStringLiteral("Scale"));
    EXPECT_EQ(scale->ArgCount(), 3);
    EXPECT_EQ(scale->DefArgCount(), 1);
    EXPECT_EQ(scale->ByRefArgMask(), 2);
    EXPECT_TRUE(scale->IsByRefArg(1));
    EXPECT_FALSE(scale->IsByRefArg(2));
    EXPECT_EQ(scale->ArgDefs()->Items(2)->Name(), QStringLiteral("C"));
    EXPECT_EQ(scale->ArgDefs()->Items(2)->DataTypeName(), QStringLiteral("Integer"));
    EXPECT_EQ(scale->ArgDefs()->Items(2)->DefaultValueText(), QStringLiteral("10"));
    EXPECT_EQ(box->MethodByName(QStringLiteral("Split"))->ByRefArgMask(), 6);
    TatMethod* corner = box->MethodByName(QStringLiteral("Corner"));
    EXPECT_EQ(corner->ResultDataType(), tkClass);
    EXPECT_EQ(corner->ResultClass(), TGenericRecordWrapper::StaticClass());
    EXPECT_EQ(corner->ResultClassName(), QStringLiteral("TRcPoint"));

    // Properties, then indexed properties, then fields of the visibilities asked for.
    EXPECT_EQ(namesOf(box->Properties()),
              (QStringList{"Name", "Width", "Ratio", "Visible", "Letter", "Big", "Shade", "Shades", "Origin", "Link",
                           "Leaf", "Tag", "When", "Values", "Count", "Items", "Hits"}));
    struct Kind {
        const char* name;
        TatTypeKind kind;
    };
    for (const Kind& k : {Kind{"Width", tkInteger}, Kind{"Ratio", tkFloat}, Kind{"Visible", tkEnumeration},
                          Kind{"Letter", tkWChar}, Kind{"Big", tkInt64}, Kind{"Shade", tkEnumeration},
                          Kind{"Shades", tkSet}, Kind{"Origin", tkClass}, Kind{"Link", tkClass}, Kind{"Tag", tkVariant},
                          Kind{"When", tkFloat}, Kind{"Values", tkDynArray}, Kind{"Name", tkUString}})
        EXPECT_EQ(box->PropertyByName(QString::fromLatin1(k.name))->DataType(), k.kind) << k.name;
    TatProperty* origin = box->PropertyByName(QStringLiteral("Origin"));
    EXPECT_EQ(origin->PropertyClass(), TGenericRecordWrapper::StaticClass());
    EXPECT_EQ(origin->PropertyClassName(), QStringLiteral("TRcPoint"));
    EXPECT_EQ(box->PropertyByName(QStringLiteral("Link"))->PropertyClass(), TRcShape::StaticClass());
    EXPECT_FALSE(box->PropertyByName(QStringLiteral("Count"))->Writeable());
    TatProperty* items = box->PropertyByName(QStringLiteral("Items"));
    EXPECT_EQ(items->IndexCount(), 1);
    EXPECT_EQ(box->DefaultProperty(), items);

    // A record type used by a property gets an entry with its fields and methods.
    TatClass* point = s.ClassByName(QStringLiteral("TRcPoint"));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->RecordRef(), rtti::TypeOf<TRcPoint>());
    EXPECT_EQ(namesOf(point->Properties()), (QStringList{"X", "Y", "Tag"}));
    EXPECT_EQ(namesOf(point->Methods()), (QStringList{"Create", "Free", "Sum", "Offset", "Twice"}));
    EXPECT_TRUE(point->MethodByName(QStringLiteral("Create"))->IsClassMethod());
    EXPECT_TRUE(point->MethodByName(QStringLiteral("Twice"))->IsClassMethod());
}

TEST_F(RttiClasses, RedefinitionAliasesAndVisibility)
{
    // (roInclude and roOverwrite walk the ancestors again, TObject too: it
    // is defined from its own information first so its members stay put.)
    s.DefineClassByRTTI(TObject::StaticClass(), roInclude);
    TatClass* box = s.DefineClassByRTTI(TRcBox::StaticClass());
    const QStringList methods = namesOf(box->Methods()), properties = namesOf(box->Properties());
    // roNone: an entry bound to its class stays as it is.
    box->RemoveProperty(QStringLiteral("Ratio"));
    EXPECT_EQ(s.DefineClassByRTTI(TRcBox::StaticClass()), box);
    EXPECT_EQ(box->PropertyByName(QStringLiteral("Ratio")), nullptr);
    // roInclude adds what is missing; roOverwrite rebuilds from empty.
    s.DefineClassByRTTI(TRcBox::StaticClass(), roInclude);
    EXPECT_NE(box->PropertyByName(QStringLiteral("Ratio")), nullptr);
    EXPECT_EQ(s.DefineClassByRTTI(TRcBox::StaticClass(), roOverwrite), box);
    EXPECT_EQ(namesOf(box->Methods()), methods);
    EXPECT_EQ(namesOf(box->Properties()), properties);

    // An alias copies the real entry's members and registers none of its own.
    TatClass* alias = s.DefineClassByRTTI(TRcBox::StaticClass(), QStringLiteral("TBoxAlias"));
    EXPECT_EQ(alias->AncestorName(), QStringLiteral("TRcBox"));
    EXPECT_EQ(namesOf(alias->Methods()), methods);

    // Private and protected members only when asked for.
    TatCustomScripter all;
    TatClass* open = all.DefineClassByRTTI(TRcBox::StaticClass(), QString(),
                                           TMemberVisibilitySet{mvPrivate, mvProtected, mvPublic, mvPublished});
    EXPECT_NE(open->MethodByName(QStringLiteral("Hidden")), nullptr);
    EXPECT_NE(open->PropertyByName(QStringLiteral("FSecret")), nullptr);
    TatCustomScripter published;
    TatClass* few = published.DefineClassByRTTI(TRcBox::StaticClass(), QString(), TMemberVisibilitySet{mvPublished});
    EXPECT_EQ(namesOf(few->Properties()), (QStringList{"Name", "Width", "Visible", "Shade", "Shades"}));
    EXPECT_EQ(few->Methods()->Count(), 0);
}

TEST_F(RttiClasses, RecursionFollowsClassesAndEnumerations)
{
    TatCustomScripter plain;
    plain.DefineClassByRTTI(TRcBox::StaticClass());
    EXPECT_EQ(plain.ClassByName(QStringLiteral("TRcLeaf")), nullptr);
    EXPECT_FALSE(plain.PropertyExists(QStringLiteral("rsDark")));

    s.DefineClassByRTTI(TRcBox::StaticClass(), roNone, true);
    TatClass* leaf = s.ClassByName(QStringLiteral("TRcLeaf"));
    ASSERT_NE(leaf, nullptr);
    EXPECT_NE(leaf->PropertyByName(QStringLiteral("Weight")), nullptr);
    // The enumeration's values are global constants.
    AsmProgram p;
    p.scripter.DefineClassByRTTI(TRcBox::StaticClass(), roNone, true);
    p.build(functionProgram(QStringLiteral(" callglobal get rsDark 0\n pushoutput 0")));
    EXPECT_EQ(p.run(QStringLiteral("F")).toInt32(), 2);
}

TEST_F(RttiClasses, ClassesLoadOnDemand)
{
    // By class reference: published properties only.
    TatClass* byRef = s.Classes()->LoadClass(TRcLeaf::StaticClass(), QString());
    EXPECT_EQ(byRef->Methods()->Count(), 0);
    EXPECT_EQ(byRef->Properties()->Count(), 0);
    // From run-time type information when the scripter asks for it.
    TatCustomScripter autoLoad;
    autoLoad.SetAutoLoadClassUsingRTTI(true);
    TatClass* entry = nullptr;
    EXPECT_TRUE(autoLoad.Classes()->TestCheckLoaded(TRcLeaf::StaticClass(), entry, QString()));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->PropertyByName(QStringLiteral("Weight")), nullptr);
    EXPECT_FALSE(autoLoad.Classes()->TestCheckLoaded(TRcLeaf::StaticClass(), entry, QString()));
    // A record-typed value finds its record's entry, bound to the wrapper class.
    TatClass* point = autoLoad.Classes()->LoadClass(TGenericRecordWrapper::StaticClass(), QStringLiteral("TRcPoint"));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Name(), QStringLiteral("TRcPoint"));
    EXPECT_EQ(point->ClassRef(), TGenericRecordWrapper::StaticClass());
    EXPECT_EQ(namesOf(point->Properties()), (QStringList{"X", "Y", "Tag"}));
}

// A class that descends from the scripter's script form class gets no
// "Create" from the walk, registered by the host or loaded on demand: the
// scripter creates its forms. Without that form class the walk gives it.
TEST_F(RttiClasses, AScriptFormClassGetsNoCreateFromTheWalk)
{
    struct Case {
        bool formClass;
        bool onDemand;
    } cases[] = {{true, false}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formClass * 2 + c.onDemand);
        TatCustomScripter f;
        f.SetAutoLoadClassUsingRTTI(c.onDemand);
        f.SetScriptFormClass(c.formClass ? TRcForm::StaticClass() : nullptr);
        TatClass* child = nullptr;
        if (c.onDemand)
            ASSERT_TRUE(f.Classes()->TestCheckLoaded(TRcChildForm::StaticClass(), child, QString()));
        else
            child = f.DefineClassByRTTI(TRcChildForm::StaticClass());
        ASSERT_NE(child, nullptr);
        for (TatClass* entry : {child, f.ClassByName(QStringLiteral("TRcForm"))}) {
            ASSERT_NE(entry, nullptr);
            SCOPED_TRACE(entry->Name().toStdString());
            EXPECT_NE(entry->MethodByName(QStringLiteral("Title")), nullptr);
            // The walk's constructor returns the class itself; the copy of
            // the scripter's TComponent.Create returns a TComponent.
            const TatMethod* create = entry->MethodByName(QStringLiteral("Create"));
            ASSERT_NE(create, nullptr);
            EXPECT_EQ(create->ArgCount(), 1);
            const bool walked = create->ResultClass() == entry->ClassRef();
            EXPECT_EQ(walked, !c.formClass);
        }
    }
}

TEST_F(RttiClasses, PublishedPropertiesOfAClassRegisteredByReference)
{
    AsmProgram p;
    TatClass* box = p.scripter.AddDelphiClass(TRcBox::StaticClass());
    // Published ones, the ancestors' included, sorted by name.
    EXPECT_EQ(namesOf(box->Properties()), (QStringList{"Name", "Shade", "Shades", "Visible", "Width"}));
    EXPECT_EQ(box->PropertyByName(QStringLiteral("Shade"))->PropInfo(), TRcBox::StaticClass()->findProperty(QStringLiteral("Shade")));

    TRcBox host(QStringLiteral("host"), 3);
    host.Visible = true;
    host.Shade = rsMedium;
    host.Shades = TRcShades{rsLight, rsDark};
    p.build(QStringLiteral(".globals\n jump main\n"
                           ".routine Get args=o,n function\n pushvar -2\n callproc get *.Visible 0\n pushoutput 0\n"
                           " pushvar -2\n callproc get *.Shade 0\n pushoutput 0\n pushvar -2\n callproc get *.Shades 0\n"
                           " pushoutput 0\n pushvar -2\n callproc get *.Width 0\n pushoutput 0\n arrayof 4\n ret\n"
                           ".routine Put args=o,v,w\n pushvar -2\n pushvar -3\n callproc set *.Shade\n"
                           " pushvar -1\n pushvar -3\n callproc set *.Shades\n ret\n"
                           "main:\n.routine ___MAIN___\n ret\n"));
    const Variant got = p.run(QStringLiteral("Get"), Variant::arrayOf({ObjectToVariant(&host), Variant()}));
    ASSERT_TRUE(got.isArray());
    int32_t i = 0;
    const Variant visible = got.element(&i, 1);
    EXPECT_EQ(visible.vt(), varBoolean);   // a Boolean reads as a Boolean
    EXPECT_TRUE(visible.rawBool());
    i = 1;
    EXPECT_EQ(got.element(&i, 1).toInt64(), rsMedium);   // another enumeration as its ordinal
    i = 2;
    EXPECT_EQ(got.element(&i, 1).toInt64(), 5);
    i = 3;
    EXPECT_EQ(got.element(&i, 1).toInt64(), 3);
    // A value name written to an enumeration stores its ordinal; an array of names makes a set.
    p.run(QStringLiteral("Put"), Variant::arrayOf({ObjectToVariant(&host), Variant(QStringLiteral("rsDark")),
                                                   Variant::arrayOf({Variant(QStringLiteral("rsLight")),
                                                                     Variant(QStringLiteral("rsMedium"))})}));
    EXPECT_EQ(host.Shade, rsDark);
    EXPECT_EQ(host.Shades, (TRcShades{rsLight, rsMedium}));
    p.run(QStringLiteral("Put"), Variant::arrayOf({ObjectToVariant(&host), Variant(int32_t(1)), Variant(int32_t(1))}));
    EXPECT_EQ(host.Shade, rsMedium);
    EXPECT_EQ(host.Shades, TRcShades{rsLight});
}

} // namespace
