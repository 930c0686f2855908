/*
 * Checks the registry that holds a scripter's classes, methods and properties by calling it
 * directly, without compiling a script. Tests register host classes, define members on them and
 * read the entries back by name, index or pointer. Many register only TTestSquare, which brings in
 * TTestRect and TTestShape above it, then define on the shape and look at what arrived below.
 * Comparing pointers matters throughout: it tells an entry updated in place from a new one, and an
 * inherited copy from the original.
 */
#include "engine/errors.h"
#include "engine/host/registry.h"
#include "engine/names.h"
#include "engine/scripter.h"
#include "host_classes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace {

// Each test gets a fresh fixture, hence an empty-handed registry apart from what the scripter
// itself registers. Declaration order counts: classes refers into scripter, and nothing is bound
// to host.
struct Registry : ::testing::Test {
    TatCustomScripter scripter;
    TatClasses& classes = *scripter.Classes();
    ShapeHost host;
    TMachineProc nothing = MachineMethod<&ShapeHost::Nothing>(&host);
    // An unassigned procedure, passed where a property is to have no getter or no setter.
    TMachineProc none{};
};

TEST_F(Registry, RegisteringAClassTwiceReturnsTheSameEntryAndLinksAncestors)
{
    // Only the lowest class is named, yet its ancestors get entries too; the checks below rely on
    // rect and shape being there.
    TatClass* square = classes.AddClass(TTestSquare::StaticClass());
    const int count = classes.Count();
    EXPECT_EQ(classes.AddClass(TTestSquare::StaticClass()), square);
    EXPECT_EQ(classes.Count(), count);
    ASSERT_NE(square->Ancestor(), nullptr);
    EXPECT_EQ(square->Ancestor()->Name(), QStringLiteral("TTestRect"));
    EXPECT_EQ(square->AncestorName(), QStringLiteral("TTestRect"));
    EXPECT_EQ(classes.ClassByName(u"TTESTSHAPE"), square->Ancestor()->Ancestor());
    // CastFromString looks for the name among the entry's ancestors, ignoring case, and gives null
    // when it is not there.
    EXPECT_EQ(square->CastFromString(QStringLiteral("ttestshape")), classes.ClassByName(u"TTestShape"));
    EXPECT_EQ(square->CastFromString(QStringLiteral("TObject")), classes.ClassByName(u"TObject"));
    EXPECT_EQ(square->CastFromString(QStringLiteral("TTestOther")), nullptr);
    // Only A to Z fold: other letters compare exactly.
    classes.AddClass(TTestOther::StaticClass(), QString::fromUtf8("TÄbc"));
    // tÄBC differs from the registered TÄbc only in t, B and C, which fold. täBC also has ä in
    // place of Ä, so it misses.
    EXPECT_NE(classes.ClassByName(QString::fromUtf8("tÄBC")), nullptr);
    EXPECT_EQ(classes.ClassByName(QString::fromUtf8("täBC")), nullptr);
}

TEST_F(Registry, AnAliasDerivesFromTheClassOwnEntry)
{
    TatClass* shape = classes.AddClass(TTestShape::StaticClass());
    shape->DefineMethod(QStringLiteral("Draw"), 0, tkNone, nullptr, nothing);
    // A second name for a class makes a separate entry below the first, although both refer to the
    // same host class. Draw was defined before, so the alias receives it while being linked.
    TatClass* alias = classes.AddClass(TTestShape::StaticClass(), QStringLiteral("TShapeAlias"));
    EXPECT_NE(alias, shape);
    EXPECT_EQ(alias->Ancestor(), shape);
    EXPECT_EQ(alias->ClassRef(), TTestShape::StaticClass());
    ASSERT_NE(alias->MethodByName(u"Draw"), nullptr);
    EXPECT_NE(alias->MethodByName(u"Draw"), shape->MethodByName(u"Draw"));   // a copy
}

TEST_F(Registry, MemberListsAnswerWithTheLastEntryOfAName)
{
    TatClass* c = classes.AddClass(TTestShape::StaticClass());
    TatProperty* first = c->AddProp(QStringLiteral("Size"), tkInteger, nothing, none);
    // AddProp appends even when the name is taken, ignoring case, and the later entry then hides
    // the earlier one.
    TatProperty* second = c->AddProp(QStringLiteral("SIZE"), tkFloat, nothing, none);
    EXPECT_EQ(second->Index(), first->Index() + 1);
    EXPECT_EQ(c->PropertyByName(u"size"), second);
    // SetProp overwrites the last entry of that name instead: same pointer and index, but the type
    // goes from tkFloat to tkVariant and a setter is added.
    TatProperty* replaced = c->SetProp(QStringLiteral("size"), tkVariant, nothing, nothing);
    EXPECT_EQ(replaced, second);
    EXPECT_EQ(replaced->Index(), first->Index() + 1);
    EXPECT_EQ(replaced->DataType(), tkVariant);
    EXPECT_TRUE(replaced->Writeable());
    // A Variant property without accessors and class is not defined.
    EXPECT_EQ(c->DefineProp(QStringLiteral("Nothing"), tkVariant, none, none), nullptr);
    EXPECT_EQ(c->PropertyByName(u"Nothing"), nullptr);
    // Removing renumbers the members behind it.
    c->RemoveProperty(QStringLiteral("Size"));
    // Only the last Size was removed, so the one it had hidden is found again.
    EXPECT_EQ(c->PropertyByName(u"Size"), first);
    EXPECT_EQ(c->Properties()->Count(), 1);
    c->AddProp(QStringLiteral("Cls"), tkInteger, nothing, none, nullptr, true);
    c->AddProp(QStringLiteral("Cls"), tkInteger, nothing, none, nullptr, false);
    // The last Cls is not a class property. This lookup must pass over it and return the earlier
    // one, where a plain lookup by name would stop at the last.
    EXPECT_EQ(c->ClassPropertyByName(u"cls")->IsClassProp(), true);
}

// Bound code finds entries by name nearest an index it carries; any index
// is taken, one outside the list starting at its nearer end.
TEST(RegistryLookup, EntriesAreFoundByNameNearestAnyIndex)
{
    const QString list[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("C")};
    // Does no range check of its own, so the search may ask only for positions 0 to 3, even with a
    // hint of INT_MIN.
    auto nameAt = [&](int i) { return list[i]; };
    // Case is ignored, so "a" matches at 0 and 2. From hint 1 both are one step away and the lower
    // wins; from 3 the nearer is 2. Hint 4 starts at 3 and finds 2, and -1 starts at 0. The
    // extreme hints also show that stepping away from them must not overflow.
    const struct {
        int hint;
        const char* name;
        int found;
    } cases[] = {
        {1, "a", 0}, {1, "C", 3}, {3, "a", 2}, {-1, "a", 0}, {4, "a", 2},
        {INT_MAX, "A", 2}, {INT_MIN, "A", 0}, {INT_MAX, "C", 3}, {INT_MIN, "x", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names::indexAround(c.hint, 4, nameAt, QString::fromLatin1(c.name)), c.found) << c.hint << ' ' << c.name;
    // With a count of 0 there is no nearer end to start at, so the answer is -1 without any name
    // being read.
    EXPECT_EQ(names::indexAround(INT_MAX, 0, nameAt, QStringLiteral("A")), -1);
}

TEST_F(Registry, RegistrationReachesDescendantsWithoutTheMember)
{
    TatClass* square = classes.AddClass(TTestSquare::StaticClass());
    TatClass* rect = classes.ClassByName(u"TTestRect");
    TatClass* shape = classes.ClassByName(u"TTestShape");
    // Gives square a copy of Area with no arguments. The shape's Area defined next takes one, so
    // the argument count tells which of them an entry holds.
    rect->DefineMethod(QStringLiteral("Area"), 0, tkInteger, nullptr, nothing);
    TatMethod* own = square->MethodByName(u"Area");
    ASSERT_NE(own, nullptr);
    shape->DefineMethod(QStringLiteral("Area"), 1, tkFloat, nullptr, nothing);
    shape->DefineMethod(QStringLiteral("Perimeter"), 0, tkInteger, nullptr, nothing);
    EXPECT_EQ(rect->MethodByName(u"Area")->ArgCount(), 0);    // kept its own
    // The same pointer as before: the definition on the shape neither replaced nor re-created the
    // copy that came from rect.
    EXPECT_EQ(square->MethodByName(u"Area"), own);
    EXPECT_NE(rect->MethodByName(u"Perimeter"), nullptr);     // reached the whole tree
    EXPECT_NE(square->MethodByName(u"Perimeter"), nullptr);
    shape->DefineProp(QStringLiteral("Color"), tkInteger, nothing, nothing);
    EXPECT_NE(square->PropertyByName(u"Color"), nullptr);
    // Constants, variables and objects give every level down the tree their accessors.
    int32_t kk = 3;
    TTestShape held;
    // All three use the name KK, so the second and third meet levels that already have a KK. The
    // values below must still follow the shape's: first 7, then 3 from the variable, then the
    // object.
    const std::function<void()> registrations[] = {
        [&] { shape->AddConstant(QStringLiteral("KK"), Variant(int32_t(7))); },
        [&] { shape->AddVariable(QStringLiteral("KK"), kk); },
        [&] { shape->AddObject(QStringLiteral("KK"), &held); },
    };
    for (const auto& registration : registrations) {
        registration();
        for (TatClass* level : {rect, square}) {
            const TatProperty* p = level->PropertyByName(u"KK");
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->Getter().Assigned()) << level->Name().toStdString();
            EXPECT_EQ(p->Value().toInt64(), shape->PropertyByName(u"KK")->Value().toInt64());
        }
    }

    // Nothing propagates from internal-object or library classes, nor into them.
    TatClass* internal = classes.AddClass(TatInternalObject::StaticClass());
    // Both aliases are added before their class gets a member. A member found in them could then
    // have come only by being handed down, not by the copying done when an alias is linked.
    TatClass* internalAlias = classes.AddClass(TatInternalObject::StaticClass(), QStringLiteral("TatInternalObject1"));
    internal->DefineMethod(QStringLiteral("Global"), 0, tkNone, nullptr, nothing);
    EXPECT_EQ(internalAlias->MethodByName(u"Global"), nullptr);
    TatClass* library = classes.AddClass(TTestLibrary::StaticClass());
    TatClass* libraryAlias = classes.AddClass(TTestLibrary::StaticClass(), QStringLiteral("TLibAlias"));
    library->DefineMethod(QStringLiteral("Routine"), 0, tkNone, nullptr, nothing);
    EXPECT_EQ(libraryAlias->MethodByName(u"Routine"), nullptr);
}

TEST_F(Registry, AssigningAnotherRegistryTakesOverItsContentInPlace)
{
    // Held by pointer so that it can be destroyed before the checks. Whatever still pointed into
    // its entries would then be left dangling.
    auto other = std::make_unique<TatCustomScripter>();
    TatClass* otherShape = other->Classes()->AddClass(TTestShape::StaticClass());
    other->Classes()->AddClass(TTestSquare::StaticClass());
    // Defined after the square was registered, so the source's rect and square carry KK as well,
    // served by the shape's property.
    otherShape->AddConstant(QStringLiteral("KK"), Variant(int32_t(7)));   // served by the shape's property
    otherShape->SetDefaultProperty(
        otherShape->DefineProp(QStringLiteral("Cells"), tkInteger, nothing, nothing, nullptr, false, 1));
    // Ours: a class the other lacks, and an older definition of the shape.
    TatClass* mine = classes.AddClass(TTestOther::StaticClass());
    TatClass* shape = classes.AddClass(TTestShape::StaticClass());
    TatProperty* x = shape->DefineProp(QStringLiteral("X"), tkInteger, nothing, none);
    const int mineIndex = mine->Index();

    scripter.SetClasses(*other->Classes());
    other.reset();

    // Assigning merges rather than replaces: a class unknown to the source keeps its entry and its
    // index, so code that carries this index still finds it.
    EXPECT_EQ(classes.ClassByName(u"TTestOther"), mine);
    EXPECT_EQ(mine->Index(), mineIndex);
    EXPECT_EQ(classes.ClassByName(u"TTestShape"), shape);
    EXPECT_EQ(shape->PropertyByName(u"X"), x);   // kept, at its index
    TatClass* square = classes.ClassByName(u"TTestSquare");
    ASSERT_NE(square, nullptr);
    ASSERT_NE(square->Ancestor(), nullptr);
    // The square and rect entries are new here, but they hang below the shape entry that was
    // already present, not below a second one.
    EXPECT_EQ(square->Ancestor()->Ancestor(), shape);
    EXPECT_NE(std::find(shape->Descendants().begin(), shape->Descendants().end(), square->Ancestor()),
              shape->Descendants().end());
    // Accessors serve this registry's members.
    const TatProperty* kk = square->PropertyByName(u"KK");
    ASSERT_NE(kk, nullptr);
    // An inherited constant reads through the property of the class that defined it. After the
    // copy that must be this registry's shape property, since the source's is gone by now.
    EXPECT_EQ(kk->Getter().Data, shape->PropertyByName(u"KK"));
    EXPECT_EQ(kk->Value().toInt32(), 7);
    EXPECT_EQ(shape->PropertyByName(u"KK")->Getter().Data, shape->PropertyByName(u"KK"));
    // The default property is a pointer as well, so each class must end up with its own Cells, not
    // with the source's entry.
    EXPECT_EQ(shape->DefaultProperty(), shape->PropertyByName(u"Cells"));
    EXPECT_EQ(square->DefaultProperty(), square->PropertyByName(u"Cells"));
}

TEST_F(Registry, DefaultPropertyIsHandedDown)
{
    TatClass* square = classes.AddClass(TTestSquare::StaticClass());
    TatClass* shape = classes.ClassByName(u"TTestShape");
    // The final 1 gives Cells one index argument.
    TatProperty* cells = shape->DefineProp(QStringLiteral("Cells"), tkInteger, nothing, nothing, nullptr, false, 1);
    shape->SetDefaultProperty(cells);
    ASSERT_NE(square->DefaultProperty(), nullptr);
    EXPECT_EQ(square->DefaultProperty(), square->PropertyByName(u"Cells"));
    // Each level points to its own copy, so removing a member from one class cannot take away the
    // entry another uses as its default.
    EXPECT_NE(square->DefaultProperty(), cells);
    // A class registered later inherits it when it is linked.
    TatClass* alias = classes.AddClass(TTestShape::StaticClass(), QStringLiteral("TShape2"));
    EXPECT_EQ(alias->DefaultProperty(), alias->PropertyByName(u"Cells"));
    // Removing the default property leaves no dangling default.
    shape->RemoveProperty(QStringLiteral("Cells"));
    // The removal must also reset the default when it is the very entry being removed.
    EXPECT_EQ(shape->DefaultProperty(), nullptr);
}

TEST_F(Registry, ParameterHintsAndVarArguments)
{
    TatClass* c = classes.AddClass(TTestShape::StaticClass());
    // Two hints for three arguments. Blanks around names, types and defaults are dropped; B has no
    // type, and the third argument stays unnamed until the next hints reach it.
    TatMethod* m = c->DefineMethod(QStringLiteral("Fill"), 3, tkNone, nullptr, nothing, false, 1,
                                   QStringLiteral(" A: Integer = 5 ; B "));
    EXPECT_EQ(m->ArgDefs()->Count(), 3);
    EXPECT_EQ(m->ArgDefs()->Items(0)->Name(), QStringLiteral("A"));
    EXPECT_EQ(m->ArgDefs()->Items(0)->DataTypeName(), QStringLiteral("Integer"));
    EXPECT_EQ(m->ArgDefs()->Items(0)->DefaultValueText(), QStringLiteral("5"));
    EXPECT_EQ(m->ArgDefs()->Items(1)->Name(), QStringLiteral("B"));
    EXPECT_TRUE(m->ArgDefs()->Items(1)->DataTypeName().isEmpty());
    EXPECT_TRUE(m->ArgDefs()->Items(2)->Name().isEmpty());
    // The fourth name has no argument to go to and is ignored.
    m->UpdateParameterHints(QStringLiteral("X; Y; Z; Surplus"));
    EXPECT_EQ(m->ArgDefs()->Items(2)->Name(), QStringLiteral("Z"));

    m->SetVarArgs({0, 2});
    // Each position sets the bit of its number: 0 gives 1 and 2 gives 4, together 5.
    EXPECT_EQ(m->ByRefArgMask(), 5);
    EXPECT_TRUE(m->IsByRefArg(0));
    EXPECT_FALSE(m->IsByRefArg(1));
    EXPECT_TRUE(m->IsByRefArg(2));
    // A position beyond the arguments answers false, while marking one throws.
    EXPECT_FALSE(m->IsByRefArg(7));
    // Valid positions are 0 to 2. Position 1 is handled first and stays marked; 3 then raises the
    // error, so a failed call is not undone.
    EXPECT_THROW(m->SetVarArgs({1, 3}), EListError);
    EXPECT_TRUE(m->IsByRefArg(1));   // marked before the failing position
    m->SetArgCount(1);
    EXPECT_EQ(m->ArgDefs()->Count(), 1);
}

// Hints, argument counts and copies in any order, nothing read between
// them: the definitions are those each step made when it was taken.
TEST_F(Registry, ParameterHintsApplyInTheOrderGiven)
{
    TatClass* c = classes.AddClass(TTestShape::StaticClass());
    // Writes each definition as name:type=default. It reads the definitions, so calling it between
    // two steps would defeat the purpose of the test.
    const auto names = [](const TatMethod* m) {
        QStringList out;
        for (int i = 0; i < m->ArgDefs()->Count(); ++i) {
            const TatDataDef* d = m->ArgDefs()->Items(i);
            out << d->Name() + u':' + d->DataTypeName() + u'=' + d->DefaultValueText();
        }
        return out.join(u' ');
    };
    // Later hints over earlier ones, a count grown after them.
    TatMethod* mix = c->DefineMethod(QStringLiteral("Mix"), 2, tkNone, nullptr, nothing, false, 0,
                                     QStringLiteral("A: Integer = 1; B: string"));
    mix->UpdateParameterHints(QStringLiteral("C"));
    mix->SetArgCount(3);
    // The later hint replaces the first argument whole, so A's type and default of 1 go with its
    // name. B is untouched, and the argument gained by growing to three is blank.
    EXPECT_EQ(names(mix), QStringLiteral("C:= B:string= :="));
    // Hints name only the arguments of the count they were given for.
    TatMethod* one = c->DefineMethod(QStringLiteral("One"), 1, tkNone, nullptr, nothing, false, 0,
                                     QStringLiteral("X: Double; Y: Double; Z: Double"));
    // Y and Z were surplus when the hints were given for one argument. Growing the count
    // afterwards must not bring them back.
    one->SetArgCount(3);
    EXPECT_EQ(names(one), QStringLiteral("X:Double= := :="));
    // A copy of a method whose hints were never read, and var arguments
    // marked before anything was read.
    TatMethod* shrink = c->DefineMethod(QStringLiteral("Shrink"), 2, tkNone, nullptr, nothing, false, 0,
                                        QStringLiteral("P: Integer; Q: Integer = 7"));
    // Starts without arguments, so the count as well as the hints must come from the source.
    TatMethod* copy = c->DefineMethod(QStringLiteral("Copy"), 0, tkNone, nullptr, nothing);
    copy->Assign(*shrink);
    EXPECT_EQ(names(copy), QStringLiteral("P:Integer= Q:Integer=7"));
    // The mark is set while the hints may still be waiting to be read; neither may wipe out the
    // other.
    shrink->SetVarArgs({1});
    EXPECT_TRUE(shrink->IsByRefArg(1));
    EXPECT_EQ(names(shrink), QStringLiteral("P:Integer= Q:Integer=7"));
    // Blank hints leave the definitions as they are.
    shrink->UpdateParameterHints(QStringLiteral("  "));
    EXPECT_EQ(names(shrink), QStringLiteral("P:Integer= Q:Integer=7"));
}

TEST_F(Registry, SetVarArgsReachesSameNamedMethodsOfDescendants)
{
    TatClass* square = classes.AddClass(TTestSquare::StaticClass());
    TatClass* shape = classes.ClassByName(u"TTestShape");
    TatMethod* m = shape->DefineMethod(QStringLiteral("Swap"), 2, tkNone, nullptr, nothing);
    // The square received its copy of Swap before the mark was set, so SetVarArgs itself has to go
    // down the tree.
    m->SetVarArgs({1});
    EXPECT_TRUE(square->MethodByName(u"Swap")->IsByRefArg(1));
}

TEST_F(Registry, CopiesRebindProceduresBoundToTheSourceEntry)
{
    TatClass* c = classes.AddClass(TTestShape::StaticClass());
    TatMethod* source = c->DefineMethod(QStringLiteral("Self"), 0, tkNone, nullptr, nothing);
    // The procedure's data is the entry itself, as when an entry serves its own calls.
    source->SetProc(TMachineProc{nothing.Code, source});
    source->SetVarArgs({});
    // Add gives a blank entry directly, so a second one named Self can stand beside the source,
    // which DefineMethod would have updated in place.
    TatMethod* copy = c->Methods()->Add();
    copy->Assign(*source);
    // Assign redirects data that pointed at the source to the copy; otherwise the copy would
    // depend on the source staying alive. Other data, such as the scripter used for P below, is
    // carried over unchanged.
    EXPECT_EQ(copy->Proc().Data, copy);
    EXPECT_EQ(copy->Name(), QStringLiteral("Self"));
    EXPECT_TRUE(copy->LibContext().isEmpty());
    TatProperty* p = c->DefineProp(QStringLiteral("P"), tkInteger, TMachineProc{nothing.Code, &scripter}, none,
                                   TTestOther::StaticClass());
    TatProperty* pc = c->Properties()->Add();
    pc->Assign(*p);
    EXPECT_EQ(pc->Getter().Data, &scripter);
    EXPECT_EQ(pc->PropertyClass(), TTestOther::StaticClass());
    EXPECT_TRUE(pc->PropertyClassName().isEmpty());   // the class name is not copied
    EXPECT_EQ(p->PropTypeName(), QStringLiteral("TTestOther"));
}

TEST_F(Registry, LibraryContextOfEntriesAndMembers)
{
    scripter.SetLibraryNameUnderRegistration(QStringLiteral("LibA"));
    TatClass* square = classes.AddClass(TTestSquare::StaticClass());
    TatMethod* m = square->DefineMethod(QStringLiteral("M"), 0, tkNone, nullptr, nothing);
    EXPECT_EQ(square->LibContext(), QStringLiteral("LibA"));
    EXPECT_EQ(classes.ClassByName(u"TTestShape")->LibContext(), QStringLiteral("LibA"));
    EXPECT_EQ(m->LibContext(), QStringLiteral("LibA"));
    scripter.SetLibraryNameUnderRegistration(QStringLiteral("LibB"));
    // Named directly by a registration call: claimed by the new library;
    // reached only as an ancestor: keeps the first one.
    classes.AddClass(TTestSquare::StaticClass());
    EXPECT_EQ(square->LibContext(), QStringLiteral("LibB"));
    EXPECT_EQ(classes.ClassByName(u"TTestShape")->LibContext(), QStringLiteral("LibA"));
    // Redefining M updates the same entry, so m stays valid. Its library stays LibA, whereas the
    // class was claimed by LibB.
    square->DefineMethod(QStringLiteral("M"), 1, tkNone, nullptr, nothing);
    EXPECT_EQ(m->LibContext(), QStringLiteral("LibA"));
    // Registering a class also registers its ancestors; the level must be back at 0 once the calls
    // have returned.
    EXPECT_EQ(classes.RegLevel(), 0);
}

TEST_F(Registry, ResultTypeNamesAndOnDemandLoading)
{
    TatClass* c = classes.AddClass(TTestShape::StaticClass());
    // The result type names are those a script would use: an Int64 is called Integer, and a class
    // result takes the name of its class.
    EXPECT_EQ(c->DefineMethod(QStringLiteral("A"), 0, tkInt64, nullptr, nothing)->ResultTypeName(),
              QStringLiteral("Integer"));
    EXPECT_EQ(c->DefineMethod(QStringLiteral("B"), 0, tkUString, nullptr, nothing)->ResultTypeName(),
              QStringLiteral("string"));
    EXPECT_EQ(c->DefineMethod(QStringLiteral("C"), 0, tkClass, TTestOther::StaticClass(), nothing)->ResultTypeName(),
              QStringLiteral("TTestOther"));
    EXPECT_TRUE(c->DefineMethod(QStringLiteral("L"), 0, tkClass, TTestLibrary::StaticClass(), nothing)->ReturnsLibrary());
    TatClass* loaded = nullptr;
    // True means that the call had to load the class, false that an entry was there already. The
    // entry is handed back through the reference in both cases.
    EXPECT_TRUE(classes.TestCheckLoaded(TTestUnregistered::StaticClass(), loaded, QString()));
    ASSERT_NE(loaded, nullptr);
    TatClass* again = nullptr;
    EXPECT_FALSE(classes.TestCheckLoaded(TTestUnregistered::StaticClass(), again, QString()));
    EXPECT_EQ(again, loaded);
}

} // namespace
