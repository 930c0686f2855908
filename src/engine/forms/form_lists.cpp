// List and tree views, simple and owner-drawn lists, and the string lists
// and collections of controls.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h); changes of a widget's
// items hold a formlife::ItemsChange.
#include "engine/forms/form_controls_internal.h"
#include "engine/forms/form_life.h"
#include "engine/values.h"
#include "platform/rtl/collation.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace formcontrols {

// ---------------------------------------------------------------------------
// List and tree views (a tree widget): a list view's columns are its
// header's, its items top-level items; its styles other than the report
// show the captions only.

QTreeWidget* viewOf(QObject* o) { return as<QTreeWidget>(o); }
const QTreeWidget* viewOf(const QObject* o) { return as<QTreeWidget>(o); }
formwidgets::ViewWidget* viewWidgetOf(const QObject* o) { return static_cast<formwidgets::ViewWidget*>(const_cast<QTreeWidget*>(viewOf(o))); }

int columnCount(const QObject* o) { return storedInt(o, "vornColumnCount", 0); }

void applyViewStyle(QTreeWidget* v)
{
    const int style = storedInt(v, "vornViewStyle", 0);
    static_cast<formwidgets::ViewWidget*>(v)->setViewStyle(style);
    const bool report = style == 3;
    v->setHeaderHidden(!report || !VariantToBoolean(stored(v, "vornShowColumnHeaders", Variant(true))));
    v->setColumnCount(std::max(columnCount(v), 1));
    for (int i = 1; i < v->columnCount(); ++i)
        v->setColumnHidden(i, !report);
}

void checkColumn(const QObject* o, int item)
{
    if (item < 0 || item >= columnCount(o))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(item));
}

void addColumn(QTreeWidget* v)
{
    const int n = columnCount(v);
    v->setProperty("vornColumnCount", n + 1);
    applyViewStyle(v);
    v->headerItem()->setText(n, QString());
    v->setColumnWidth(n, 50);
}

void deleteColumn(QTreeWidget* v, int index)
{
    checkColumn(v, index);
    const int n = columnCount(v);
    QTreeWidgetItem* header = v->headerItem();
    for (int c = index; c + 1 < n; ++c) {
        header->setText(c, header->text(c + 1));
        v->setColumnWidth(c, v->columnWidth(c + 1));
        for (int i = 0; i < v->topLevelItemCount(); ++i)
            v->topLevelItem(i)->setText(c, v->topLevelItem(i)->text(c + 1));
    }
    v->setProperty("vornColumnCount", n - 1);
    applyViewStyle(v);
}

// ---------------------------------------------------------------------------
// A simple combo box: its list always shown under its edit, in the rest of
// the height the description gives it.

// Owner-drawn list and combo boxes: their items drawn by the script (or
// as texts when it has no handler); a standard style gets Qt's drawing back.
void setOwnerDraw(QWidget* control, bool ownerDraw, bool variable)
{
    formlife::Painting::Refuse(control);
    auto* draw = formwidgets::HelperOf<formwidgets::OwnerDraw>(control);
    if (!draw && !ownerDraw)
        return;
    if (!draw)
        draw = new formwidgets::OwnerDraw(control);
    draw->variable = variable;
    draw->itemHeight = storedInt(control, "vornItemHeight", 13);
    draw->setActive(ownerDraw);
    draw->refresh();
}

// ---------------------------------------------------------------------------
// String lists, collections, cells

[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

namespace {

// The property that holds a list in descriptions ("Items.Strings" ...).
QString listProperty(const QString& list) { return list + QStringLiteral(".Strings"); }

QStringList stringsOf(const QObject* o, Kind k, const QString& list)
{
    if (is(list, "Files"))
        return o->property("vornFiles").toStringList();
    if (k == Kind::Form)
        if (auto* saved = formwidgets::HelperOf<formwidgets::SavedLists>(o))
            if (const QStringList* lines = saved->list(list))
                return *lines;
    Variant text;
    if (!GetProperty(o, k, listProperty(list), text))
        throw EListError(QStringLiteral("List %1 not found").arg(list));
    return textsOf(text);
}

void setStringsOf(QObject* o, Kind k, const QString& list, const QStringList& items)
{
    if (is(list, "Files")) {
        o->setProperty("vornFiles", items);
        return;
    }
    if (k == Kind::Form)
        if (auto* saved = formwidgets::HelperOf<formwidgets::SavedLists>(o))
            if (QStringList* lines = saved->list(list)) {
                *lines = items;
                return;
            }
    std::vector<Variant> values;
    for (const QString& item : items)
        values.emplace_back(item);
    // A radio group keeps its chosen button.
    const int index = k == Kind::RadioGroup ? itemIndexOf(o, k) : -1;
    SetProperty(o, k, listProperty(list), Variant::arrayOf(std::move(values)));
    if (k == Kind::RadioGroup)
        setItemIndex(o, k, index < int(items.size()) ? index : -1);
}

class MemoLines;
// The memo whose document holds the lines a script is adding, as one edit.
QPointer<MemoLines> gBatch;

// The lines of a memo or rich edit as scripts see them (its text split at
// its line ends, without an empty last line), kept until the text changes:
// reading them one by one would split the whole text at each.
//
// A script's changes of single lines (adding, inserting, deleting or
// setting one) edit the lines' own blocks of the document, as the whole
// text set again with the change would leave them, but without laying out
// the rest of the text again (and a rich edit's other lines keep their
// formatting). One change after another goes into its document as one
// edit: the document reports them, and its view lays them out, once, when
// anything else reaches a control or the event loop turns (a rich edit's
// layout of a change walks every block after it, so laying out each as it
// came made a run of changes near the top quadratic). A memo with a change
// handler has each change reported to it as it comes, its lines already
// known; the document's own report of the edit at its end is then no
// change of its own. A text whose lines are not its blocks (it holds a
// line separator) is set again whole.
class MemoLines : public QObject {
public:
    MemoLines(QObject* memo, QTextDocument* document) : QObject(memo), FDocument(document)
    {
        QObject::connect(document, &QTextDocument::contentsChange, this, [this] {
            // The edit that ends a batch reports lines already known.
            if (FEnding)
                return;
            FValid = false;
            ++FChanges;
        });
        // What the user does to the text comes after the script's lines.
        memo->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(memo))
            area->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (gBatch == this)
            switch (event->type()) {
            case QEvent::KeyPress: case QEvent::ShortcutOverride: case QEvent::InputMethod:
            case QEvent::MouseButtonPress: case QEvent::MouseButtonDblClick: case QEvent::Drop:
            case QEvent::ContextMenu:
                SettleLineBatch();
                break;
            default: break;
            }
        return false;
    }
    ~MemoLines() override
    {
        if (gBatch == this)
            gBatch = nullptr;
    }
    QTextDocument* document() const { return FDocument; }
    const QStringList& lines()
    {
        if (!FValid) {
            FLines = textsOf(Variant(FDocument->toPlainText()));
            FValid = true;
        }
        return FLines;
    }
    // Each returns false, having changed nothing, when the text's lines
    // are not its blocks or the text given holds a line separator: the
    // caller sets the whole text then. An index out of range raises.
    bool insert(int index, const QString& text)
    {
        const int count = int(lines().size());
        if (index < 0 || index > count)
            listIndexError(index);
        QStringList parts;
        if (!blockLines() || !split(text, parts))
            return false;
        checkTextRoom(FDocument->characterCount(), text.size() + 1, parts.size());
        const QTextBlock block = FDocument->findBlockByNumber(index);
        if (index < count) {
            // Before the line's block, ending with a block of its own.
            const int at = block.position();
            edit([&](QTextCursor& c) { c.setPosition(at); c.insertText(text + u'\n'); },
                 [&](QStringList& l) { insertParts(l, index, parts); });
        } else if (block.isValid()) {
            // Into the empty last block, which is no line yet.
            const int at = block.position();
            edit([&](QTextCursor& c) { c.setPosition(at); c.insertText(text); },
                 [&](QStringList& l) { insertParts(l, index, parts); });
        } else {
            // After the last line.
            edit([&](QTextCursor& c) { c.movePosition(QTextCursor::End); c.insertText(u'\n' + text); },
                 [&](QStringList& l) { insertParts(l, index, parts); });
        }
        return true;
    }
    bool put(int index, const QString& text)
    {
        checkLine(index);
        QStringList parts;
        if (!blockLines() || !split(text, parts))
            return false;
        const QTextBlock block = FDocument->findBlockByNumber(index);
        const int from = block.position(), to = from + block.length() - 1;
        checkTextRoom(FDocument->characterCount() - (to - from), text.size(), parts.size() - 1);
        edit(
            [&](QTextCursor& c) {
                c.setPosition(from);
                c.setPosition(to, QTextCursor::KeepAnchor);
                if (text.isEmpty())
                    c.removeSelectedText();
                else
                    c.insertText(text);
            },
            [&](QStringList& l) {
                // In place: the lines after it move only for lines more.
                l[index] = parts[0];
                insertParts(l, index + 1, parts.mid(1));
            });
        return true;
    }
    bool remove(int index)
    {
        checkLine(index);
        if (!blockLines())
            return false;
        // The block with the line end after it; the last with the line end
        // before it.
        const QTextBlock block = FDocument->findBlockByNumber(index);
        int from = block.position(), to = from + block.length();
        if (!block.next().isValid()) {
            --to;
            if (index > 0)
                --from;
        }
        edit(
            [&](QTextCursor& c) {
                c.setPosition(from);
                c.setPosition(to, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            },
            [&](QStringList& l) { l.removeAt(index); });
        return true;
    }
    // Changes the text at the memo's own selection (its cursor given to
    // change, and set back after), a step of the batch like a change of a
    // line; the lines are read again when next needed. What the user
    // could undo before stays undoable, the script's changes of one batch
    // one step.
    void atSelection(const std::function<void(QTextCursor&)>& change)
    {
        QPointer<QObject> memo = parent();
        edit(
            [&](QTextCursor&) {
                auto* rich = qobject_cast<QTextEdit*>(memo);
                QTextCursor c = rich ? rich->textCursor() : as<QPlainTextEdit>(memo)->textCursor();
                change(c);
                if (!memo)
                    return;
                if (rich)
                    rich->setTextCursor(c);
                else
                    as<QPlainTextEdit>(memo)->setTextCursor(c);
            },
            nullptr, true);
    }
    // The changes that follow go into this memo's batch.
    void join()
    {
        if (gBatch != this) {
            SettleLineBatch();
            beginBatch();
        }
    }
    void endBatch()
    {
        FEnding = true;
        QObject* memo = parent();
        const bool reported = std::exchange(FReported, false);
        if (reported)
            memo->setProperty(ChangesReportedProperty, true);
        // A rich edit lays out its whole text. When the edit's lines will
        // overflow its view (each is at least a pixel high), the vertical
        // bar it lacks comes first, and the text is laid out once, at the
        // width it keeps: the bar coming after the layout would narrow the
        // view, and the whole text would be laid out again.
        QPointer<QTextEdit> rich = qobject_cast<QTextEdit*>(memo);
        const bool bar = rich && rich->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
                         && !rich->verticalScrollBar()->isVisibleTo(rich)
                         && FDocument->blockCount() > rich->viewport()->height();
        if (bar)
            rich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FBatch.endEditBlock();
        if (bar && rich)
            rich->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (reported)
            memo->setProperty(ChangesReportedProperty, false);
        FEnding = false;
        FBatch = QTextCursor();
    }

private:
    void checkLine(int index)
    {
        if (index < 0 || index >= lines().size())
            listIndexError(index);
    }
    // Whether line i is block i: each block one line, but for an empty
    // last block, which is no line. (A line separator in a block, or a
    // frame of a rich edit, makes more lines than blocks.)
    bool blockLines()
    {
        const qsizetype count = lines().size();
        const QTextBlock last = FDocument->lastBlock();
        const int blocks = FDocument->blockCount();
        return (blocks == count || (blocks == count + 1 && last.length() == 1))
               && !last.text().endsWith(QChar::LineSeparator);
    }
    // The lines a text becomes in the document (its line ends start new
    // blocks, as the document's insertion reads them); false for a text
    // that would make lines within a block.
    static bool split(const QString& text, QStringList& parts)
    {
        // Each part is a piece of the text (the text itself when it is
        // one line), a no-break space read back as a space.
        qsizetype start = 0;
        bool nbsp = false;
        const auto cut = [&](qsizetype end) {
            QString part = start == 0 && end == text.size() ? text : text.mid(start, end - start);
            if (std::exchange(nbsp, false))
                part.replace(QChar::Nbsp, u' ');
            parts << part;
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < QChar::Nbsp && c != u'\r' && c != u'\n')
                continue;
            if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
                cut(i);
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            } else if (c == QChar::LineSeparator || c == 0xfdd0 || c == 0xfdd1) {
                return false;
            } else if (c == QChar::Nbsp) {
                nbsp = true;
            }
        }
        cut(text.size());
        return true;
    }
    static void insertParts(QStringList& lines, int index, const QStringList& parts)
    {
        for (qsizetype i = 0; i < parts.size(); ++i)
            lines.insert(index + i, parts[i]);
    }
    // Makes one change of the document, a step of the batch: the lines
    // known before take the change too (apply; nullptr when they are read
    // again), and then a handler of the change runs. (Inside a batch the
    // document reports nothing yet.)
    template<class Change, class Apply>
    void edit(Change change, Apply apply, bool undoable = false)
    {
        join();
        const bool known = FValid;
        const int changes = FChanges;
        // As setting the text does, the change leaves nothing to undo
        // (but for an undoable one).
        const bool undo = FDocument->isUndoRedoEnabled();
        if (!undoable)
            FDocument->setUndoRedoEnabled(false);
        // (Inside the batch no handler runs during the change; held all
        // the same.)
        formlife::Held held;
        held.hold(this).hold(FDocument);
        QTextCursor cursor(FDocument);
        change(cursor);
        if (!held)
            return;
        FDocument->setUndoRedoEnabled(undo);
        if constexpr (std::is_null_pointer_v<Apply>) {
            FValid = false;
        } else if (gBatch == this && known && FValid && FChanges == changes) {
            apply(FLines);
            // An empty last line is an empty last block: no line. Lines
            // that do not come out as the blocks are read again when next
            // needed.
            const qsizetype count = FDocument->blockCount() - (FDocument->lastBlock().length() == 1 ? 1 : 0);
            if (FLines.size() == count + 1 && FLines.last().isEmpty())
                FLines.removeLast();
            FValid = FLines.size() == count;
        } else {
            FValid = false;
        }
        // (A binding of the handler settles the batch first: every change
        // of one batch is reported, or none.)
        QObject* memo = parent();
        if (!memo->property(ChangeHandledProperty).toBool())
            return;
        FReported = true;
        if (auto* rich = qobject_cast<QTextEdit*>(memo))
            Q_EMIT rich->textChanged();
        else
            Q_EMIT static_cast<QPlainTextEdit*>(memo)->textChanged();
    }
    void beginBatch()
    {
        FBatch = QTextCursor(FDocument);
        FBatch.beginEditBlock();
        gBatch = this;
        // Ends when the event loop turns, before anything is painted (one
        // call waiting at a time, however many batches it ends).
        static bool posted = false;
        if (!std::exchange(posted, true))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    posted = false;
                    SettleLineBatch();
                },
                Qt::QueuedConnection);
    }

    QTextDocument* FDocument;
    QStringList FLines;
    QTextCursor FBatch;   // holds the batch's edit open
    bool FValid = false;
    bool FEnding = false;
    bool FReported = false;   // the batch's changes went to a handler
    int FChanges = 0;
};

} // namespace

void SettleLineBatch()
{
    if (MemoLines* lines = gBatch.data()) {
        gBatch = nullptr;
        lines->endBatch();
    }
}

namespace {

MemoLines* memoLinesOf(const QObject* o, Kind k)
{
    if (MemoLines* batch = gBatch.data(); batch && batch->parent() == o)
        return batch;
    if (auto* lines = formwidgets::HelperOf<MemoLines>(o))
        return lines;
    auto* memo = const_cast<QObject*>(o);
    return new MemoLines(memo, k == Kind::Memo ? as<QPlainTextEdit>(memo)->document() : as<QTextEdit>(memo)->document());
}

} // namespace

void JoinLineBatch(QObject* control, Kind kind)
{
    if (kind == Kind::Memo || kind == Kind::RichEdit)
        memoLinesOf(control, kind)->join();
}

void ChangeAtSelection(QObject* control, Kind kind, const std::function<void(QTextCursor&)>& change)
{
    memoLinesOf(control, kind)->atSelection(change);
}

namespace {

// The items of a list box, a combo box and a tab control's tabs are their
// widget's, counted, read and changed one at a time (a virtual list's
// texts come from its script one at a time), and so are a memo's lines
// read and added at the end; the other lists are read and written whole.
enum class Direct { None, List, Combo, Tabs, Lines };

Direct directOf(Kind k, const QString& list)
{
    if (has(kLists, k) && is(list, "Items"))
        return Direct::List;
    if (k == Kind::ComboBox && is(list, "Items"))
        return Direct::Combo;
    if (k == Kind::TabControl && is(list, "Tabs"))
        return Direct::Tabs;
    if (has(kMemos, k) && is(list, "Lines"))
        return Direct::Lines;
    return Direct::None;
}

int directCount(const QObject* o, Kind k, Direct d)
{
    switch (d) {
    case Direct::List: return as<QListWidget>(o)->count();
    case Direct::Combo: return as<QComboBox>(o)->count();
    case Direct::Tabs: return tabBarOf(o)->count();
    case Direct::Lines: return int(memoLinesOf(o, k)->lines().size());
    default: return 0;
    }
}

QString directText(const QObject* o, Kind k, Direct d, int index)
{
    switch (d) {
    case Direct::List: return as<QListWidget>(o)->item(index)->text();
    case Direct::Combo: return as<QComboBox>(o)->itemText(index);
    case Direct::Lines: return memoLinesOf(o, k)->lines()[index];
    default: return tabBarOf(o)->tabText(index);
    }
}

// The order of a sorted list: by text, A-Z in any case, as the user's
// locale orders texts; equal texts keep their order.
bool textBefore(const QString& a, const QString& b) { return rtl::AnsiCompareText(a, b) < 0; }

void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        listIndexError(index);
}

} // namespace

int StringsCount(const QObject* o, Kind k, const QString& list)
{
    const Direct d = directOf(k, list);
    return d != Direct::None ? directCount(o, k, d) : int(stringsOf(o, k, list).size());
}

QString StringsGet(const QObject* o, Kind k, const QString& list, int index)
{
    if (const Direct d = directOf(k, list); d != Direct::None) {
        checkIndex(index, directCount(o, k, d));
        return directText(o, k, d, index);
    }
    const QStringList items = stringsOf(o, k, list);
    checkIndex(index, int(items.size()));
    return items[index];
}

QStringList StringsAll(const QObject* o, Kind k, const QString& list)
{
    const Direct d = directOf(k, list);
    if (d == Direct::None)
        return stringsOf(o, k, list);
    if (d == Direct::Lines)
        return memoLinesOf(o, k)->lines();
    QStringList out;
    for (int i = 0, n = directCount(o, k, d); i < n; ++i)
        out << directText(o, k, d, i);
    return out;
}

void StringsPut(QObject* o, Kind k, const QString& list, int index, const QString& text)
{
    // A virtual list's texts are its script's: nothing to put.
    if (isVirtualList(o))
        return;
    const Direct d = directOf(k, list);
    if (d == Direct::Lines && memoLinesOf(o, k)->put(index, text))
        return;
    SettleLineBatch();
    const formlife::ItemsChange change(d == Direct::Lines ? nullptr : o);
    if (d == Direct::None || d == Direct::Lines) {
        QStringList items = stringsOf(o, k, list);
        checkIndex(index, int(items.size()));
        items[index] = text;
        setStringsOf(o, k, list, items);
        return;
    }
    checkIndex(index, directCount(o, k, d));
    if (d == Direct::List) {
        as<QListWidget>(o)->item(index)->setText(text);
    } else if (d == Direct::Combo) {
        ProgramChange programmatic(o);
        as<QComboBox>(o)->setItemText(index, text);
    } else {
        tabBarOf(o)->setTabText(index, text);
    }
}

int StringsInsert(QObject* o, Kind k, const QString& list, int index, const QString& text)
{
    // Count alone makes a virtual list's items.
    if (isVirtualList(o))
        return index;
    const Direct d = directOf(k, list);
    if (d == Direct::Lines && memoLinesOf(o, k)->insert(index, text))
        return index;
    SettleLineBatch();
    const formlife::ItemsChange change(d == Direct::Lines ? nullptr : o);
    if (d == Direct::None || d == Direct::Lines) {
        QStringList items = stringsOf(o, k, list);
        if (index < 0 || index > items.size())
            listIndexError(index);
        items.insert(index, text);
        setStringsOf(o, k, list, items);
        return index;
    }
    const int count = directCount(o, k, d);
    if (index < 0 || index > count)
        listIndexError(index);
    // A sorted list or combo box adds in its order (an insert at a place
    // stays there, as the control's own insert does).
    if (index == count && d != Direct::Tabs && o->property("vornSorted").toBool()) {
        int low = 0, high = count;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (textBefore(text, directText(o, k, d, mid)))
                high = mid;
            else
                low = mid + 1;
        }
        index = low;
    }
    // Lists keep their other items as they are (checks, the selection).
    if (d == Direct::List) {
        auto* view = as<QListWidget>(o);
        view->insertItem(index, text);
        if (k == Kind::CheckListBox) {
            // Each step tells of a change of the item (OnClickCheck): its
            // handler may free the list.
            const formlife::Held held{view};
            QListWidgetItem* item = view->item(index);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            if (held)
                item->setCheckState(Qt::Unchecked);
        }
    } else if (d == Direct::Combo) {
        insertComboItem(as<QComboBox>(o), index, text);
    } else {
        ChangeGuardScope programmatic(o);
        tabBarOf(o)->insertTab(index, text);
    }
    return index;
}

void StringsDelete(QObject* o, Kind k, const QString& list, int index)
{
    const Direct d = directOf(k, list);
    if (d == Direct::Lines && memoLinesOf(o, k)->remove(index))
        return;
    SettleLineBatch();
    const formlife::ItemsChange change(d == Direct::Lines ? nullptr : o);
    if (d == Direct::None || d == Direct::Lines) {
        QStringList items = stringsOf(o, k, list);
        checkIndex(index, int(items.size()));
        items.removeAt(index);
        setStringsOf(o, k, list, items);
        return;
    }
    checkIndex(index, directCount(o, k, d));
    // Deleting the chosen item leaves none chosen (Qt would choose a
    // neighbour); the others keep their selection.
    if (d == Direct::List) {
        auto* view = as<QListWidget>(o);
        QListWidgetItem* item = view->item(index);
        // (By its row: an item finds its own row by a search when the rows
        // before it have changed.)
        const bool current = view->currentRow() == index;
        if (!current && !view->selectionModel()->isSelected(view->model()->index(index, 0))) {
            delete view->takeItem(index);
            return;
        }
        QList<QListWidgetItem*> kept = view->selectedItems();
        kept.removeAll(item);
        ProgramChange programmatic(o);
        formlife::Held held;
        held.hold(view);
        delete view->takeItem(index);
        if (!held)
            return;
        if (current)
            view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        view->clearSelection();
        for (QListWidgetItem* other : kept)
            other->setSelected(true);
    } else if (d == Direct::Combo) {
        auto* combo = as<QComboBox>(o);
        ProgramChange programmatic(o);
        const bool current = combo->currentIndex() == index;
        const QString text = combo->currentText();
        formlife::Held held;
        held.hold(combo);
        combo->removeItem(index);
        if (current && held) {
            // An edit keeps its text.
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(text);
        }
    } else {
        ChangeGuardScope programmatic(o);
        tabBarOf(o)->removeTab(index);
    }
}

void StringsAssign(QObject* o, Kind k, const QString& list, const QStringList& items)
{
    SettleLineBatch();
    const formlife::ItemsChange change(directOf(k, list) == Direct::Lines ? nullptr : o);
    if (const Direct d = directOf(k, list); d == Direct::None || d == Direct::Lines) {
        setStringsOf(o, k, list, items);
        return;
    }
    for (int n = StringsCount(o, k, list); n > 0; --n)
        StringsDelete(o, k, list, n - 1);
    // A sorted list takes them in its order, each after the one before.
    QStringList ordered = items;
    if (o->property("vornSorted").toBool() && directOf(k, list) != Direct::Tabs)
        std::stable_sort(ordered.begin(), ordered.end(), textBefore);
    for (int i = 0; i < ordered.size(); ++i)
        StringsInsert(o, k, list, i, ordered[i]);
}

void StringsSort(QObject* o, Kind k, const QString& list)
{
    SettleLineBatch();
    if (isVirtualList(o))
        return;
    const Direct d = directOf(k, list);
    const formlife::ItemsChange change(d == Direct::Lines ? nullptr : o);
    if (d == Direct::List) {
        // The items move with their checks and selection.
        auto* view = as<QListWidget>(o);
        ProgramChange programmatic(o);
        QListWidgetItem* current = view->currentItem();
        std::vector<std::pair<QListWidgetItem*, bool>> items;
        for (int i = view->count() - 1; i >= 0; --i) {
            const bool selected = view->item(i)->isSelected();
            items.emplace_back(view->takeItem(i), selected);
        }
        std::reverse(items.begin(), items.end());
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return textBefore(a.first->text(), b.first->text()); });
        for (const auto& [item, selected] : items)
            view->addItem(item);
        for (const auto& [item, selected] : items)
            if (selected)
                item->setSelected(true);
        if (current)
            view->setCurrentItem(current, QItemSelectionModel::NoUpdate);
        return;
    }
    if (d == Direct::Combo) {
        // The chosen item stays chosen; an edit keeps its text.
        auto* combo = as<QComboBox>(o);
        ProgramChange programmatic(o);
        const int current = combo->currentIndex();
        const QString typed = combo->currentText();
        std::vector<int> order(size_t(combo->count()));
        for (int i = 0; i < combo->count(); ++i)
            order[size_t(i)] = i;
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return textBefore(texts[a], texts[b]); });
        QStringList sorted;
        int chosen = -1;
        for (size_t i = 0; i < order.size(); ++i) {
            sorted << texts[order[i]];
            if (order[i] == current)
                chosen = int(i);
        }
        combo->clear();
        combo->addItems(sorted);
        combo->setCurrentIndex(chosen);
        if (chosen < 0 && combo->isEditable())
            combo->setEditText(typed);
        return;
    }
    QStringList items = StringsAll(o, k, list);
    std::stable_sort(items.begin(), items.end(), textBefore);
    StringsAssign(o, k, list, items);
}

void StringsMove(QObject* o, Kind k, const QString& list, int from, int to)
{
    if (directOf(k, list) != Direct::Lines)
        SettleLineBatch();
    const formlife::ItemsChange change(directOf(k, list) == Direct::Lines ? nullptr : o);
    const int count = StringsCount(o, k, list);
    checkIndex(from, count);
    checkIndex(to, count);
    if (from == to || isVirtualList(o))
        return;
    if (directOf(k, list) == Direct::List) {
        // The item moves with its check and selection.
        auto* view = as<QListWidget>(o);
        ProgramChange programmatic(o);
        const bool current = view->currentRow() == from;
        const bool selected = view->item(from)->isSelected();
        QListWidgetItem* item = view->takeItem(from);
        view->insertItem(to, item);
        item->setSelected(selected);
        if (current)
            view->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        return;
    }
    const QString text = StringsGet(o, k, list, from);
    StringsDelete(o, k, list, from);
    StringsInsert(o, k, list, to, text);
}

int CollectionCount(const QObject* o, Kind k, const QString& collection)
{
    Variant count;
    if (!CollectionProperty(k, collection) || !GetProperty(o, k, collection, count))
        throw EListError(QStringLiteral("List %1 not found").arg(collection));
    return VariantToInteger(count);
}

void CollectionAdd(QObject* o, Kind k, const QString& collection)
{
    SetProperty(o, k, collection, Variant(int32_t(CollectionCount(o, k, collection) + 1)));
}

void CollectionDelete(QObject* o, Kind k, const QString& collection, int index)
{
    if (index < 0 || index >= CollectionCount(o, k, collection))
        listIndexError(index);
    const formlife::ItemsChange change(o);
    if (k == Kind::StatusBar)
        panelsOf(o)->remove(index);
    else if (k == Kind::ListView)
        deleteColumn(viewOf(o), index);
}

} // namespace formcontrols
