#pragma once
// Select item for debugging: the item under test is taken from the
// project's own items, from the downloaded catalog (found through its
// search index) or as a new item of a class; its values are previewed.
#include "ide/search_index.h"
#include "ide/tool_windows.h"
#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTabWidget;
class QTableWidget;

class TFormSelectItem : public QDialog, public ISelectItemWindow {
public:
    explicit TFormSelectItem(QWidget* parent = nullptr);
    ~TFormSelectItem() override;

    QWidget* widget() override { return this; }
    // Reloads the search index, the class lists, the project's items and
    // the catalog entries, clears the selection and shows the dialog
    // modally.
    int Present() override;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QLabel* Label1;
    QLabel* Label2;
    QTableWidget* vleDetails;
    QListWidget* lbProjectItems;
    QPushButton* Button1;  // Ok
    QPushButton* Button2;  // cancel
    QComboBox* cbCatalogClassIdentifier;
    QListView* slFromCatalog;
    QLineEdit* edtSearchText;
    QPushButton* btnClearClassIdentifier;
    QComboBox* cbNewFromClassIdentifier;
    QPushButton* btnNewFromClassIdentifier;
    std::vector<TBOSearchItem> searchItems;

    void lbProjectItemsClick();
    void slFromCatalogItemClick(const QModelIndex& index);
    void btnNewFromClassIdentifierClick();
    void cbCatalogClassIdentifierSelect();
    void btnClearClassIdentifierClick();
    void edtSearchTextChange();

private:
    void LoadSearchIndex();
    void FillClassIdentifiers();
    void FillProjectItems();
    void ApplyCatalogFilter();
    void ShowSelectedItem();

    QStandardItemModel* m_catalog;
    QSortFilterProxyModel* m_catalogFilter;
    bool m_filling = false;
};
