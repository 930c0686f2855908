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
    // The list follows the editor's completion settings (size, colours,
    // font, images); with KeepLastSize closing it writes its size back.
    CompletionPopup(QWidget* parent, TAutoCompletion& settings, const TColorResolver* resolver);
    TAutoCompletion& Settings() const { return *m_settings; }
    // The kind images: variable, property, event, procedure or function,
    // method (drawn with ShowImages).
    QList<QPixmap> Images;
    // The kind images from an image list (its images 0 to 4 in the order
    // above); an empty list brings back the built-in images.
    void SetImageList(const QList<QPixmap>& list);
    // The entries with their kind codes; index is selected.
    void SetEntries(const TCompletionList& entries, int index);
    QString CurrentEntry() const;
    // The kind code of row i (TCompletionKind).
    int KindOf(int row) const;
    // Places the list below a global point (the caret line's bottom left),
    // or above the line when only there the screen has room for it, moved
    // left only as far as the screen needs, Height high (above the line no
    // higher than its rows) and as wide as
    // AutoWidth, Width and MaxWidth say; never over the caret line and never
    // larger than the screen's free area beside it (entries wider than the
    // list end in an ellipsis, rows beyond its height scroll).
    void ShowAt(QPoint global, int lineHeight, double dpiFactor = 1.0);
    // The colour of a kind code's kind word.
    QColor KindColor(int kind) const;
    // The image of a kind code, null for an identifier.
    QPixmap KindImage(int kind) const;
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
    TAutoCompletion* m_settings;
    const TColorResolver* m_resolver;
    QSizeGrip* m_grip = nullptr;
    double m_dpi = 1.0;
    int m_kindWidth = 0;
    // the size the settings asked for and the size the screen left room for
    QSize m_wanted, m_given;
    // the list's colour and font from the settings
    void applyLook();
};

class ParameterHintWindow : public QLabel {
public:
    explicit ParameterHintWindow(QWidget* parent);
    void SetParts(const QString& part1, const QString& part2, const QString& part3, int active);
    void SetColors(const QColor& background, const QColor& text);
    // Shows the hint at a global point, kept on the screen; given the caret
    // line's global top and bottom, a hint the screen's edge would push onto
    // that line goes to its other side.
    void ShowAt(QPoint global, int lineTop = 0, int lineBottom = 0);

protected:
    // a grey frame round the text
    void paintEvent(QPaintEvent* e) override;
    // a click gives the editor back the keys
    void mousePressEvent(QMouseEvent* e) override;
};

} // namespace editor
