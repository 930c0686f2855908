/*
 * Shows the data of the open project as a tree, with the values of the current node in a grid
 * beside it. Present builds the nodes and, in step with them, the list dtos; each node stores only
 * its index in that list. A click or a change of selection leads through selectedDto to
 * tvStructureClick, which looks the values up in the project again, and the copy command uses the
 * same lookup to turn a grid row into script text. Tree and dtos have to be cleared and filled
 * together, and m_building holds back the selection handler meanwhile.
 */
#include "ide/project_view_window.h"
#include "ide/tool_window_support.h"
#include "project/project.h"
#include <QAction>
#include <QCollator>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data slot that holds the node's index in dtos.
constexpr int DtoRole = Qt::UserRole + 1;

// Each level of the tree is sorted by its texts in the user's locale.
class SortedNode : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // The collator is static because a sort calls this for many pairs; building one for each
    // comparison would be wasteful.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        static const QCollator collator;
        return collator.compare(text(0), other.text(0)) < 0;
    }
};

// A missing key and a null result both give an empty string, so an area without a name still gets
// a node, with the text "Area: ".
QString textOf(const TResultMap& values, const QString& key)
{
    const TResultPtr* v = values.find(key);
    return v && *v ? (*v)->valueString : QString();
}

// The number is the position of the file node in the titles of Present: 0 default, 1 basic, and
// anything else the complete file.
TResultMap* fileMap(TProject& project, int which)
{
    switch (which) {
    case 0: return &project.defaultFileData;
    case 1: return &project.basicFileData;
    default: return &project.completeFileData;
    }
}

} // namespace

TFormProjectView::TFormProjectView(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Project Data"));
    resize(670, 670);
    setFont(QFont(QStringLiteral("Tahoma")));

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    auto* panel2 = new QWidget(Splitter1);
    Label1 = new QLabel(QStringLiteral("Structure"), panel2);
    tvStructure = new QTreeWidget(panel2);
    tvStructure->setHeaderHidden(true);
    tvStructure->setColumnCount(1);
    tvStructure->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* left = new QVBoxLayout(panel2);
    left->addWidget(Label1);
    left->addWidget(tvStructure);

    auto* panel1 = new QWidget(Splitter1);
    lblDetails = new QLabel(QStringLiteral("Details of selected structure item:"), panel1);
    vleDetails = ide::NewNameValueGrid(panel1, 246);
    vleDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* right = new QVBoxLayout(panel1);
    right->addWidget(lblDetails);
    right->addWidget(vleDetails);
    Splitter1->addWidget(panel2);
    Splitter1->addWidget(panel1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({185, 485});
    (new QVBoxLayout(this))->addWidget(Splitter1);

    pmClipboard = ide::OneCommandMenu(vleDetails, QStringLiteral("Copy to Clipboard"), [this] { acCopyToClipbaordClick(); });
    acCopyToClipbaord = pmClipboard->actions().first();
    ide::CloseOnEscape(this);
    connect(tvStructure, &QTreeWidget::itemClicked, this, ide::GuardedSlot(this, [this] { tvStructureClick(); }));
    // The details follow the selected node, chosen by the keys too (the
    // first node as the tree takes the focus, then the arrows).
    ide::FocusSelectsTheCurrentEntry(tvStructure);
    // Rebuilding the tree can change the selection while nodes and dtos do not match, so the
    // handler stays quiet until m_building is cleared.
    connect(tvStructure, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_building)
            ide::Guarded(this, [this] { tvStructureClick(); });
    });
}

TFormProjectView::~TFormProjectView() = default;

// A null parent makes a top-level node. The size of dtos before the push is the index of the new
// entry: the three file nodes get 0 to 2 and the next node 3. Sorting moves nodes but not their
// indexes.
QTreeWidgetItem* TFormProjectView::addNode(QTreeWidgetItem* parent, const QString& text, std::unique_ptr<TPVDto> dto)
{
    auto* node = parent ? new SortedNode(parent, {text}) : new SortedNode(tvStructure, {text});
    node->setData(0, DtoRole, QVariant::fromValue(static_cast<qulonglong>(dtos.size())));
    dtos.push_back(std::move(dto));
    return node;
}

void TFormProjectView::Present()
{
    if (!project)
        return;
    m_building = true;
    tvStructure->setUpdatesEnabled(false);
    // Sorting is off while nodes are added, so that the tree is sorted once at the end and not on
    // each insertion.
    tvStructure->setSortingEnabled(false);
    tvStructure->clear();
    dtos.clear();
    const QString company = project->clientCompanyName;
    QTreeWidgetItem* complete = nullptr;
    const char* titles[] = {"Default File: ", "Basic File: ", "Complete File: "};
    for (int i = 0; i < 3; ++i) {
        auto dto = std::make_unique<TPVDto>();
        // Only the map number is set here; tvStructureClick reads it in its pvFile case, so a new
        // TPVDto has to start with that type.
        dto->fileMap = i;
        QTreeWidgetItem* node = addNode(nullptr, QString::fromLatin1(titles[i]) + company, std::move(dto));
        // Areas are hung below the complete file, so its node is kept for the loop that follows.
        if (i == 2)
            complete = node;
    }
    for (const auto& [areaId, area] : project->areasData) {
        auto dto = std::make_unique<TPVDto>();
        dto->itemType = pvArea;
        dto->id = areaId;
        QTreeWidgetItem* areaNode =
            addNode(complete, QStringLiteral("Area: ") + textOf(area, QStringLiteral("Area.Name")), std::move(dto));
        // Items refer to their area by text, so the id is converted once per area. The inner loop
        // goes through all items for each area: 5 areas and 200 items make 1000 comparisons. An
        // item whose area id matches no area gets no node.
        const QString areaText = GuidText(areaId);
        for (const auto& [itemId, item] : project->areaItemsData) {
            if (textOf(item, QStringLiteral("Internal.AreaID")) != areaText)
                continue;
            auto itemDto = std::make_unique<TPVDto>();
            itemDto->itemType = pvItem;
            itemDto->id = itemId;
            addNode(areaNode, QStringLiteral("Item: ") + textOf(item, QStringLiteral("Internal.Name")),
                    std::move(itemDto));
        }
    }
    auto programDto = std::make_unique<TPVDto>();
    programDto->itemType = pvProgram;
    programDto->programName = project->selectedProgramName;
    QTreeWidgetItem* program =
        addNode(nullptr, QStringLiteral("Program: ") + project->selectedProgramName, std::move(programDto));
    for (const auto& entry : project->programLookupTables) {
        auto dto = std::make_unique<TPVDto>();
        dto->itemType = pvTable;
        dto->tableName = entry.first;
        addNode(program, QStringLiteral("Lookup Table: ") + entry.first, std::move(dto));
    }
    // The top level is sorted as well, so the file nodes end up ordered by their texts and not in
    // the order 0, 1, 2 in which they were added.
    tvStructure->setSortingEnabled(true);
    tvStructure->sortItems(0, Qt::AscendingOrder);
    tvStructure->expandAll();
    tvStructure->setUpdatesEnabled(true);
    m_building = false;
    ide::ShowToolWindow(this);
}

// Drops nodes, dtos and grid rows together, so that nothing shown still refers to the earlier
// project. The tree stays empty until Present is called.
void TFormProjectView::ProjectReplaced()
{
    m_building = true;
    tvStructure->clear();
    dtos.clear();
    vleDetails->setRowCount(0);
    m_building = false;
}

// The result belongs to dtos and is valid only until the next Present or ProjectReplaced. It is
// null without a current node or when the stored index is out of range.
const TPVDto* TFormProjectView::selectedDto() const
{
    const QTreeWidgetItem* node = tvStructure->currentItem();
    if (!node)
        return nullptr;
    const QVariant i = node->data(0, DtoRole);
    if (!i.isValid() || i.toULongLong() >= dtos.size())
        return nullptr;
    return dtos[size_t(i.toULongLong())].get();
}

// Looks the values up by id or name on each call, so the grid shows the project's present data. An
// entry that is no longer found gives no rows.
void TFormProjectView::tvStructureClick()
{
    const TPVDto* dto = selectedDto();
    if (!dto || !project)
        return;
    ide::NameValueRows rows;
    const TResultMap* values = nullptr;
    switch (dto->itemType) {
    case pvFile: values = fileMap(*project, dto->fileMap); break;
    case pvArea: values = project->areasData.find(dto->id); break;
    case pvItem: values = project->areaItemsData.find(dto->id); break;
    case pvProgram: rows.emplace_back(QStringLiteral("Name"), dto->programName); break;
    case pvTable:
        if (const TLookupTable* table = project->programLookupTables.find(dto->tableName))
            for (const auto& [key, value] : *table)
                rows.emplace_back(key, value);
        break;
    }
    // Shared by files, areas and items; program and table nodes have filled rows themselves and
    // leave values null. A null result keeps its row, with an empty value.
    if (values)
        for (const auto& [key, value] : *values)
            rows.emplace_back(key, value ? ide::ResultText(*value) : QString());
    ide::FillNameValueGrid(vleDetails, std::move(rows));
}

void TFormProjectView::acCopyToClipbaordClick()
{
    const TPVDto* dto = selectedDto();
    const int row = vleDetails->currentRow();
    // Without a current row there is no key to build the text from, and the clipboard keeps its
    // content.
    if (!dto || row < 0 || !vleDetails->item(row, 0))
        return;
    const QString key = vleDetails->item(row, 0)->text();
    switch (dto->itemType) {
    case pvFile:
    case pvArea:
    case pvItem:
        ide::SetClipboardText(QStringLiteral("VORN.GetProperty(%1)").arg(ide::ScriptQuoted(key)));
        break;
    case pvTable:
        // A key containing "##", such as "A##B", marks a table with two keys and gives the dual
        // call. Only the table name is filled in; primaryKey and secondaryKey are copied as words
        // for the user to replace.
        ide::SetClipboardText(key.contains(QStringLiteral("##"))
                                  ? QStringLiteral("VORN.TableLookupDual(%1, primaryKey, secondaryKey);")
                                        .arg(ide::ScriptQuoted(dto->tableName))
                                  : QStringLiteral("VORN.TableLookup(%1, primaryKey);").arg(ide::ScriptQuoted(dto->tableName)));
        break;
    // The program's name row has no script call, so nothing is copied.
    case pvProgram:
        break;
    }
}
