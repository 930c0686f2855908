#pragma once
// Project data view: a tree of what the current project holds (the three
// file-level value maps, areas with their items, the program with its
// lookup tables), the keys and values of the selected part, and a
// ready-made data-API call for the selected key.
#include "ide/tool_windows.h"
#include <QUuid>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

enum TPVType { pvFile, pvArea, pvItem, pvProgram, pvTable };

// The payload of one tree node. It names its part of the project (which
// file map, the GUID of an area or item, the table's name) and is looked
// up again when used, so a payload never points into replaced maps.
struct TPVDto {
    TPVType itemType = pvFile;
    int fileMap = 0;  // pvFile: 0 default, 1 basic, 2 complete
    QUuid id;         // pvArea, pvItem
    QString programName;
    QString tableName;
};

class TFormProjectView : public QWidget, public IProjectViewWindow {
public:
    explicit TFormProjectView(QWidget* parent = nullptr);
    ~TFormProjectView() override;

    QWidget* widget() override { return this; }
    // Rebuilds the tree from project and shows the window; nothing without
    // a project.
    void Present() override;
    void ProjectReplaced() override;

    QTreeWidget* tvStructure;
    QLabel* Label1;
    QLabel* lblDetails;
    QTableWidget* vleDetails;
    QSplitter* Splitter1;
    QMenu* pmClipboard;
    QAction* acCopyToClipbaord;
    std::vector<std::unique_ptr<TPVDto>> dtos;

    void tvStructureClick();
    void acCopyToClipbaordClick();

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, std::unique_ptr<TPVDto> dto);
    const TPVDto* selectedDto() const;
    bool m_building = false;
};
