#pragma once
// The library browser: fills a tree widget the host owns with the
// vocabulary of a scripter's class registry: the registered classes with
// their methods and properties, and the global routines, variables and
// constants of the libraries and of the host.
//
// Each node carries what it shows (a class, method or property entry, or
// one of the browser's three group markers) and a picture number, an index
// into the host's image list, used for its icon.
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TatCustomScripter;
class TatClass;
class TatMethod;
class TatProperty;
class TatScriptRefactor;

class TfmLibraryBrowser {
public:
    // Item data roles: the picture number, the node's entry or marker
    // (its address) and the node's kind.
    enum Role { PictureRole = 0x0100 + 1, DataRole, KindRole };
    enum NodeKind { nkMarker, nkLibrary, nkClass, nkMethod, nkProperty };

    // Filter events; each may change Accept.
    using TAcceptLibraryEvent = std::function<void(TfmLibraryBrowser* sender, const QString& libName, bool& accept)>;
    using TAcceptClassEvent = std::function<void(TfmLibraryBrowser* sender, TatClass* cls, bool& accept)>;
    using TAcceptMethodEvent = std::function<void(TfmLibraryBrowser* sender, TatMethod* method, bool& accept)>;
    using TAcceptPropertyEvent = std::function<void(TfmLibraryBrowser* sender, TatProperty* prop, bool& accept)>;

    TfmLibraryBrowser();
    ~TfmLibraryBrowser();
    TfmLibraryBrowser(const TfmLibraryBrowser&) = delete;
    TfmLibraryBrowser& operator=(const TfmLibraryBrowser&) = delete;

    // Not owned.
    void SetScripter(TatCustomScripter* value) { FScripter = value; }
    void SetTreeView(QTreeWidget* value) { FTree = value; }
    // The host's image list; the pictures index into it.
    void SetImages(const QList<QIcon>& images) { FImages = images; }
    // Categories grouped under one node per library (off unless set).
    bool GroupByLibraries() const { return FGroupByLibraries; }
    void SetGroupByLibraries(bool value) { FGroupByLibraries = value; }

    // Rebuilds the whole tree.
    void RefreshTree();
    // For the tree's editing event: forbids editing a node's text in place.
    void TreeView1Editing(QTreeWidgetItem* node, bool& allowEdit) { allowEdit = false; }

    TAcceptClassEvent OnAcceptClass;
    TAcceptMethodEvent OnAcceptMethod;
    TAcceptPropertyEvent OnAcceptProperty;
    TAcceptLibraryEvent OnAcceptLibrary;

    // The markers stored in group nodes: member groups ("Methods",
    // "Properties"), categories ("Classes", "Functions", "Variables",
    // "Constants") and libraries.
    const void* MembersMarker() const { return &FMembersData; }
    const void* CategoryMarker() const { return &FCategoryData; }
    const void* LibraryMarker() const { return &FLibraryData; }

private:
    struct Marker {
        char unused = 0;
    };

    bool AcceptClass(TatClass* cls);
    bool AcceptLibrary(const QString& libName);
    bool AcceptMethod(TatMethod* method);
    bool AcceptProperty(TatProperty* prop);

    QTreeWidgetItem* FindCategoryNode(const QString& libName, const QString& category);
    void AddCategoryNodes(QTreeWidgetItem* parent);
    void AddClassNode(TatClass* cls, const QString& libName);
    void AddMethodNode(TatMethod* method, QTreeWidgetItem* parent);
    void AddGlobalMembers(TatClass* cls);
    void RemoveEmptyNodes(const void* marker);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, const void* data, NodeKind kind,
                             int picture);

    TatCustomScripter* FScripter = nullptr;
    QTreeWidget* FTree = nullptr;
    QList<QIcon> FImages;
    std::unique_ptr<TatScriptRefactor> FRefactor;
    Marker FMembersData;
    Marker FCategoryData;
    Marker FLibraryData;
    bool FGroupByLibraries = false;
};
