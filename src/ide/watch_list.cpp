// The watch list view and the watch dialog.
#include "ide/watch_list.h"

#include "engine/debug/watches.h"
#include "engine/scripter.h"
#include "ide/tool_window_support.h"
#include "platform/rtl/exceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
constexpr int WatchRole = Qt::UserRole + 1;

// Raises the depth counter for the life of a scope, so that the list's own
// changes of rows and check boxes are not taken for the user's.
struct Updating {
    int& depth;
    explicit Updating(int& d) : depth(d) { ++depth; }
    ~Updating() { --depth; }
};
// Draws each cell with a line along its right and bottom edges, in the
// colour the style gives a table's grid.
class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QWidget* view = option.widget;
        const QStyle* style = view ? view->style() : QApplication::style();
        const QRect r = option.rect;
        painter->save();
        painter->setPen(QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, view))));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

void TVORNWatchListView::SetGridLines(bool on)
{
    if (on == FGridLines)
        return;
    FGridLines = on;
    QAbstractItemDelegate* old = itemDelegate();
    setItemDelegate(on ? new GridLineDelegate(this) : new QStyledItemDelegate(this));
    delete old;
}

TVORNWatchListView::TVORNWatchListView(QWidget* parent)
    : QTreeWidget(parent)
{
    resize(200, 120);
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Watch name"), QStringLiteral("Value")});
    header()->resizeSection(0, 100);
    // The value column takes the width the name column leaves.
    ide::StretchLastColumn(header());
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Return, Delete and F2 act on the selected rows: an arrow on the row the
    // focus came to (the only one, the first or the last) selects it.
    ide::ArrowsSelectTheCurrentEntry(this);
    ide::FocusSelectsTheCurrentEntry(this);
    connect(this, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { itemChangedHandler(item, column); });
}

TatScripterWatch* TVORNWatchListView::ItemWatch(const QTreeWidgetItem* item)
{
    return item ? static_cast<TatScripterWatch*>(item->data(0, WatchRole).value<void*>()) : nullptr;
}

TatScripterWatches* TVORNWatchListView::GetWatches() const { return FScripter ? FScripter->Watches() : nullptr; }

QTreeWidgetItem* TVORNWatchListView::AddWatchItem(TatScripterWatch* watch)
{
    Updating u(FUpdatingItem);
    auto* item = new QTreeWidgetItem(this);
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    item->setData(0, WatchRole, QVariant::fromValue(static_cast<void*>(watch)));
    return item;
}

TatScripterWatch* TVORNWatchListView::AddWatch()
{
    TatScripterWatches* watches = GetWatches();
    if (!watches || FEvaluating > 0)
        return nullptr;
    TatScripterWatch* w = watches->Add();
    AddWatchItem(w);
    return w;
}

QTreeWidgetItem* TVORNWatchListView::FindItemByWatch(TatScripterWatch* watch) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (ItemWatch(topLevelItem(i)) == watch)
            return topLevelItem(i);
    return nullptr;
}

QString TVORNWatchListView::ValueText(const TatScripterWatch& watch)
{
    switch (watch.WatchStatus()) {
    case wsNotEvaluated:
        return QStringLiteral("(not evaluated)");
    case wsCompileError:
        return QStringLiteral("(compile error on expression)");
    case wsRuntimeError:
        return QStringLiteral("(runtime error on expression)");
    case wsProcessNotAvailable:
        return QStringLiteral("(process not accessible)");
    case wsEvaluated:
        break;
    }
    // A value that cannot be turned into text (an array held in an array
    // element) shows its type's name: a render that raised would end the
    // paused run from the watch list, and drop the rows after this one.
    auto asText = [](const Variant& value) {
        try {
            return value.toString();
        } catch (const Exception&) {
            return VarTypeAsText(value.vt());
        }
    };
    const Variant& v = watch.LastResult().deref();
    if (v.isArray()) {
        // An array of more dimensions than one has no elements by one index.
        if (v.dimCount() != 1)
            return VarTypeAsText(v.vt());
        QString text = QStringLiteral("(Array): ");
        const int32_t low = v.lowBound(1);
        const int32_t high = v.highBound(1);
        for (int32_t i = low; i <= high; ++i) {
            const int32_t idx[1] = {i};
            text += QStringLiteral("{") + QString::number(i) + QStringLiteral(": ") + asText(v.element(idx, 1))
                    + QStringLiteral("}, ");
        }
        return text;
    }
    return asText(v);
}

void TVORNWatchListView::RenderWatchItem(QTreeWidgetItem* item)
{
    TatScripterWatch* watch = item ? ItemWatch(item) : nullptr;
    if (!watch)
        return;
    {
        Updating evaluating(FEvaluating);
        watch->Evaluate();
    }
    // (The rows may have been built again meanwhile: a stop inside the
    // expression's run refreshes the list.)
    ShowWatchItem(FindItemByWatch(watch));
}

void TVORNWatchListView::ShowWatchItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    Updating u(FUpdatingItem);
    TatScripterWatch* watch = ItemWatch(item);
    if (!watch)
        return;
    const QString caption = watch->Expression();
    const QString value = ValueText(*watch);
    item->setText(0, caption);
    item->setText(1, value);
    // A value wider than its column shows whole in the cell's tool tip.
    item->setToolTip(1, value);
    item->setCheckState(0, watch->Enabled() ? Qt::Checked : Qt::Unchecked);
}

void TVORNWatchListView::UpdateList()
{
    // A refresh asked for while a watch's expression runs (from inside its
    // run) leaves the rows to the refresh that runs it: rows built anew
    // there would get that refresh's remaining rows a second time.
    if (FEvaluating > 0)
        return;
    // A caption still being typed in place is taken first, as Return takes
    // it: the rows built anew would drop it with its editor.
    if (state() == QAbstractItemView::EditingState) {
        const QModelIndex index = currentIndex();
        if (QWidget* editor = index.isValid() ? indexWidget(index) : nullptr) {
            QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    Updating u(FUpdatingItem);
    setUpdatesEnabled(false);
    struct Restore {
        QWidget* w;
        ~Restore() { w->setUpdatesEnabled(true); }
    } restore{this};
    // The row the author is on stays current (selected as it was) in the
    // rows built anew, so Return and Delete after a step still act on it.
    const QModelIndex current = currentIndex();
    const int currentRow = current.isValid() ? current.row() : -1;
    const bool selected = currentRow >= 0 && selectionModel()->isSelected(current);
    clear();
    if (TatScripterWatches* watches = GetWatches())
        for (int i = 0; i < watches->Count(); ++i)
            RenderWatchItem(AddWatchItem(watches->Items(i)));
    if (currentRow >= 0 && topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(std::min(currentRow, topLevelItemCount() - 1)), 0,
                       selected ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                : QItemSelectionModel::NoUpdate);
}

bool TVORNWatchListView::DlgEditWatch(TatScripterWatch* watch)
{
    if (FEvaluating > 0)
        return false;
    Updating evaluating(FEvaluating);   // (OK runs the watch)
    TfmWatchProperties dlg(this);
    dlg.SetScripterWatches(GetWatches());
    dlg.SetScripterWatch(watch);
    // OK evaluated the watch (once: an expression may show a form).
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (ok)
        ShowWatchItem(FindItemByWatch(watch));
    return ok;
}

TatScripterWatch* TVORNWatchListView::DlgAddWatch()
{
    TatScripterWatch* w = AddWatch();
    if (!w)
        return nullptr;
    if (DlgEditWatch(w))
        return w;
    DeleteWatch(w);
    return nullptr;
}

bool TVORNWatchListView::DlgEditSelectedWatch()
{
    TatScripterWatch* w = ItemWatch(currentItem());
    if (!w || !currentItem()->isSelected())
        return false;
    return DlgEditWatch(w);
}

void TVORNWatchListView::DeleteWatch(TatScripterWatch* watch)
{
    {
        Updating u(FUpdatingItem);
        delete FindItemByWatch(watch);
    }
    if (TatScripterWatches* watches = GetWatches())
        watches->Delete(watch);
}

void TVORNWatchListView::DeleteSelectedWatches()
{
    if (FEvaluating > 0)
        return;
    Updating u(FUpdatingItem);
    int i = 0;
    int firstDeleted = -1;
    while (i < topLevelItemCount()) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->isSelected()) {
            if (firstDeleted < 0)
                firstDeleted = i;
            if (TatScripterWatch* w = ItemWatch(item))
                DeleteWatch(w);
            else
                delete item;
        } else {
            ++i;
        }
    }
    // The row after the deleted ones (the last row when they ended the list)
    // becomes current and selected, so the next Delete or Return acts on it.
    if (firstDeleted >= 0 && topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(std::min(firstDeleted, topLevelItemCount() - 1)));
}

void TVORNWatchListView::keyPressEvent(QKeyEvent* e)
{
    // An in-place edit owns its keys.
    if (state() == QAbstractItemView::EditingState) {
        QTreeWidget::keyPressEvent(e);
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            DlgEditSelectedWatch();
            return;
        case Qt::Key_Insert:
            DlgAddWatch();
            return;
        case Qt::Key_Delete:
            DeleteSelectedWatches();
            return;
        default:
            break;
        }
    }
    QTreeWidget::keyPressEvent(e);
}

bool TVORNWatchListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (FEvaluating > 0)
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

void TVORNWatchListView::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    DlgEditSelectedWatch();
}

void TVORNWatchListView::itemChangedHandler(QTreeWidgetItem* item, int column)
{
    if (FUpdatingItem > 0 || column != 0)
        return;
    TatScripterWatch* w = ItemWatch(item);
    if (!w)
        return;
    if (FEvaluating > 0) {
        ShowWatchItem(item);   // the row as its watch stands
        return;
    }
    const bool checked = item->checkState(0) == Qt::Checked;
    if (checked != w->Enabled()) {
        // The check box: enable or disable the watch.
        w->SetEnabled(checked);
    } else if (item->text(0).trimmed().isEmpty()) {
        // An in-place edit that emptied the caption is refused.
        Updating u(FUpdatingItem);
        item->setText(0, w->Expression());
        return;
    } else if (item->text(0) != w->Expression()) {
        // An in-place edit of the caption: the new text is the expression.
        w->SetExpression(item->text(0));
    } else {
        return;
    }
    RenderWatchItem(item);
}

// --------------------------------------------------------------------------- the dialog

TfmWatchProperties::TfmWatchProperties(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Watch Properties"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("&Expression:"), this);
    edExpression = new QLineEdit(this);
    edExpression->setObjectName(QStringLiteral("edExpression"));
    label->setBuddy(edExpression);
    chEnabled = new QCheckBox(QStringLiteral("Enabled"), this);
    chEnabled->setObjectName(QStringLiteral("chEnabled"));
    chEnabled->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = btOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setDefault(true);
    ok->setEnabled(false);
    connect(edExpression, &QLineEdit::textChanged, ok,
            [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(label, 0, 0);
    grid->addWidget(edExpression, 0, 1);
    grid->addWidget(chEnabled, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    resize(328, 78);
}

void TfmWatchProperties::SetScripterWatch(TatScripterWatch* watch)
{
    FWatchMode = wmScripter;
    FScripterWatch = watch;
    edExpression->setText(watch ? watch->Expression() : QString());
    chEnabled->setChecked(watch ? watch->Enabled() : true);
}

void TfmWatchProperties::SetScripterWatches(TatScripterWatches* watches)
{
    FScripterWatches = watches;
    FWatchMode = wmScripter;
}

void TfmWatchProperties::SetDebugWatch(TatDebugWatch* watch)
{
    FWatchMode = wmDebug;
    FDebugWatch = watch;
    edExpression->setText(watch ? watch->Expression() : QString());
    chEnabled->setChecked(watch ? watch->Enabled() : true);
}

void TfmWatchProperties::SetDebugWatches(TatDebugWatches* watches)
{
    FDebugWatches = watches;
    FWatchMode = wmDebug;
}

void TfmWatchProperties::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edExpression->setFocus();
}

void TfmWatchProperties::accept()
{
    // An empty expression watches nothing: refused, as its OK is off.
    if (edExpression->text().trimmed().isEmpty())
        return;
    if (FWatchMode == wmDebug) {
        if (!FDebugWatch && FDebugWatches)
            FDebugWatch = FDebugWatches->Add();
        if (FDebugWatch) {
            FDebugWatch->SetExpression(edExpression->text());
            FDebugWatch->SetEnabled(chEnabled->isChecked());
        }
    } else {
        if (!FScripterWatch && FScripterWatches)
            FScripterWatch = FScripterWatches->Add();
        if (FScripterWatch) {
            FScripterWatch->SetExpression(edExpression->text());
            FScripterWatch->SetEnabled(chEnabled->isChecked());
        }
    }
    // The dialog goes before the watch runs: a form or box the expression
    // shows must take the user's input, which the dialog, modal, would
    // hold off from every other window.
    QDialog::accept();
    if (FWatchMode == wmDebug) {
        if (FDebugWatch && FDebugWatches)
            FDebugWatches->Evaluate(FDebugWatch);
    } else if (FScripterWatch) {
        FScripterWatch->Evaluate();
    }
}
