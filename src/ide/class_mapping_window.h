#pragma once
// The mapped properties of one area-item class: name, data type and the
// storage column that holds each; the selected name can be copied as a
// quoted script text.
#include "ide/tool_windows.h"
#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class QTableWidget;
class TAreaItemClassMapping;

class TformClassMapping : public QWidget, public IClassMappingWindow {
public:
    explicit TformClassMapping(QWidget* parent = nullptr);
    ~TformClassMapping() override;

    QWidget* widget() override { return this; }
    // Fills the grid with the mapping of itemClass and shows the window;
    // a class without a mapping leaves the window as it was.
    void Present() override;

    QTableWidget* sgProperties;
    QMenu* pmAction;
    QAction* CopyToClipboard1;
    std::shared_ptr<const TAreaItemClassMapping> mapping;  // the registry's; kept alive while shown

    void CopyToClipboard1Click();
};
