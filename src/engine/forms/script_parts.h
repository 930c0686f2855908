#pragma once
// The objects scripts reach through the controls of a form: a control's
// font, brush, pen, size limits and edit label, its string lists and
// collections (each the dotted properties of the form layer's table under
// one name: "Font" for "Font.Size"), the items of list and tree views, and
// the canvas that painting handlers draw on. Each is made for its control
// on first use and freed with it, so a script value that outlives it names
// no live object (a run-time error, not a crash).
// What native code holds across a call that may run a script's handler is
// asked of a formlife::Held (form_life.h).
#include "engine/host/rtti_dispatch.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>

class QObject;
class QPainter;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TComponent;
class TatClass;
class TatCustomScripter;
class TCanvas;
namespace formcontrols { enum class Kind : int; }

// The objects made for one control.
class TControlParts {
public:
    TObject* Find(const QString& key) const;
    TObject* Add(const QString& key, std::unique_ptr<TObject> part);
    // Frees the parts whose key starts with prefix.
    void RemoveAll(const QString& prefix);
    TObject* FindItem(const void* item) const;
    TObject* AddItem(const void* item, std::unique_ptr<TObject> wrapper);
    void RemoveItem(const void* item);
    // The control has gone while the parts live on (a statement of a
    // script may be using one): each is then a part of no control.
    void Orphan();

private:
    std::map<QString, std::unique_ptr<TObject>> FParts;
    std::map<const void*, std::unique_ptr<TObject>> FItems;
};

// The parts of a form or control component (nullptr for other objects).
TControlParts* PartsOf(TComponent* component);
// The widget (or object) of a form or control component, for a member to
// act on: the lines a script was adding to a memo are settled first.
QObject* ControlObjectOf(const TObject* component);
// The same for a member that works inside the one edit of a memo's
// document that the lines a script is changing make (its lines, its
// selection and the formats in it, what the component keeps itself):
// that edit goes on.
QObject* ControlObjectInEdit(const TObject* component);

// A part of a control reached by a dotted property (path "Font"), or an
// item of one of its collections (path "Panels", index 2). A canvas's own
// font, brush and pen are parts of the canvas.
class TScriptPart : public TObject {
    VORN_CLASS(TScriptPart)
public:
    TScriptPart(TComponent* owner, const QString& path, int index = -1, TCanvas* canvas = nullptr);
    TComponent* OwnerComponent() const { return FOwner; }
    const QString& Path() const { return FPath; }
    int Index() const { return FIndex; }
    // A property of the part: the owner's property "Path.Name" (of the
    // item at Index); false when there is none.
    bool Get(const QString& name, Variant& out) const;
    bool Set(const QString& name, const Variant& value);

private:
    friend class TControlParts;
    TComponent* FOwner;
    QString FPath;
    int FIndex;
    TCanvas* FCanvas;
};

#define VORN_SCRIPT_PART(Name)                                             \
    class Name : public TScriptPart {                                      \
        VORN_CLASS(Name)                                                   \
    public:                                                                \
        using TScriptPart::TScriptPart;                                    \
    };
VORN_SCRIPT_PART(TFont)
VORN_SCRIPT_PART(TBrush)
VORN_SCRIPT_PART(TPen)
VORN_SCRIPT_PART(TSizeConstraints)
VORN_SCRIPT_PART(TMargins)
VORN_SCRIPT_PART(TPadding)
VORN_SCRIPT_PART(TBoundLabel)
// The dialog of a standard action (TFileOpen.Dialog ...).
VORN_SCRIPT_PART(TCommonDialog)
VORN_SCRIPT_PART(TStatusPanel)
VORN_SCRIPT_PART(TListColumn)
// A collection ("Panels", "Columns") and its items.
VORN_SCRIPT_PART(TStatusPanels)
VORN_SCRIPT_PART(TListColumns)
#undef VORN_SCRIPT_PART

// The items of a list view and of a tree view.
class TListItems : public TScriptPart {
    VORN_CLASS(TListItems)
public:
    using TScriptPart::TScriptPart;
};
class TTreeNodes : public TScriptPart {
    VORN_CLASS(TTreeNodes)
public:
    using TScriptPart::TScriptPart;
};

class TViewItem;

// A string list of a control ("Items", "Lines", "Tabs", a grid's column or
// row), or the sub-items of a list view item.
class TStrings : public TScriptPart {
    VORN_CLASS(TStrings)
public:
    using TScriptPart::TScriptPart;
    // The list view item whose sub-items these are; nullptr for a control's list.
    TViewItem* SubItemsOf() const { return FItem; }
    void SetSubItemsOf(TViewItem* item) { FItem = item; }
    // How DelimitedText joins and splits the strings.
    QChar delimiter = u',';
    QChar quoteChar = u'"';
    bool strictDelimiter = false;

private:
    TViewItem* FItem = nullptr;
};

// An item of a list view or a tree view (a node): freed when the item is
// deleted through the script, or with its view; its sub-items and its data
// go with it.
class TViewItem : public TObject {
    VORN_CLASS(TViewItem)
public:
    TViewItem(TComponent* view, QTreeWidgetItem* item) : FView(view), FItem(item) {}
    ~TViewItem() override;
    TComponent* View() const { return FView; }
    // The item; a run-time error when its view has gone.
    QTreeWidgetItem* Item() const;
    // The item's sub-items (a list view item's texts after its caption).
    TStrings* SubItems();
    // What the script keeps with the item (Data).
    Variant data;

private:
    friend class TControlParts;
    TComponent* FView;
    QTreeWidgetItem* FItem;
    std::unique_ptr<TStrings> FSubItems;
};
class TListItem : public TViewItem {
    VORN_CLASS(TListItem)
public:
    using TViewItem::TViewItem;
};
class TTreeNode : public TViewItem {
    VORN_CLASS(TTreeNode)
public:
    using TViewItem::TViewItem;
};

// The object of an item of a control's collection ("Columns", 2).
TObject* CollectionItemOf(TComponent* owner, const QString& collection, int index);

// The wrapper of a view's item (made on first use); nullptr for nullptr.
TObject* ViewItemOf(TComponent* view, QTreeWidgetItem* item);

// The rectangle of a cell handed to a drawing handler, and the rectangles
// members give (CellRect, ItemRect): those travel as counted references, a
// wrapper living while a script value refers to it.
class TCellRect : public TatRecordWrapper {
    VORN_CLASS(TCellRect)
public:
    explicit TCellRect(int left = 0, int top = 0, int right = 0, int bottom = 0)
        : Left(left), Top(top), Right(right), Bottom(bottom)
    {
    }
    int Left, Top, Right, Bottom;
};

// The pointer's place handed to a wheel handler (MousePos), alive during
// the call; and the points members give and take (Point(X, Y), CaretPos,
// ItemAtPos), counted references as rectangles are.
class TMousePoint : public TatRecordWrapper {
    VORN_CLASS(TMousePoint)
public:
    explicit TMousePoint(int x = 0, int y = 0) : X(x), Y(y) {}
    int X, Y;
};

// One button of a radio group (Buttons[i]), as long as the group keeps it.
class TGroupButton : public TatRecordWrapper {
    VORN_CLASS(TGroupButton)
public:
    explicit TGroupButton(QWidget* button = nullptr) : Button(button) {}
    QPointer<QWidget> Button;
};

// A scroll bar of a scroll box (VertScrollBar, HorzScrollBar): where it
// stands and the extent it scrolls over.
class TControlScrollBar : public TatRecordWrapper {
    VORN_CLASS(TControlScrollBar)
public:
    explicit TControlScrollBar(QWidget* area = nullptr, bool vertical = true) : Area(area), Vertical(vertical) {}
    QPointer<QWidget> Area;
    bool Vertical;
};

// The character attributes of a rich edit's selection (SelAttributes):
// read from its start, set on the whole selection (or on what is typed
// next at the caret).
class TTextAttributes : public TatRecordWrapper {
    VORN_CLASS(TTextAttributes)
public:
    explicit TTextAttributes(QWidget* edit = nullptr) : Edit(edit) {}
    QPointer<QWidget> Edit;
};

// Where a painting handler draws: the painter of the paint event in
// progress, with the canvas's own font, brush and pen. Drawing outside a
// painting handler is refused ("Canvas does not allow drawing").
class TCanvas : public TScriptPart {
    VORN_CLASS(TCanvas)
public:
    explicit TCanvas(TComponent* owner);
    ~TCanvas() override;
    // Starts painting with the painter: the font, text colour and brush
    // are the control's (or those the caller gives); ends with End.
    void Begin(QPainter* painter, const QFont& font, const QColor& text, const QColor& brush);
    void End();
    QPainter* Painter() const { return FPainter; }
    TScriptPart* Part(const QString& path);

    QFont font;
    QColor fontColor = Qt::black;
    QColor brushColor = Qt::white;
    int brushStyle = 0;
    QColor penColor = Qt::black;
    int penWidth = 1;
    int penStyle = 0;
    QPoint penPos;

    bool GetState(const QString& path, const QString& name, Variant& out) const;
    bool SetState(const QString& path, const QString& name, const Variant& value);
    // The painter with the canvas's pen and brush (or none).
    QPainter& Use(bool withBrush, bool withPen);

private:
    QPainter* FPainter = nullptr;
    std::map<QString, std::unique_ptr<TScriptPart>> FParts;
};

// The canvas of a control (made on first use).
TCanvas* CanvasOf(TComponent* control);

// The script vocabulary of the part classes, and the members a control
// class reaches its parts, items, cells and dialog by; done by
// RegisterScriptFormClasses.
void RegisterScriptParts(TatCustomScripter* scripter);
void RegisterControlParts(TatCustomScripter* scripter, TatClass* entry, formcontrols::Kind kind);
// The methods and run-time properties a control class offers scripts
// (SetBounds, SelStart, Selected[i] ...).
void RegisterControlMembers(TatCustomScripter* scripter, TatClass* entry, formcontrols::Kind kind);
