#pragma once
// The values of one value list of the current project's program; the
// selected value can be copied as a quoted script text.
#include "ide/tool_windows.h"
#include <QWidget>

class QAction;
class QListWidget;
class QMenu;

class TformValueList : public QWidget, public IValueListWindow {
public:
    explicit TformValueList(QWidget* parent = nullptr);
    ~TformValueList() override;

    QWidget* widget() override { return this; }
    // Lists the values of every project value list named valueListName (in
    // any case) and shows the window.
    void Present() override;

    QListWidget* lbValues;
    QMenu* PopupMenu1;
    QAction* acCopy;

    void acCopyClick();
};
