// The library browser on a scripter with the default libraries and a few
// host classes, variables and constants: the root categories, routines
// under their categories or library nodes, classes with their member
// groups, the filters, and the case-blind order of every level.
#include "libraries/browser/library_browser.h"

#include "engine/host/registry.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"
#include "platform/rtti/object.h"
#include "common/qstring_print.h"

#include <QTreeWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The one class with members of several kinds; the body is empty because the calls in the
// fixture's constructor add what the tree shows.
class TBrowsedShape : public TObject {
    VORN_CLASS(TBrowsedShape)
};

class TBrowsedCircle : public TBrowsedShape {
    VORN_CLASS(TBrowsedCircle)
};

class TBrowsedPlain : public TObject {
    VORN_CLASS(TBrowsedPlain)
};

class TBrowsedEmpty : public TObject {
    VORN_CLASS(TBrowsedEmpty)
};

} // namespace

VORN_CLASS_IMPL(TBrowsedShape, TObject)
VORN_CLASS_IMPL(TBrowsedCircle, TBrowsedShape)
VORN_CLASS_IMPL(TBrowsedPlain, TObject)
VORN_CLASS_IMPL(TBrowsedEmpty, TObject)

namespace {

// Gives the children in tree order, so a comparison of the list checks the order too. The parent
// must not be null here, unlike in child() and entry().
QStringList texts(const QTreeWidgetItem* parent)
{
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}

QStringList rootTexts(const QTreeWidget& tree)
{
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out << tree.topLevelItem(i)->text(0);
    return out;
}

// A null parent gives null, so lookups can be nested: a missing node in the middle makes the
// outermost result null instead of crashing.
QTreeWidgetItem* child(const QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

QTreeWidgetItem* root(const QTreeWidget& tree, const QString& text)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (tree.topLevelItem(i)->text(0) == text)
            return tree.topLevelItem(i);
    return nullptr;
}

// The node whose text starts with the name followed by "(" or the end.
QTreeWidgetItem* entry(const QTreeWidgetItem* parent, const QString& name)
{
    // The character after the name must be one of those below, so "Copy" does not match a longer
    // name that starts with it. "[" comes before a property's indexes and a blank before a
    // constant's value.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        const QString t = parent->child(i)->text(0);
        if (t == name || t.startsWith(name + u'(') || t.startsWith(name + u' ') || t.startsWith(name + u'['))
            return parent->child(i);
    }
    return nullptr;
}

// The picture number is read from the node's data; a node without one would give 0, the number the
// categories have.
int picture(const QTreeWidgetItem* node) { return node->data(0, TfmLibraryBrowser::PictureRole).toInt(); }

struct Browsed : ::testing::Test {
    // The browser works through pointers to the scripter and the tree. Members are destroyed in
    // reverse order, so it goes before both of them.
    TatScripter scripter;
    QTreeWidget tree;
    TfmLibraryBrowser browser;
    QString text = QStringLiteral("x");

    // An empty body is enough: the members are listed here, not called.
    void none(TatVirtualMachine&) {}

    Browsed()
    {
        TMachineProc proc = MachineMethod<&Browsed::none>(this);
        TatClass* shape = scripter.DefineClass(TBrowsedShape::StaticClass());
        shape->DefineMethod(QStringLiteral("Create"), 0, tkClass, TBrowsedShape::StaticClass(), proc, true);
        shape->DefineMethod(QStringLiteral("Free"), 0, tkNone, nullptr, proc);
        shape->DefineMethod(QStringLiteral("area"), 0, tkFloat, nullptr, proc);
        // This text appears as the parameter list. Make below gives a count without a text, so its
        // node reads "Make(Param0)".
        shape->DefineMethod(QStringLiteral("Move"), 2, tkNone, nullptr, proc, false, 0, QStringLiteral("DX: Integer; DY: Integer"));
        shape->DefineMethod(QStringLiteral("Make"), 1, tkClass, TBrowsedShape::StaticClass(), proc, true);
        // The flag is set as on Make, but there is no result: picture 4 here and 6 there.
        shape->DefineMethod(QStringLiteral("Reset"), 0, tkNone, nullptr, proc, true);
        shape->DefineProp(QStringLiteral("Width"), tkInteger, proc, proc);
        // The empty TMachineProc leaves out the setter, and the 2 gives the number of indexes,
        // shown as "[Index0;Index1]".
        shape->DefineProp(QStringLiteral("cells"), tkInteger, proc, TMachineProc{}, nullptr, false, 2);
        // A descendant inherits the members registered on its ancestor.
        scripter.DefineClass(TBrowsedCircle::StaticClass());
        // Only Create, Free and Destroy: the methods group goes.
        TatClass* plain = scripter.DefineClass(TBrowsedPlain::StaticClass());
        plain->DefineMethod(QStringLiteral("Create"), 0, tkClass, TBrowsedPlain::StaticClass(), proc, true);
        plain->DefineMethod(QStringLiteral("Free"), 0, tkNone, nullptr, proc);
        plain->DefineMethod(QStringLiteral("Destroy"), 0, tkNone, nullptr, proc);
        plain->DefineProp(QStringLiteral("Tag"), tkInteger, proc, proc);
        // Neither methods nor properties: the class node stays, empty.
        scripter.DefineClass(TBrowsedEmpty::StaticClass());
        scripter.AddConstant(QStringLiteral("Three"), Variant(int32_t(3)));
        scripter.AddVariable(QStringLiteral("Text"), text);
        // Without a setter and outside a class, the property is listed as "function Counter" under
        // Functions, not under Variables.
        scripter.DefineProp(QStringLiteral("Counter"), tkInteger, proc, TMachineProc{});
        scripter.DefineMethod(QStringLiteral("beep"), 0, tkNone, nullptr, proc);
        // The fixture leaves RefreshTree to the tests, so they can set filters and grouping first.
        browser.SetScripter(&scripter);
        browser.SetTreeView(&tree);
    }
};

TEST_F(Browsed, RootsAndCategories)
{
    browser.RefreshTree();
    EXPECT_EQ(rootTexts(tree), (QStringList{"Classes", "Functions", "Variables", "Constants"}));
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        EXPECT_EQ(picture(tree.topLevelItem(i)), 0);

    // Without host variables the Variables category goes: the three roots.
    TatScripter plain;
    plain.DefineClass(TBrowsedPlain::StaticClass());
    browser.SetScripter(&plain);
    browser.RefreshTree();
    EXPECT_EQ(rootTexts(tree), (QStringList{"Classes", "Functions", "Constants"}));

    // Besides testing the empty tree, this takes "plain" out of the browser before that local
    // scripter is destroyed.
    browser.SetScripter(nullptr);
    browser.RefreshTree();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(Browsed, GlobalMembers)
{
    browser.RefreshTree();
    const QTreeWidgetItem* functions = root(tree, QStringLiteral("Functions"));
    ASSERT_TRUE(functions);
    // The default libraries' routines, the host's routine and a read-only
    // property without a value.
    for (const char* name : {"IntToStr", "Copy", "ArcCos", "DupeString", "beep"})
        EXPECT_TRUE(entry(functions, QString::fromLatin1(name))) << name;
    EXPECT_EQ(entry(functions, QStringLiteral("IntToStr"))->text(0), QStringLiteral("IntToStr(Value: integer)"));
    // Pictures 5 and 3 tell routines with a result from those without; Counter counts as one with
    // a result.
    EXPECT_EQ(picture(entry(functions, QStringLiteral("IntToStr"))), 5);
    EXPECT_EQ(picture(entry(functions, QStringLiteral("beep"))), 3);
    EXPECT_EQ(picture(entry(functions, QStringLiteral("function Counter"))), 5);
    // The library accessors never show.
    for (const char* name : {"General", "Math", "StrUtils"})
        EXPECT_FALSE(entry(functions, QString::fromLatin1(name))) << name;

    const QTreeWidgetItem* variables = root(tree, QStringLiteral("Variables"));
    EXPECT_EQ(texts(variables), QStringList{"Text"});
    EXPECT_EQ(picture(variables->child(0)), 9);
    const QTreeWidgetItem* three = entry(root(tree, QStringLiteral("Constants")), QStringLiteral("Three"));
    ASSERT_TRUE(three);
    // A constant shows its type before its value, here from the int32_t in the Variant.
    EXPECT_EQ(three->text(0), QStringLiteral("Three = Integer:3"));
    EXPECT_EQ(picture(three), 10);
}

TEST_F(Browsed, Classes)
{
    browser.RefreshTree();
    const QTreeWidgetItem* classes = root(tree, QStringLiteral("Classes"));
    // The registry's TObject entry, internal classes and the script base
    // object class are left out; the scripter's own TComponent stays.
    EXPECT_EQ(texts(classes), (QStringList{"TBrowsedCircle(TBrowsedShape)", "TBrowsedEmpty(TObject)",
                                           "TBrowsedPlain(TObject)", "TBrowsedShape(TObject)", "TComponent(TObject)"}));
    const QTreeWidgetItem* shape = child(classes, QStringLiteral("TBrowsedShape(TObject)"));
    EXPECT_EQ(picture(shape), 2);
    EXPECT_EQ(texts(shape), (QStringList{"Methods", "Properties"}));
    const QTreeWidgetItem* methods = child(shape, QStringLiteral("Methods"));
    // Create and Free were registered but are left out. "area" comes first because case does not
    // count, and "Make" stands before "Move".
    EXPECT_EQ(texts(methods), (QStringList{"area", "Make(Param0)", "Move(DX: Integer; DY: Integer)", "Reset"}));
    EXPECT_EQ(picture(child(methods, QStringLiteral("area"))), 5);
    EXPECT_EQ(picture(child(methods, QStringLiteral("Make(Param0)"))), 6);
    EXPECT_EQ(picture(child(methods, QStringLiteral("Move(DX: Integer; DY: Integer)"))), 3);
    EXPECT_EQ(picture(child(methods, QStringLiteral("Reset"))), 4);
    const QTreeWidgetItem* properties = child(shape, QStringLiteral("Properties"));
    // By character codes "W" would come before "c"; without regard to case "cells" is first.
    EXPECT_EQ(texts(properties), (QStringList{"cells[Index0;Index1]", "Width"}));
    EXPECT_EQ(picture(properties->child(0)), 7);

    // The circle class registered nothing itself, so an equal list proves that inherited members
    // are shown.
    EXPECT_EQ(texts(child(child(classes, QStringLiteral("TBrowsedCircle(TBrowsedShape)")), QStringLiteral("Methods"))),
              texts(methods));
    // Only Create, Free and Destroy: no methods group; an empty class keeps its node.
    EXPECT_EQ(texts(child(classes, QStringLiteral("TBrowsedPlain(TObject)"))), QStringList{"Properties"});
    EXPECT_EQ(child(classes, QStringLiteral("TBrowsedEmpty(TObject)"))->childCount(), 0);
}

TEST_F(Browsed, EveryLevelSortedWithoutRegardToCase)
{
    browser.RefreshTree();
    // The name a node shows: its text without "function ", up to "(", " " or "[".
    auto key = [](const QTreeWidgetItem* n) {
        // "function Counter" becomes "COUNTER", "cells[Index0;Index1]" becomes "CELLS" and "Three
        // = Integer:3" becomes "THREE". The cut keeps parameters and values out of the comparison.
        QString t = n->text(0).toUpper();
        if (t.startsWith(QLatin1String("FUNCTION ")))
            t = t.mid(9);
        return t.section(u'(', 0, 0).section(u' ', 0, 0).section(u'[', 0, 0);
    };
    int checked = 0;
    // A std::function rather than auto, because the lambda calls itself by name.
    std::function<void(const QTreeWidgetItem*)> check = [&](const QTreeWidgetItem* parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            // A marker is not compared with the node before it, but the walk still goes into its
            // children.
            if (i > 0 && parent->child(i)->data(0, TfmLibraryBrowser::KindRole).toInt() != TfmLibraryBrowser::nkMarker) {
                EXPECT_LE(key(parent->child(i - 1)), key(parent->child(i)))
                    << parent->child(i - 1)->text(0).toStdString() << " / " << parent->child(i)->text(0).toStdString();
                ++checked;
            }
            check(parent->child(i));
        }
    };
    // The top nodes are not compared with each other: Classes, Functions, Variables, Constants is
    // a fixed order, not an alphabetical one.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        check(tree.topLevelItem(i));
    // Guards against passing on a nearly empty tree, in which there would be little to compare.
    EXPECT_GT(checked, 200);
}

TEST_F(Browsed, FiltersAndGrouping)
{
    // The accept argument comes in with a value; "accept &&" keeps a refusal that is already
    // there. The library filter below overwrites the value instead.
    browser.OnAcceptClass = [](TfmLibraryBrowser*, TatClass* cls, bool& accept) {
        accept = accept && cls->Name() != QLatin1String("TBrowsedPlain") && cls->Name() != QLatin1String("TBrowsedEmpty");
    };
    browser.OnAcceptMethod = [](TfmLibraryBrowser*, TatMethod* m, bool& accept) {
        accept = accept && m->Name() != QLatin1String("area");
    };
    browser.OnAcceptLibrary = [](TfmLibraryBrowser*, const QString& lib, bool& accept) {
        accept = lib != QLatin1String("Math");
    };
    browser.SetGroupByLibraries(true);
    browser.RefreshTree();
    // One node per library, the host's own entries under "Default".
    EXPECT_EQ(rootTexts(tree), (QStringList{"Default", "General", "StrUtils"}));
    EXPECT_EQ(picture(root(tree, QStringLiteral("General"))), 1);
    const QTreeWidgetItem* general = root(tree, QStringLiteral("General"));
    EXPECT_EQ(texts(general), QStringList{"Functions"});
    // A routine stands under its own library: DupeString belongs to StrUtils and must not show
    // under General.
    EXPECT_TRUE(entry(child(general, QStringLiteral("Functions")), QStringLiteral("IntToStr")));
    EXPECT_FALSE(entry(child(general, QStringLiteral("Functions")), QStringLiteral("DupeString")));
    EXPECT_TRUE(entry(child(root(tree, QStringLiteral("StrUtils")), QStringLiteral("Functions")),
                      QStringLiteral("DupeString")));
    const QTreeWidgetItem* own = root(tree, QStringLiteral("Default"));
    EXPECT_EQ(texts(own), (QStringList{"Classes", "Functions", "Variables", "Constants"}));
    const QTreeWidgetItem* classes = child(own, QStringLiteral("Classes"));
    EXPECT_EQ(texts(classes), (QStringList{"TBrowsedCircle(TBrowsedShape)", "TBrowsedShape(TObject)", "TComponent(TObject)"}));
    EXPECT_FALSE(child(child(child(classes, QStringLiteral("TBrowsedShape(TObject)")), QStringLiteral("Methods")),
                       QStringLiteral("area")));

    // Starts as true, so the handler itself must clear it; the node texts cannot be edited.
    bool allow = true;
    browser.TreeView1Editing(tree.topLevelItem(0), allow);
    EXPECT_FALSE(allow);
}

TEST_F(Browsed, AFailingFilterEndsTheRefreshWithTheTreeUsable)
{
    // The fifth method asked about throws, so the refresh breaks off with part of the tree built.
    int calls = 0;
    browser.OnAcceptMethod = [&](TfmLibraryBrowser*, TatMethod*, bool&) {
        if (++calls == 5)
            throw std::runtime_error("filter failed");
    };
    EXPECT_THROW(browser.RefreshTree(), std::runtime_error);
    // Updates must be switched on again on the way out, or the widget would stop repainting.
    EXPECT_TRUE(tree.updatesEnabled());
    EXPECT_GT(tree.topLevelItemCount(), 0);
    // The next refresh starts from an empty tree.
    browser.OnAcceptMethod = nullptr;
    // Nodes left from the broken refresh would show here as extra roots.
    browser.RefreshTree();
    EXPECT_EQ(rootTexts(tree), (QStringList{"Classes", "Functions", "Variables", "Constants"}));
}

} // namespace
