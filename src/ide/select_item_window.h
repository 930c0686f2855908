#pragma once
// Select item for debugging: the item under test is taken from the
// project's own items, from the downloaded catalog (found through its
// search index) or as a new item of a class; its values are previewed.
#include "ide/search_index.h"
#include "ide/tool_windows.h"
#include "ide/uniform_list_view.h"
#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class SearchListModel;

class TFormSelectItem : public QDialog, public ISelectItemWindow {
public:
    explicit TFormSelectItem(QWidget* parent = nullptr);
    ~TFormSelectItem() override;

    QWidget* widget() override { return this; }
    // Reloads the search index (when its file has changed), the class
    // lists, the project's items and the catalog entries, clears the
    // selection and shows the dialog modally.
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
    ide::UniformListView* slFromCatalog;
    QLineEdit* edtSearchText;
    QPushButton* btnClearClassIdentifier;
    QComboBox* cbNewFromClassIdentifier;
    QPushButton* btnNewFromClassIdentifier;
    ide::SearchIndex searchItems;

    void lbProjectItemsClick();
    void slFromCatalogItemClick(const QModelIndex& index);
    void btnNewFromClassIdentifierClick();
    void cbCatalogClassIdentifierSelect();
    void btnClearClassIdentifierClick();
    void edtSearchTextChange();

protected:
    // A placement stored on a larger screen comes back inside this one.
    void showEvent(QShowEvent* event) override;

private:
    // Where one types first on the open page.
    void focusFirstControl();
    void LoadSearchIndex();
    void FillClassIdentifiers();
    void FillProjectItems();
    void ApplyCatalogFilter();
    void ShowSelectedItem();

    // Shows the entries of the class filter that contain the text.
    void applySearchText(const QString& text);

    SearchListModel* m_catalog;
    std::vector<uint32_t> m_classRows;  // the entries of the class filter
    QString m_searchText;               // the search text the list shows
    // A change of the search text over many entries is applied when the
    // events at hand are handled, so that a burst of keystrokes filters once.
    QTimer* m_searchTimer;
    bool m_filling = false;
    // The catalog entry chosen last (-1: the choice came from elsewhere).
    int m_catalogChosen = -1;
};
