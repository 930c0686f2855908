/*
 * Builds a tool window around one list widget and refills it on each Present(). The project and
 * valueListName have to be set before that call, which takes the title and the rows from them.
 */
#include "ide/value_list_window.h"
#include "domain/models/locale_case.h"
#include "ide/tool_window_support.h"
#include "project/project.h"
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

TformValueList::TformValueList(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("formValueList"));
    resize(282, 475);
    setFont(QFont(QStringLiteral("Tahoma")));
    lbValues = new QListWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbValues);
    // The focus makes the first value current without choosing it: an arrow
    // that cannot move chooses the current value, so the keyboard reaches
    // every value that Copy takes.
    ide::ArrowsSelectTheCurrentEntry(lbValues);
    PopupMenu1 = ide::OneCommandMenu(lbValues, QStringLiteral("Copy to Clipboard"), [this] { acCopyClick(); });
    acCopy = PopupMenu1->actions().first();
    ide::CloseOnEscape(this);
}

TformValueList::~TformValueList() = default;

void TformValueList::Present()
{
    setWindowTitle(QStringLiteral("Value List: %1").arg(valueListName));
    // The window can be presented again, so the old rows go first. Without a project the list
    // stays empty, but the window still shows; lists whose names match add their values one after
    // another.
    lbValues->clear();
    if (project)
        for (const auto& list : project->valueLists)
            if (list && models::sameLocaleName(list->name, valueListName))
                lbValues->addItems(list->values);
    ide::ShowToolWindow(this);
}

void TformValueList::acCopyClick()
{
    const QListWidgetItem* selected = lbValues->currentItem();
    // A current row may be unselected, as when the focus has just arrived; the clipboard is then
    // left as it was.
    if (!selected || !selected->isSelected())
        return;
    ide::SetClipboardText(ide::ScriptQuoted(selected->text()));
}
