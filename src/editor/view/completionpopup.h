#pragma once
// The completion list (a frameless list with its entries drawn by kind) and
// the parameter hint window with the current parameter in bold.
#include "editor/model/memosettings.h"

#include <QLabel>
#include <QListWidget>

namespace editor {

class CompletionPopup : public QListWidget {
public:
    explicit CompletionPopup(QWidget* parent);
    TAutoCompletionValues Settings;
    void SetEntries(const QStringList& entries, int index);
    QString CurrentEntry() const;
    // Places the list below (or above, when the screen ends) a global point and
    // sizes it to its entries.
    void ShowAt(QPoint global, int lineHeight);
    // The colour an entry's kind word is drawn in.
    QColor KindColor(const QString& entry) const;
};

class ParameterHintWindow : public QLabel {
public:
    explicit ParameterHintWindow(QWidget* parent);
    void SetParts(const QString& part1, const QString& part2, const QString& part3, int active);
    void ShowAt(QPoint global);
};

} // namespace editor
