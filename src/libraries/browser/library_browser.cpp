// The library browser's tree: class nodes with their member groups, global
// routines, variables and constants under their categories (or under one
// node per library when grouped), empty groups removed, each level sorted
// by name without regard to case.
#include "libraries/browser/library_browser.h"
#include "engine/code/script_objects.h"

#include "engine/debug/refactor.h"
#include "engine/host/registry.h"
#include "engine/names.h"
#include "engine/scripter.h"
#include "engine/values.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <algorithm>
#include <vector>

namespace {

// The address is either a registry entry or one of the browser's three markers, and only the
// node's kind tells which. The tree does not own what it points to.
const void* nodeData(const QTreeWidgetItem* node)
{
    return reinterpret_cast<const void*>(node->data(0, TfmLibraryBrowser::DataRole).value<quintptr>());
}

// The kind has to agree with the pointer in DataRole, because sortKey picks its cast by it.
int nodeKind(const QTreeWidgetItem* node) { return node->data(0, TfmLibraryBrowser::KindRole).toInt(); }

// The name a node sorts by: the class name, the member name, a library
// node's text; other nodes have none.
QString sortKey(const QTreeWidgetItem* node)
{
    switch (nodeKind(node)) {
    // Class and member nodes sort by the bare name, not by the label, so arguments, ancestors and
    // a leading "function" do not affect the order.
    case TfmLibraryBrowser::nkClass: return static_cast<const TatClass*>(nodeData(node))->Name();
    case TfmLibraryBrowser::nkMethod: return static_cast<const TatMethod*>(nodeData(node))->Name();
    case TfmLibraryBrowser::nkProperty: return static_cast<const TatProperty*>(nodeData(node))->Name();
    case TfmLibraryBrowser::nkLibrary: return node->text(0);
    // Marker nodes get an empty key, which sortNodes treats as "do not move".
    default: return QString();
    }
}

// Compares with the letters a-z folded to upper case, every other
// character by its code.
int compareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Folding to upper case puts the underscore (95) after the letters (65 to 90): "Item_2"
        // comes after "ItemA".
        const char16_t x = rtl::UpCase(a[i].unicode()), y = rtl::UpCase(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is the start of the other, the shorter goes first: "Add" before "AddItem".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Nodes without a key compare equal to every other node, so the order is
// no strict weak ordering: an insertion sort by the comparison keeps the
// creation order among equal nodes and never needs one.
void sortNodes(std::vector<QTreeWidgetItem*>& nodes)
{
    std::vector<QString> keys;
    keys.reserve(nodes.size());
    for (QTreeWidgetItem* n : nodes)
        keys.push_back(sortKey(n));
    for (size_t i = 1; i < nodes.size(); ++i) {
        size_t j = i;
        // A node moves left only past neighbours with a greater key, and a node without a key is a
        // wall. Keys b, C, a end as a, b, C, while b, (none), a stay as they are.
        while (j > 0 && !keys[j].isEmpty() && !keys[j - 1].isEmpty()
               && compareText(keys[j], keys[j - 1]) < 0) {
            // Keys are computed once and must be swapped along with their nodes, or the two
            // vectors would no longer match.
            std::swap(keys[j], keys[j - 1]);
            std::swap(nodes[j], nodes[j - 1]);
            --j;
        }
    }
}

void sortChildren(QTreeWidgetItem* parent)
{
    std::vector<QTreeWidgetItem*> nodes;
    // takeChildren detaches the nodes without deleting them; until they are added again, only
    // these lists hold them.
    const QList<QTreeWidgetItem*> children = parent->takeChildren();
    nodes.assign(children.begin(), children.end());
    sortNodes(nodes);
    for (QTreeWidgetItem* n : nodes) {
        parent->addChild(n);
        sortChildren(n);
    }
}

void sortTree(QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> nodes;
    // Taking the first item each time keeps the creation order, which sortNodes preserves among
    // nodes that it does not move.
    while (tree->topLevelItemCount() > 0)
        nodes.push_back(tree->takeTopLevelItem(0));
    sortNodes(nodes);
    for (QTreeWidgetItem* n : nodes) {
        tree->addTopLevelItem(n);
        sortChildren(n);
    }
}

// The node must be in a tree: a top-level node has no parent and finds its siblings through the
// tree widget.
QTreeWidgetItem* nextSibling(QTreeWidgetItem* node)
{
    QTreeWidgetItem* parent = node->parent();
    QTreeWidget* tree = node->treeWidget();
    if (parent) {
        const int i = parent->indexOfChild(node);
        return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    }
    const int i = tree->indexOfTopLevelItem(node);
    return i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

// The next node in depth-first order.
QTreeWidgetItem* nextNode(QTreeWidgetItem* node)
{
    if (node->childCount() > 0)
        return node->child(0);
    // With no children, the walk climbs until some ancestor, or the node itself, has a next
    // sibling; null means that the whole tree has been walked.
    for (QTreeWidgetItem* n = node; n; n = n->parent())
        if (QTreeWidgetItem* s = nextSibling(n))
            return s;
    return nullptr;
}

// Repainting is off while the tree is filled, back on at every exit.
class TreeUpdate {
public:
    // The earlier state is remembered, so a tree whose updates the host had already switched off
    // stays that way afterwards.
    explicit TreeUpdate(QTreeWidget* tree) : FTree(tree), FWasEnabled(tree->updatesEnabled())
    {
        FTree->setUpdatesEnabled(false);
    }
    ~TreeUpdate() { FTree->setUpdatesEnabled(FWasEnabled); }

private:
    QTreeWidget* FTree;
    bool FWasEnabled;
};

} // namespace

TfmLibraryBrowser::TfmLibraryBrowser() : FRefactor(std::make_unique<TduViveroRefactor>(nullptr)) {}

// Defined here and not in the header, where TatScriptRefactor is only declared: the unique_ptr
// needs the complete type to delete it.
TfmLibraryBrowser::~TfmLibraryBrowser() = default;

// Creates a node with its three roles set and hands it to parent, or to the tree as a top-level
// node when parent is null; the new owner deletes it.
QTreeWidgetItem* TfmLibraryBrowser::addNode(QTreeWidgetItem* parent, const QString& text, const void* data,
                                            NodeKind kind, int picture)
{
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, DataRole, QVariant::fromValue(quintptr(data)));
    node->setData(0, KindRole, int(kind));
    node->setData(0, PictureRole, picture);
    // A number outside the image list leaves the node without an icon, but PictureRole keeps it.
    if (picture >= 0 && picture < FImages.size())
        node->setIcon(0, FImages[picture]);
    if (parent)
        parent->addChild(node);
    else
        FTree->addTopLevelItem(node);
    return node;
}

// Works in three stages: fill the tree from the registry, remove empty groups, sort. Groups cannot
// be removed earlier, because FindCategoryNode looks them up by text while filling. Filter events
// run during the fill.
void TfmLibraryBrowser::RefreshTree()
{
    if (!FTree)
        return;
    TreeUpdate update(FTree);
    // Cleared before the scripter is tested, so refreshing without a scripter leaves an empty tree
    // instead of nodes that point to old entries.
    FTree->clear();
    if (!FScripter)
        return;
    TatClasses* classes = FScripter->Classes();
    for (int i = 0; i < classes->Count(); ++i) {
        TatClass* cls = classes->Items(i);
        // The members of a default instance are listed as globals, and its class gets no node of
        // its own.
        if (cls->IsDefaultInstance())
            AddGlobalMembers(cls);
        else
            AddClassNode(cls, cls->LibContext());
    }
    RemoveEmptyNodes(&FMembersData);
    // Categories go before libraries: a library whose four categories are all empty becomes
    // childless only in this pass, and the next can then remove it. Class nodes carry their class
    // and no marker, so a class without members stays.
    RemoveEmptyNodes(&FCategoryData);
    RemoveEmptyNodes(&FLibraryData);
    sortTree(FTree);
}

// Finds the node for a category and creates the groups on first use. Ungrouped, the categories are
// the top-level nodes and libName is ignored; grouped, each library has its own four.
QTreeWidgetItem* TfmLibraryBrowser::FindCategoryNode(const QString& libName, const QString& category)
{
    if (!FGroupByLibraries) {
        // An empty tree means that the categories do not exist yet, which holds because
        // RefreshTree clears the tree first.
        if (FTree->topLevelItemCount() == 0)
            AddCategoryNodes(nullptr);
        for (int i = 0; i < FTree->topLevelItemCount(); ++i)
            if (names::sameText(FTree->topLevelItem(i)->text(0), category))
                return FTree->topLevelItem(i);
        return nullptr;
    }
    // Entries without a library share one node, along with those of a library that is itself
    // called "Default".
    const QString library = libName.isEmpty() ? QStringLiteral("Default") : libName;
    QTreeWidgetItem* libraryNode = nullptr;
    for (int i = 0; i < FTree->topLevelItemCount() && !libraryNode; ++i)
        if (names::sameText(FTree->topLevelItem(i)->text(0), library))
            libraryNode = FTree->topLevelItem(i);
    if (!libraryNode) {
        libraryNode = addNode(nullptr, library, &FLibraryData, nkLibrary, 1);
        AddCategoryNodes(libraryNode);
    }
    for (int i = 0; i < libraryNode->childCount(); ++i)
        if (names::sameText(libraryNode->child(i)->text(0), category))
            return libraryNode->child(i);
    return nullptr;
}

void TfmLibraryBrowser::AddCategoryNodes(QTreeWidgetItem* parent)
{
    // The order here is the order shown, since markers have no sort key. The texts must match
    // those that the callers of FindCategoryNode pass.
    for (const char* text : {"Classes", "Functions", "Variables", "Constants"})
        addNode(parent, QString::fromLatin1(text), &FCategoryData, nkMarker, 0);
}

void TfmLibraryBrowser::AddClassNode(TatClass* cls, const QString& libName)
{
    // Both filters are asked before FindCategoryNode, so a rejected class does not cause a library
    // node to be created.
    if (!AcceptClass(cls) || !AcceptLibrary(libName))
        return;
    QTreeWidgetItem* category = FindCategoryNode(libName, QStringLiteral("Classes"));
    if (!category)
        return;
    const QString ancestor = cls->AncestorName().isEmpty() ? QStringLiteral("TObject") : cls->AncestorName();
    QTreeWidgetItem* classNode =
        addNode(category, QStringLiteral("%1(%2)").arg(cls->Name(), ancestor), cls, nkClass, 2);
    // Both groups are created before it is known whether anything goes into them. They carry the
    // members marker, by which RemoveEmptyNodes recognises them.
    QTreeWidgetItem* methods = addNode(classNode, QStringLiteral("Methods"), &FMembersData, nkMarker, 0);
    QTreeWidgetItem* properties = addNode(classNode, QStringLiteral("Properties"), &FMembersData, nkMarker, 0);
    for (int i = 0; i < cls->Methods()->Count(); ++i)
        AddMethodNode(cls->Methods()->Items(i), methods);
    for (int i = 0; i < cls->Properties()->Count(); ++i) {
        TatProperty* prop = cls->Properties()->Items(i);
        if (!AcceptProperty(prop))
            continue;
        const QString args = FRefactor->BuildPropertyArgs(prop);
        // If the arguments read "Index: Integer" and the type is string, a property Items is shown
        // as "Items[Index: Integer]: string"; a part that is empty is left out with its
        // punctuation.
        QString label = args.isEmpty() ? prop->Name() : QStringLiteral("%1[%2]").arg(prop->Name(), args);
        const QString typeName = prop->PropTypeName();
        if (!typeName.isEmpty())
            label += QStringLiteral(": ") + typeName;
        addNode(properties, label, prop, nkProperty, 7);
    }
}

// Serves both the methods of a class and the global routines, so AcceptMethod's rules apply to
// both.
void TfmLibraryBrowser::AddMethodNode(TatMethod* method, QTreeWidgetItem* parent)
{
    if (!parent || !AcceptMethod(method))
        return;
    const QString args = FRefactor->BuildMethodArgs(method);
    const QString label = args.isEmpty() ? method->Name() : QStringLiteral("%1(%2)").arg(method->Name(), args);
    const bool hasResult = method->ResultDataType() != tkNone;
    // Class methods use picture 6 with a result and 4 without one; other methods use 5 and 3.
    const int picture = method->IsClassMethod() ? (hasResult ? 6 : 4) : (hasResult ? 5 : 3);
    addNode(parent, label, method, nkMethod, picture);
}

void TfmLibraryBrowser::AddGlobalMembers(TatClass* cls)
{
    for (int i = 0; i < cls->Methods()->Count(); ++i) {
        TatMethod* method = cls->Methods()->Items(i);
        // The library comes from each member, not from the class, so the members of one default
        // instance can end up under different library nodes. FindCategoryNode runs before
        // AcceptMethod is asked, so a rejected routine can still create a library node, which
        // stays empty unless something else is added.
        if (AcceptLibrary(method->LibContext()))
            AddMethodNode(method, FindCategoryNode(method->LibContext(), QStringLiteral("Functions")));
    }
    for (int i = 0; i < cls->Properties()->Count(); ++i) {
        TatProperty* prop = cls->Properties()->Items(i);
        if (!AcceptProperty(prop) || !AcceptLibrary(prop->LibContext()))
            continue;
        QString label;
        QString category;
        int picture;
        // A writeable property is a variable. A read-only one without a value is shown as a
        // function, with the picture of a routine that has a result; one with a value is a
        // constant, shown as "Name = value".
        if (prop->Writeable()) {
            label = prop->Name();
            category = QStringLiteral("Variables");
            picture = 9;
        } else if (prop->Value().isEmpty() || prop->Value().isNull()) {
            label = QStringLiteral("function %1").arg(prop->Name());
            category = QStringLiteral("Functions");
            picture = 5;
        } else {
            label = QStringLiteral("%1 = %2").arg(prop->Name(), VariantToDisplayText(prop->Value()));
            category = QStringLiteral("Constants");
            picture = 10;
        }
        if (QTreeWidgetItem* parent = FindCategoryNode(prop->LibContext(), category))
            addNode(parent, label, prop, nkProperty, picture);
    }
}

void TfmLibraryBrowser::RemoveEmptyNodes(const void* marker)
{
    QTreeWidgetItem* node = FTree->topLevelItemCount() > 0 ? FTree->topLevelItem(0) : nullptr;
    while (node) {
        // Marker nodes are recognised by the address they carry, never by their text, so a class
        // or member named like a group is not taken for one.
        if (nodeData(node) != marker) {
            node = nextNode(node);
            continue;
        }
        // The successor has to be found before the delete below, since finding it reads the node's
        // parent and its place among the siblings.
        QTreeWidgetItem* next = nextSibling(node);
        if (!next && node->parent())
            next = nextSibling(node->parent());
        if (node->childCount() == 0)
            delete node;
        node = next;
    }
}

// The built-in rules leave out the base classes and those that are internal or stand for a
// library. They only set the default: the event is called for every class and can bring a rejected
// one back.
bool TfmLibraryBrowser::AcceptClass(TatClass* cls)
{
    TClass ref = cls->ClassRef();
    bool accept = cls->IsHostClass() && ref != TObject::StaticClass() && !cls->IsInternalObjectClass()
                  && !cls->IsLibraryClass() && ref != TScriptBaseObject::StaticClass()
                  && !(FScripter && (ref == FScripter->ScriptBaseObjectClass() || ref == FScripter->ScriptFormClass()));
    if (OnAcceptClass)
        OnAcceptClass(this, cls, accept);
    return accept;
}

bool TfmLibraryBrowser::AcceptLibrary(const QString& libName)
{
    bool accept = true;
    if (OnAcceptLibrary)
        OnAcceptLibrary(this, libName, accept);
    return accept;
}

bool TfmLibraryBrowser::AcceptMethod(TatMethod* method)
{
    // Only the forms without arguments are hidden: a Create that takes an argument, or one that is
    // not a class method, stays listed.
    const bool noArgs = method->ArgCount() == 0;
    bool accept = true;
    if (noArgs && method->IsClassMethod() && names::sameText(method->Name(), QStringLiteral("Create")))
        accept = false;
    else if (noArgs
             && (names::sameText(method->Name(), QStringLiteral("Free"))
                 || names::sameText(method->Name(), QStringLiteral("Destroy"))))
        accept = false;
    else if (method->ReturnsLibrary())
        accept = false;
    // The event is asked last and also sees the methods rejected above, so its answer is final.
    if (OnAcceptMethod)
        OnAcceptMethod(this, method, accept);
    return accept;
}

// Properties have no built-in rule: without an event, each is accepted.
bool TfmLibraryBrowser::AcceptProperty(TatProperty* prop)
{
    bool accept = true;
    if (OnAcceptProperty)
        OnAcceptProperty(this, prop, accept);
    return accept;
}
