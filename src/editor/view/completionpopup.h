#pragma once
// The completion list (a frameless list with its entries drawn by kind) and
// the parameter hint window with the current parameter in bold.
#include "editor/model/memosettings.h"

#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QPixmap>

class QSizeGrip;

namespace editor {

class CompletionPopup : public QListWidget {
public:
    explicit CompletionPopup(QWidget* parent);
    TAutoCompletionValues Settings;
    int Height = 100;          // pixels at 96 DPI
    bool AutoWidth = true;     // as wide as the widest entry
    int MaxWidth = 0;          // 0: no limit
    bool KeepLastSize = false; // a closed list keeps its size for the next
    // The kind images: variable, property, event, procedure or function,
    // method (drawn with Settings.ShowImages).
    QList<QPixmap> Images;
    // The kind images from an image list (its images 0 to 4 in the order
    // above); an empty list brings back the built-in images.
    void SetImageList(const QList<QPixmap>& list);
    void SetEntries(const QStringList& entries, int index);
    QString CurrentEntry() const;
    // Places the list below (or above, when the screen ends) a global point,
    // moved left only as far as the screen needs, Height high and as wide as
    // AutoWidth, Width and MaxWidth say but never larger than the screen's
    // free area (entries wider than the list end in an ellipsis).
    void ShowAt(QPoint global, int lineHeight, double dpiFactor = 1.0);
    // The colour an entry's kind word is drawn in.
    QColor KindColor(const QString& entry) const;
    // Kind code of an entry by its kind word: 0 identifier, 1 variable,
    // 2 property, 3 event, 4 method, 5 function, 6 procedure.
    static int KindCode(const QString& entry);
    // The image of a kind code, null for an identifier.
    QPixmap KindImage(int code) const;
    // The width of the widest kind word (with its blank) of the entries:
    // the names start that far right of the kind words.
    int KindColumnWidth() const { return m_kindWidth; }
    // The width an entry's text takes as drawn: kind column, bold name,
    // plain rest.
    int EntryWidth(const QString& entry) const;

protected:
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QSizeGrip* m_grip = nullptr;
    double m_dpi = 1.0;
    int m_kindWidth = 0;
};

class ParameterHintWindow : public QLabel {
public:
    explicit ParameterHintWindow(QWidget* parent);
    void SetParts(const QString& part1, const QString& part2, const QString& part3, int active);
    void ShowAt(QPoint global);
};

} // namespace editor
