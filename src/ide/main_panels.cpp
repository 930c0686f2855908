// The tool box panels: the debug options, the property grids of the item
// under test and the file, the global script properties, the item classes,
// the value lists and the library tree, and the tool windows they open.
#include "ide/main_window.h"

#include "domain/class_mapping_helpers.h"
#include "domain/models/global_properties.h"
#include "editor/view/scripteditor.h"
#include "ide/options_dialog.h"
#include "ide/tool_window_support.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "project/project.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// The lines "key=value" of a section, sorted as a string list sorts them
// (ignoring case, in the user's locale).
void sortRows(Rows& rows)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The whole line "key=value" is compared, so the equals sign and the value take part in the
    // order too. Lines the collator finds equal, such as "A=1" and "a=1", keep the order they came
    // in.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return collator.compare(a.first + u'=' + a.second, b.first + u'=' + b.second) < 0;
    });
}

// An entry without a value still gives a row, with empty text, so its key stays visible in the
// grid.
Rows rowsOf(const TResultMap& map)
{
    Rows rows;
    for (const auto& [key, value] : map)
        rows.emplace_back(key, value ? ide::ResultText(*value) : QString());
    sortRows(rows);
    return rows;
}

QStringList sortedNames(QStringList names)
{
    ide::SortCaseInsensitive(names);
    return names;
}

} // namespace

// --------------------------------------------------------------------------- grids

void TFormMain::fillGrid(QTableWidget* grid, const Rows& rows, bool append)
{
    // The flag marks the cell changes below as the program's own, not the user's. It is a plain
    // switch and does not nest: it is false after this method even if a caller had set it, so a
    // caller that needs it must set it again.
    m_gridUpdating = true;
    grid->setUpdatesEnabled(false);
    if (!append)
        grid->setRowCount(0);
    // When appending, the new rows start below the present ones: with 5 rows in the grid and 3 to
    // add, the count becomes 8 and rows 5 to 7 are filled. Without append the count is 0 here.
    int row = grid->rowCount();
    grid->setRowCount(row + int(rows.size()));
    for (const auto& [key, value] : rows) {
        auto* k = new QTableWidgetItem(key);
        // The key cell is read-only because the edit handlers find the entry by its text. The
        // value cell keeps the default flags and stays editable.
        k->setFlags(k->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, 0, k);
        grid->setItem(row, 1, new QTableWidgetItem(value));
        ++row;
    }
    // Only a fresh fill moves to the first row; appended blocks leave the current cell where it
    // is.
    if (!append && grid->rowCount() > 0)
        grid->setCurrentCell(0, 0);
    grid->setUpdatesEnabled(true);
    m_gridUpdating = false;
}

// Gives an empty string when there is no current row or the row has no key cell. In that case the
// caller's value is left untouched, so test the key before using the value.
QString TFormMain::selectedKey(QTableWidget* grid, QString* value) const
{
    const int row = grid->currentRow();
    if (row < 0 || row >= grid->rowCount() || !grid->item(row, 0))
        return QString();
    if (value)
        *value = grid->item(row, 1) ? grid->item(row, 1)->text() : QString();
    return grid->item(row, 0)->text();
}

// Builds the grid block by block: the first fill clears it, the later ones append. Each block is
// sorted on its own, so the grid as a whole is not in alphabetical order, and a key held by two
// maps shows up twice.
void TFormMain::FillDebugProperties()
{
    TProject& p = *m_project;
    Rows properties, expressions;
    for (const auto& [key, value] : p.areaItemData) {
        const QString text = value ? ide::ResultText(*value) : QString();
        (key.startsWith(QLatin1String("Internal.Sexpressions")) ? expressions : properties).emplace_back(key, text);
    }
    sortRows(properties);
    sortRows(expressions);
    fillGrid(vleDebugProperties, properties, false);
    fillGrid(vleSExpressions, expressions, false);
    if (p.showExistingItem)
        fillGrid(vleDebugProperties, rowsOf(p.existingAreaItemData), true);
    fillGrid(vleDebugProperties, rowsOf(p.defaultFileData), true);
    // Importing the complete file data brings in the basic data as well, so either flag shows this
    // block. propertyEdited uses the same conditions to choose the maps it searches; change both
    // together.
    if (p.importBasicFileData || p.importCompleteFileData)
        fillGrid(vleDebugProperties, rowsOf(p.basicFileData), true);
    if (p.importCompleteFileData)
        fillGrid(vleDebugProperties, rowsOf(p.completeFileData), true);
    FillGlobalProperties();
    SetDebugOptionsFromProject();
}

// The rows are left unsorted on purpose: globalPropertyEdited takes the row number as the index
// into this same list.
void TFormMain::FillGlobalProperties()
{
    Rows rows;
    for (const GlobalProperty* g : m_project->FGlobalScriptProperties->items)
        if (g)
            rows.emplace_back(g->name, g->value);
    fillGrid(vleGlobalProperties, rows, false);
}

void TFormMain::SetDebugOptionsFromProject()
{
    // Setting a check state makes the list report a change, just as a click does; the flag tells
    // the two apart.
    m_gridUpdating = true;
    for (int i = 0; i < clbDebugOptions->count() && i < 20; ++i)
        clbDebugOptions->item(i)->setCheckState(*DebugOptionFlag(*m_project, i) ? Qt::Checked : Qt::Unchecked);
    m_gridUpdating = false;
}

// Copies every box back to its flag instead of only the clicked one, so it needs no index. The
// grids are then refilled, because project flags decide which maps they show.
void TFormMain::clbDebugOptionsClickCheck()
{
    for (int i = 0; i < clbDebugOptions->count() && i < 20; ++i)
        *DebugOptionFlag(*m_project, i) = clbDebugOptions->item(i)->checkState() == Qt::Checked;
    FillDebugProperties();
    m_project->isChanged = true;
}

void TFormMain::propertyEdited(QTableWidget* grid, int row)
{
    if (row < 0 || row >= grid->rowCount() || !grid->item(row, 0) || !grid->item(row, 1))
        return;
    TProject& p = *m_project;
    const QString key = grid->item(row, 0)->text();
    const QString text = grid->item(row, 1)->text();
    TResultPtr entry;
    std::vector<TResultMap*> maps = {&p.areaItemData, &p.existingAreaItemData, &p.defaultFileData};
    if (p.importBasicFileData || p.importCompleteFileData)
        maps.push_back(&p.basicFileData);
    if (p.importCompleteFileData)
        maps.push_back(&p.completeFileData);
    for (TResultMap* map : maps) {
        if (const TResultPtr* found = map->find(key)) {
            entry = *found;
            break;
        }
    }
    // A key whose entry is null ends up here as well: the search stops at that key and there is no
    // value to write to.
    if (!entry) {
        ProjectLog(QStringLiteral("Invalid Data in Properties"));
        return;
    }
    // Puts the entry's own value back into the cell, under the flag so that this text does not
    // count as another edit.
    auto restore = [&] {
        m_gridUpdating = true;
        grid->item(row, 1)->setText(ide::ResultText(*entry));
        m_gridUpdating = false;
    };
    // A text that gives the value the entry holds (3.0 for 3) changes
    // nothing the project file keeps.
    const double doubleBefore = entry->valueDouble;
    const bool booleanBefore = entry->valueBoolean;
    const QString stringBefore = entry->valueString;
    const QString errorBefore = entry->valueError;
    try {
        // The entry's present type decides how the text is read, so an edit never changes the
        // type. A text that cannot be converted raises before the assignment, which leaves the
        // field as it was.
        switch (entry->dataType) {
        case rdtDouble:
            entry->valueDouble = rtl::StrToFloat(text);
            break;
        case rdtBoolean:
            entry->valueBoolean = rtl::StrToBool(text);
            break;
        case rdtString:
            entry->valueString = text;
            break;
        case rdtError:
            entry->valueError = text;
            break;
        }
    } catch (...) {
        // The old value stays; the grid shows it again.
        restore();
        // Passed on after the cell is restored, so that the caller still learns of the failed
        // conversion.
        throw;
    }
    // Compared bit for bit, so that -0 stays apart from 0.
    if (std::memcmp(&doubleBefore, &entry->valueDouble, sizeof(double)) != 0 || booleanBefore != entry->valueBoolean
        || stringBefore != entry->valueString || errorBefore != entry->valueError)
        p.isChanged = true;
}

void TFormMain::globalPropertyEdited(int row)
{
    // The grid lists the project's global properties in item order.
    std::vector<GlobalProperty*>& items = m_project->FGlobalScriptProperties->items;
    // The table gives null for a row outside it, so these two reads may come before the range
    // check.
    const QTableWidgetItem* key = vleGlobalProperties->item(row, 0);
    const QTableWidgetItem* value = vleGlobalProperties->item(row, 1);
    // The name is compared too, so a grid that no longer matches the list cannot write a value
    // into another property.
    if (row < 0 || row >= int(items.size()) || !items[size_t(row)] || !key || !value
        || items[size_t(row)]->name != key->text()) {
        ProjectLog(QStringLiteral("Invalid Data in Properties"));
        return;
    }
    // Confirming a cell without changing its text must not mark the project as changed.
    if (items[size_t(row)]->value == value->text())
        return;
    items[size_t(row)]->value = value->text();
    m_project->isChanged = true;
}

void TFormMain::acEditSelectedPropertyExecute()
{
    const bool editing = action(QStringLiteral("acEditSelectedProperty"))->isChecked();
    // Editing works on single cells; otherwise a click selects the whole row and no key or double
    // click opens an editor.
    vleDebugProperties->setSelectionBehavior(editing ? QAbstractItemView::SelectItems
                                                     : QAbstractItemView::SelectRows);
    vleDebugProperties->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                      | QAbstractItemView::AnyKeyPressed
                                                : QAbstractItemView::NoEditTriggers);
}

// --------------------------------------------------------------------------- select item

bool TFormMain::syncRunning() const { return FormOptions && FormOptions->SyncRunning(); }

void TFormMain::btnSelectItemClick()
{
    if (!FormSelectItem)
        return;
    if (syncRunning()) {
        ShowSyncInProgress(this);
        return;
    }
    FormSelectItem->project = m_project.get();
    if (FormSelectItem->Present() != QDialog::Accepted || !FormSelectItem->selectedItem)
        return;
    TProject& p = *m_project;
    // The chosen maps may be the project's own scratch maps: copy them first.
    const TResultMap item = *FormSelectItem->selectedItem;
    const TResultMap existing = FormSelectItem->selectedExistingItem ? *FormSelectItem->selectedExistingItem
                                                                      : TResultMap();
    p.areaItemData.clear();
    p.existingAreaItemData.clear();
    for (const auto& [key, value] : item)
        p.areaItemData.set(key, value);
    // Without a chosen existing item the map stays empty, so no data of the previous item is left
    // behind.
    if (FormSelectItem->selectedExistingItem)
        for (const auto& [key, value] : existing)
            p.existingAreaItemData.set(key, value);
    p.isChanged = true;
    FillDebugProperties();
}

// --------------------------------------------------------------------------- lists

void TFormMain::FillClassMappings()
{
    lbItemClasses->clear();
    lbItemClasses->addItems(sortedNames(GlobalAreaItemClassMappings().GetMappings()));
    QStringList names;
    for (const auto& list : m_project->valueLists)
        if (list)
            names << list->name;
    lbValueLists->clear();
    lbValueLists->addItems(sortedNames(names));
}

void TFormMain::acCMViewExecute()
{
    QListWidgetItem* item = lbItemClasses->currentItem();
    if (!item || !formClassMapping)
        return;
    formClassMapping->itemClass = item->text();
    formClassMapping->Present();
}

void TFormMain::acVLViewExecute()
{
    QListWidgetItem* item = lbValueLists->currentItem();
    if (!item || !formValueList)
        return;
    formValueList->valueListName = item->text();
    formValueList->project = m_project.get();
    formValueList->Present();
}

void TFormMain::acVLUseExecute()
{
    if (QListWidgetItem* item = lbValueLists->currentItem())
        pasteText(item->text());
}

void TFormMain::acLIBUseExecute()
{
    QTreeWidgetItem* node = tvLibraryBrowser->currentItem();
    // A tree can have a current node that is not selected, so both are tested. Only a node without
    // children is pasted; one with children just groups others.
    if (node && node->isSelected() && node->childCount() == 0)
        pasteText(node->text(0));
}

void TFormMain::acViewProjectViewExecute()
{
    if (!FormProjectView)
        return;
    FormProjectView->project = m_project.get();
    FormProjectView->Present();
}

void TFormMain::acOptionsExecute()
{
    if (FormOptions)
        FormOptions->ShowModal();
}

// --------------------------------------------------------------------------- keyboard and layout

void TFormMain::moveFocusBetweenAreas(bool forward)
{
    // The order here is the order of the cycle, and index 1 is tested below, so the tool box must
    // stay second.
    QWidget* const areas[] = {ScrMemo1, ToolBox, memLog};
    const QWidget* focus = QApplication::focusWidget();
    int current = -1;
    for (int i = 0; i < 3; ++i)
        if (focus && (focus == areas[i] || areas[i]->isAncestorOf(focus)))
            current = i;
    // Adding 2 modulo 3 is one step back: from the editor (0) it leads to the log (2), while
    // forward from the log gives (2 + 1) % 3 = 0. With the focus in none of the areas, the editor
    // gets it.
    const int target = current < 0 ? 0 : (current + (forward ? 1 : 2)) % 3;
    if (target == 1)
        focusToolBoxPanel();
    else
        areas[target]->setFocus(Qt::ShortcutFocusReason);
}

void TFormMain::keyPressEvent(QKeyEvent* e)
{
    // An open cell editor or popup takes Escape itself (it closes); here it
    // comes from a list, a grid, a button or the log.
    QWidget* focus = QApplication::focusWidget();
    if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focus
        && (ToolBox->isAncestorOf(focus) || focus == memLog)) {
        ScrMemo1->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TFormMain::focusToolBoxPanel()
{
    QWidget* page = ToolBox->currentWidget();
    if (!page)
        return;
    auto takesFocus = [](const QWidget* w) {
        return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    // Back to the control of the panel that had the focus last, else its first.
    QWidget* target = page->focusWidget();
    // The remembered control may have been hidden or disabled since, so it is tested again before
    // it gets the focus.
    if (!takesFocus(target) || !(target == page || page->isAncestorOf(target))) {
        const QList<QWidget*> children = page->findChildren<QWidget*>();
        const auto first = std::find_if(children.begin(), children.end(), takesFocus);
        // The page itself comes before its children; if nothing takes the focus, it stays where it
        // is.
        target = takesFocus(page) ? page : first != children.end() ? *first : nullptr;
    }
    if (target)
        target->setFocus(Qt::ShortcutFocusReason);
}

int TFormMain::toolBoxWidth() const { return ToolBox->width(); }

void TFormMain::setToolBoxWidth(int width)
{
    // A width of zero or less is no usable width and leaves the splitter as it is.
    if (width <= 0)
        return;
    const QList<int> sizes = PanelSplitter1->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    // A width kept on a wider screen leaves the editor its minimum.
    if (total > 0)
        width = std::max(std::min(width, total - kEditorMinimumWidth), ToolBox->minimumWidth());
    // With a total of 1000 and a width of 300 the editor gets 700. If the tool box's minimum
    // exceeds the total, the editor's share is 0, not negative.
    PanelSplitter1->setSizes({std::max(total - width, 0), width});
}
