#pragma once
// The watch list: one row per watch of the scripter, the watched expression
// and its value as text, with a check box for the watch's Enabled flag; and
// the modal dialog that adds or edits a watch.
#include <QDialog>
#include <QTreeWidget>

class QCheckBox;
class QPushButton;
class QLineEdit;
class TatScripter;
class TatScripterWatch;
class TatScripterWatches;
class TatDebugWatch;
class TatDebugWatches;

class TVORNWatchListView : public QTreeWidget {
public:
    explicit TVORNWatchListView(QWidget* parent = nullptr);

    TatScripter* Scripter() const { return FScripter; }
    void SetScripter(TatScripter* v) { FScripter = v; }

    // A new watch with a row for it (nothing written yet); null without a scripter.
    TatScripterWatch* AddWatch();
    // Adds a watch and edits it in the dialog; null when cancelled (the
    // watch is deleted again).
    TatScripterWatch* DlgAddWatch();
    bool DlgEditSelectedWatch();
    bool DlgEditWatch(TatScripterWatch* watch);
    void DeleteSelectedWatches();
    QTreeWidgetItem* FindItemByWatch(TatScripterWatch* watch) const;
    // Rebuilds every row from the scripter's watches (evaluating each).
    void UpdateList();
    // Evaluates the row's watch, then shows it.
    void RenderWatchItem(QTreeWidgetItem* item);
    static TatScripterWatch* ItemWatch(const QTreeWidgetItem* item);
    // The text a watch's value shows.
    static QString ValueText(const TatScripterWatch& watch);
    // Lines between the rows and the columns.
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool on);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    QTreeWidgetItem* AddWatchItem(TatScripterWatch* watch);
    // Writes the row's caption, value and check box from its watch as it stands.
    void ShowWatchItem(QTreeWidgetItem* item);
    void DeleteWatch(TatScripterWatch* watch);
    TatScripterWatches* GetWatches() const;
    void itemChangedHandler(QTreeWidgetItem* item, int column);

    int FUpdatingItem = 0;
    // A watch's expression runs (it may show a form that waits for the
    // user): the watches and their rows take no change until it ends, as a
    // watch cannot be changed or deleted while it runs.
    int FEvaluating = 0;
    TatScripter* FScripter = nullptr;
    bool FGridLines = false;
};

class TfmWatchProperties : public QDialog {
public:
    enum TWatchDialogMode { wmDebug, wmScripter };
    explicit TfmWatchProperties(QWidget* parent = nullptr);

    TWatchDialogMode WatchMode() const { return FWatchMode; }
    void SetScripterWatch(TatScripterWatch* watch);
    void SetScripterWatches(TatScripterWatches* watches);
    void SetDebugWatch(TatDebugWatch* watch);
    void SetDebugWatches(TatDebugWatches* watches);
    TatScripterWatch* ScripterWatch() const { return FScripterWatch; }
    TatScripterWatches* ScripterWatches() const { return FScripterWatches; }
    TatDebugWatch* DebugWatch() const { return FDebugWatch; }
    TatDebugWatches* DebugWatches() const { return FDebugWatches; }
    QLineEdit* edExpression = nullptr;
    QCheckBox* chEnabled = nullptr;
    // OK takes no empty (or blank) expression: it is off until one is typed.
    QPushButton* btOk = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void accept() override;

private:
    TWatchDialogMode FWatchMode = wmScripter;
    TatScripterWatch* FScripterWatch = nullptr;
    TatScripterWatches* FScripterWatches = nullptr;
    TatDebugWatch* FDebugWatch = nullptr;
    TatDebugWatches* FDebugWatches = nullptr;
};
