/*
 * Lets the user pick one item and leaves it as two pointers, selectedItem and
 * selectedExistingItem, into maps that the project owns. Present clears the old choice, reloads
 * the index and the lists, then runs the dialog modally. A project item is used in place, while a
 * catalog entry or a new item is first built in the project's temporary maps; each successful
 * choice ends in ShowSelectedItem, which redraws the preview. Catalog entries travel as index
 * numbers: the class filter yields m_classRows, the search text narrows these, and the list model
 * holds the result.
 */
#include "ide/select_item_window.h"
#include "domain/case_helpers.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "domain/models/locale_case.h"
#include "ide/tool_window_support.h"
#include "project/project.h"
#include "sync/catalog_loader.h"
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

// The catalog list: a view of chosen entries of the search index. The
// index is the data; the model holds only the entries' numbers.
class SearchListModel : public QAbstractListModel {
public:
    static constexpr int CaptionRole = Qt::UserRole + 1;
    static constexpr int SearchItemRole = Qt::UserRole + 2;

    // The index is held by reference and read at each data call, so the rows must be emptied
    // before the index is read anew, as LoadSearchIndex does.
    SearchListModel(const ide::SearchIndex& index, QObject* parent) : QAbstractListModel(parent), m_index(index) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // The list is flat: entries hang under the invalid root index, and an entry itself has no
        // children.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return QVariant();
        const size_t entry = m_rows[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole: {
            QString text = m_index.searchString(entry).toString();
            text += u'\n';
            text += m_index.classIdentifier(entry);
            return text;
        }
        case CaptionRole:
            return m_index.searchString(entry).toString();
        case SearchItemRole:
            // The number in the index, not the row: with rows {4, 9}, row 1 gives 9. It stays
            // meaningful when a filter moves the entry to another row.
            return int(entry);
        case Qt::SizeHintRole:
            return QSize(0, 40);
        default:
            return QVariant();
        }
    }
    const std::vector<uint32_t>& rows() const { return m_rows; }
    void setRows(std::vector<uint32_t> rows)
    {
        // The reset makes the view drop its selection without a selectionChanged signal, so
        // filtering leaves the chosen item and its preview as they are.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    const ide::SearchIndex& m_index;
    std::vector<uint32_t> m_rows;
};

namespace {

// Above this many entries to search, a change of the search text waits for
// the events at hand (the rest of a burst of keystrokes); below it the
// list follows each keystroke at once.
constexpr size_t kDeferredSearch = 20000;

// A class identifier names its catalog file only as a bare file name.
bool isBareName(const QString& name)
{
    // fileName() cuts at the last slash, so "a/b" gives "b" and differs from the name. The
    // backslash is tested apart because it is a separator on Windows only, and the dot names
    // because fileName() returns them unchanged.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'\\') &&
           QFileInfo(name).fileName() == name;
}

// The catalog of a class as its file in the CSV folder is named, found
// ignoring case (the index may spell the class otherwise); empty when the
// folder holds no such file.
QString catalogName(const QString& csvFile)
{
    const QFileInfo wanted(csvFile);
    // An exact hit saves listing the folder. Only the last suffix is cut: "A.B.csv" gives "A.B".
    if (wanted.exists())
        return wanted.completeBaseName();
    // The name returned has the spelling of the file on disk, not that of the index. Should two
    // files differ only in case, the first one listed is taken.
    for (const QFileInfo& file : wanted.dir().entryInfoList({QStringLiteral("*.csv")}, QDir::Files))
        if (file.fileName().compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return file.completeBaseName();
    return QString();
}

// Adding the controls to the row's layout makes them children of the panel, whatever parent they
// were created with.
QWidget* captionPanel(QWidget* parent, std::initializer_list<QWidget*> controls)
{
    auto* panel = new QWidget(parent);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Select Classidentifier"), panel));
    for (QWidget* c : controls)
        row->addWidget(c);
    return panel;
}

} // namespace

TFormSelectItem::TFormSelectItem(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Item for Debugging"));
    resize(678, 681);
    auto* layout = new QVBoxLayout(this);

    Label1 = new QLabel(QStringLiteral("Select Item:"), this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setFixedHeight(276);

    TabSheet1 = new QWidget(PageControl1);
    lbProjectItems = new QListWidget(TabSheet1);
    (new QVBoxLayout(TabSheet1))->addWidget(lbProjectItems);

    TabSheet2 = new QWidget(PageControl1);
    cbCatalogClassIdentifier = new QComboBox(TabSheet2);
    cbCatalogClassIdentifier->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnClearClassIdentifier = new QPushButton(QStringLiteral("Clear"), TabSheet2);
    edtSearchText = new QLineEdit(TabSheet2);
    edtSearchText->setPlaceholderText(QStringLiteral("Search Catalog Item"));
    m_catalog = new SearchListModel(searchItems, this);
    m_searchTimer = new QTimer(this);
    // With interval 0 the timer fires once the waiting events are handled, and starting it again
    // while it runs still gives one timeout. The slot reads the edit field at that moment, so the
    // latest text is applied.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(0);
    connect(m_searchTimer, &QTimer::timeout, this,
            ide::GuardedSlot(this, [this] { applySearchText(edtSearchText->text()); }));
    // Banded rows 40 pixels high; a catalog of any size shows at once.
    slFromCatalog = new ide::UniformListView(TabSheet2);
    slFromCatalog->setModel(m_catalog);
    slFromCatalog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    slFromCatalog->setAlternatingRowColors(true);
    slFromCatalog->setRowHeight(40);
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->addWidget(captionPanel(TabSheet2, {cbCatalogClassIdentifier, btnClearClassIdentifier}));
    page2->addWidget(edtSearchText);
    page2->addWidget(slFromCatalog);

    TabSheet3 = new QWidget(PageControl1);
    cbNewFromClassIdentifier = new QComboBox(TabSheet3);
    cbNewFromClassIdentifier->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnNewFromClassIdentifier = new QPushButton(QStringLiteral("New"), TabSheet3);
    auto* page3 = new QVBoxLayout(TabSheet3);
    page3->addWidget(captionPanel(TabSheet3, {cbNewFromClassIdentifier, btnNewFromClassIdentifier}));
    page3->addStretch();

    PageControl1->addTab(TabSheet1, QStringLiteral("From Project"));
    PageControl1->addTab(TabSheet2, QStringLiteral("From Catalog"));
    PageControl1->addTab(TabSheet3, QStringLiteral("New From Classidentifier"));
    // The page is set only here. Present leaves it alone, so a later showing opens on the page
    // used last.
    PageControl1->setCurrentIndex(2);

    Label2 = new QLabel(QStringLiteral("Preview:"), this);
    vleDetails = ide::NewNameValueGrid(this, 150);
    vleDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    layout->addWidget(Label1);
    layout->addWidget(PageControl1);
    layout->addWidget(Label2);
    layout->addWidget(vleDetails, 1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Both lists follow the keyboard: the entry the user selects with the
    // arrows, a typed letter, Space or a click is chosen and previewed, so
    // Return (Ok) takes the highlighted entry. Moving the focus into a list
    // only marks an entry as current, without selecting it, and chooses
    // nothing. A click on the selected entry chooses it again unless it is
    // the one chosen last.
    ide::ArrowsSelectTheCurrentEntry(lbProjectItems);
    ide::ArrowsSelectTheCurrentEntry(slFromCatalog);
    connect(lbProjectItems, &QListWidget::itemClicked, this, ide::GuardedSlot(this, [this] { lbProjectItemsClick(); }));
    // A click that changes the selection runs the handler twice, which merely sets the same
    // pointers again. Changes made while FillProjectItems rebuilds the list are no choice of the
    // user and are passed over.
    connect(lbProjectItems, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            ide::Guarded(this, [this] { lbProjectItemsClick(); });
    });
    // A click on a new entry has already changed the selection, and so loaded the item, when this
    // signal arrives. The comparison keeps the catalog from being read a second time.
    connect(slFromCatalog, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (m_catalog->data(index, SearchListModel::SearchItemRole).toInt() != m_catalogChosen)
            ide::Guarded(this, [&] { slFromCatalogItemClick(index); });
    });
    // A change that only deselects brings an empty selection; the earlier choice then stays, and
    // constFirst() needs at least one index.
    connect(slFromCatalog->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.isEmpty())
                    ide::Guarded(this, [&] { slFromCatalogItemClick(selected.indexes().constFirst()); });
            });
    // activated is sent for the user's choice only, not for setCurrentIndex, so filling or
    // clearing the boxes in code does not run the filter.
    for (QComboBox* box : {cbCatalogClassIdentifier, cbNewFromClassIdentifier})
        connect(box, &QComboBox::activated, this,
                ide::GuardedSlot(this, [this] { cbCatalogClassIdentifierSelect(); }));
    connect(btnClearClassIdentifier, &QPushButton::clicked, this,
            ide::GuardedSlot(this, [this] { btnClearClassIdentifierClick(); }));
    connect(edtSearchText, &QLineEdit::textChanged, this, ide::GuardedSlot(this, [this] { edtSearchTextChange(); }));
    connect(btnNewFromClassIdentifier, &QPushButton::clicked, this,
            ide::GuardedSlot(this, [this] { btnNewFromClassIdentifierClick(); }));
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from every control (a
    // class combo box would take them as typed text), and the keyboard goes
    // on where one types first on the page.
    const std::pair<QKeySequence, int> turns[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}};
    // Shift+Tab may be reported as Backtab or as Tab with Shift held, hence two sequences for the
    // way back.
    for (const auto& [keys, step] : turns)
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, step = step] {
            // Adding the page count keeps the left side of % from going negative: from page 0 with
            // step -1, (0 - 1 + 3) % 3 gives page 2.
            const int pages = PageControl1->count();
            PageControl1->setCurrentIndex((PageControl1->currentIndex() + step + pages) % pages);
            focusFirstControl();
        });
}

TFormSelectItem::~TFormSelectItem() = default;

// The order matters: ApplyCatalogFilter needs the index loaded and the class box reset by
// FillClassIdentifiers, and so starts with the entries of all classes. The result is that of
// exec(): accepted or rejected.
int TFormSelectItem::Present()
{
    // An earlier selection may point into the maps of a project that has
    // been replaced since.
    selectedItem = nullptr;
    selectedExistingItem = nullptr;
    m_catalogChosen = -1;
    ShowSelectedItem();
    LoadSearchIndex();
    FillClassIdentifiers();
    FillProjectItems();
    ApplyCatalogFilter();
    return exec();
}

void TFormSelectItem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ide::FitToScreen(this);
    // The keyboard starts where one types first on the open page, not on
    // the page tabs.
    focusFirstControl();
}

void TFormSelectItem::focusFirstControl()
{
    // One control per page, in the order of the addTab calls; a page added or moved there must be
    // changed here too.
    QWidget* const first[] = {lbProjectItems, edtSearchText, cbNewFromClassIdentifier};
    const int page = PageControl1->currentIndex();
    if (page >= 0 && page < int(std::size(first)))
        first[page]->setFocus(Qt::OtherFocusReason);
}

void TFormSelectItem::LoadSearchIndex()
{
    // Both row lists hold numbers into the old index, and a new file may have fewer entries. They
    // are emptied before the reading and filled again by ApplyCatalogFilter.
    m_catalog->setRows({});
    m_classRows.clear();
    // A catalog of many entries takes a while to read: it is read again
    // only when the file has changed (a synchronisation brought another).
    searchItems.readIfChanged(casehelpers::GetSearchIndexFilePath());
}

void TFormSelectItem::FillClassIdentifiers()
{
    QStringList classes = GlobalAreaItemClassMappings().GetMappings();
    ide::SortCaseInsensitive(classes);
    for (QComboBox* box : {cbCatalogClassIdentifier, cbNewFromClassIdentifier}) {
        box->clear();
        box->addItems(classes);
        // Adding items to an empty combo box selects the first one. Index -1 stands for no class:
        // the catalog is then unfiltered, and the New button does nothing.
        box->setCurrentIndex(-1);
    }
}

void TFormSelectItem::FillProjectItems()
{
    m_filling = true;
    lbProjectItems->clear();
    if (project) {
        std::vector<std::pair<QString, QUuid>> entries;
        for (const auto& [id, values] : project->areaItemsData) {
            // An item without a name, or with a null value for it, is still listed, under an empty
            // text.
            const TResultPtr* name = values.find(QStringLiteral("Internal.Name"));
            entries.emplace_back(name && *name ? (*name)->valueString : QString(), id);
        }
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Items whose names compare equal keep the order in which the map yields them.
        std::stable_sort(entries.begin(), entries.end(),
                         [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
        for (const auto& [name, id] : entries) {
            auto* entry = new QListWidgetItem(name, lbProjectItems);
            // The click handler finds the item by this id, since names may be empty or occur
            // twice.
            entry->setData(Qt::UserRole, id);
        }
    }
    m_filling = false;
}

void TFormSelectItem::ApplyCatalogFilter()
{
    // The search text takes effect again at its next change.
    m_searchTimer->stop();
    // With no class chosen a null text is passed, which ofClass answers with all entries.
    m_classRows = searchItems.ofClass(cbCatalogClassIdentifier->currentIndex() < 0
                                          ? QString()
                                          : cbCatalogClassIdentifier->currentText());
    // The rows set next are not narrowed by any text, and m_searchText must say so, as
    // applySearchText relies on the two agreeing.
    m_searchText.clear();
    m_catalog->setRows(m_classRows);
}

void TFormSelectItem::cbCatalogClassIdentifierSelect()
{
    ApplyCatalogFilter();
}

void TFormSelectItem::btnClearClassIdentifierClick()
{
    cbCatalogClassIdentifier->setCurrentIndex(-1);
    ApplyCatalogFilter();
}

void TFormSelectItem::edtSearchTextChange()
{
    const QString text = edtSearchText->text();
    // A longer text only narrows what the list shows.
    const bool narrows = !m_searchText.isEmpty() && text.contains(m_searchText, Qt::CaseInsensitive);
    // With 200,000 entries in the class the first letter waits for the timer; once the list is
    // down to 15,000, a further letter is applied at once. While a search is pending, later
    // changes join it instead of running beside it.
    const size_t toSearch = narrows ? m_catalog->rows().size() : m_classRows.size();
    if (toSearch > kDeferredSearch || m_searchTimer->isActive())
        m_searchTimer->start();
    else
        applySearchText(text);
}

void TFormSelectItem::applySearchText(const QString& text)
{
    // An entry that contains "bolt" also contains "bol", so going from "bol" to "bolt" needs only
    // the rows shown. Going back, "bol" does not contain "bolt", and the search starts from
    // m_classRows again.
    const bool narrows = !m_searchText.isEmpty() && text.contains(m_searchText, Qt::CaseInsensitive);
    // The result is built apart, since the candidates may be the model's own rows, which setRows
    // replaces.
    std::vector<uint32_t> rows = searchItems.containing(narrows ? m_catalog->rows() : m_classRows, text);
    m_searchText = text;
    m_catalog->setRows(std::move(rows));
}

void TFormSelectItem::lbProjectItemsClick()
{
    // The selected entry counts, not the current one, which may be marked by focus alone.
    const QList<QListWidgetItem*> selected = lbProjectItems->selectedItems();
    QListWidgetItem* entry = selected.isEmpty() ? nullptr : selected.constFirst();
    if (!entry || !project)
        return;
    const QUuid id = entry->data(Qt::UserRole).toUuid();
    // An id no longer in the project leaves the previous choice and preview untouched.
    TResultMap* values = project->areaItemsData.find(id);
    if (!values)
        return;
    selectedItem = values;
    selectedExistingItem = project->existingAreaItemsData.find(id);
    // Forgetting the catalog entry lets a click on it, though it is still selected in its list,
    // choose it again.
    m_catalogChosen = -1;
    ShowSelectedItem();
}

void TFormSelectItem::slFromCatalogItemClick(const QModelIndex& index)
{
    const QVariant i = m_catalog->data(index, SearchListModel::SearchItemRole);
    if (!i.isValid() || !project || i.toInt() < 0 || i.toInt() >= static_cast<int>(searchItems.size()))
        return;
    // Noted before the loading, so that the click following a selection change does not load again
    // or repeat the warning when the item cannot be read.
    m_catalogChosen = i.toInt();
    const TBOSearchItem item = searchItems.item(size_t(i.toInt()));
    // The identifier comes from the index file and becomes part of a path, so one that is not a
    // bare name ends here, with the previous choice kept.
    if (!isBareName(item.classIdentifier))
        return;
    QString path;
    try {
        path = casehelpers::GetCsvFilePath(item.classIdentifier);
    } catch (const EArgumentException&) {
        return;
    }
    const QString catalog = catalogName(path);
    if (catalog.isEmpty())
        return;
    // The loaded item is owned here and freed on return, after both maps have been set up from it.
    std::unique_ptr<TIBF_AreaItem> areaItem(LoadCatalogAreaItem(QUuid::fromString(item.itemId), catalog));
    if (!areaItem) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("The catalog item could not be read."));
        return;
    }
    // The same loaded item fills both temporary maps, the second under keys with the prefix
    // "Existing.". The New page uses these maps too, so they hold just the latest choice.
    project->SetupItemData(project->areaItemTempData, areaItem.get(), QString(), QString(), false, QString());
    selectedItem = &project->areaItemTempData;
    project->SetupItemData(project->existingAreaItemTempData, areaItem.get(), QString(), QString(), true,
                           QStringLiteral("Existing."));
    selectedExistingItem = &project->existingAreaItemTempData;
    ShowSelectedItem();
}

void TFormSelectItem::btnNewFromClassIdentifierClick()
{
    if (cbNewFromClassIdentifier->currentIndex() < 0 || !project)
        return;
    const QString classIdentifier = cbNewFromClassIdentifier->currentText();
    project->NewItemDataFromClassIdentifier(project->areaItemTempData, classIdentifier, QString());
    selectedItem = &project->areaItemTempData;
    m_catalogChosen = -1;
    // The flag goes into the item's own map, next to its values, while the other "Existing."
    // values go into the separate map below.
    auto defined = std::make_shared<TResult>();
    defined->valueBoolean = true;
    project->AddKeyValue(project->areaItemTempData, QStringLiteral("Existing.IsDefined"), defined, rdtBoolean);
    project->NewItemDataFromClassIdentifier(project->existingAreaItemTempData, classIdentifier,
                                            QStringLiteral("Existing."));
    selectedExistingItem = &project->existingAreaItemTempData;
    ShowSelectedItem();
}

void TFormSelectItem::ShowSelectedItem()
{
    // Without a selection the rows stay empty, which clears the grid; a key with a null value is
    // shown with an empty text.
    ide::NameValueRows rows;
    if (selectedItem)
        for (const auto& [key, value] : *selectedItem)
            rows.emplace_back(key, value ? ide::ResultText(*value) : QString());
    ide::FillNameValueGrid(vleDetails, std::move(rows));
}
