// Pictures, image lists and the images buttons, lists and pages show.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h).
#include "engine/forms/form_controls_internal.h"
#include "engine/values.h"

#include <QAbstractButton>
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

namespace formcontrols {

// ---------------------------------------------------------------------------
// Pictures: the data of a bitmap (its size, then the file) or of a picture
// (the graphic class's name, then its data).

QPixmap pictureOf(const QByteArray& data, bool withClassName)
{
    QByteArray rest = data;
    if (withClassName) {
        const int nameLength = rest.isEmpty() ? 0 : uint8_t(rest[0]);
        rest = rest.mid(1 + nameLength);
    }
    QImage image;
    if (!image.loadFromData(rest) && !(rest.size() > 4 && image.loadFromData(rest.mid(4))))
        invalidValue();
    return QPixmap::fromImage(image);
}

QByteArray bytesOf(const Variant& v)
{
    if (v.vt() != varString)
        invalidValue();
    return v.rawString().toLatin1();
}

// ---------------------------------------------------------------------------
// Images

const formwidgets::ImageList* imageListNamed(const QObject* from, const QString& name)
{
    return dynamic_cast<formwidgets::ImageList*>(componentNamed(from, name, bit(Kind::ImageList)));
}

namespace {

// The image list that serves a control's own image: its menu's, its tool
// bar's, its action list's.
const formwidgets::ImageList* imagesFor(const QObject* o, Kind k)
{
    const QObject* owner = nullptr;
    if (k == Kind::MenuItem)
        owner = o->property("vornTopMenu").value<QObject*>();
    else if (k == Kind::ToolButton || has(kActionKinds, k))
        owner = o->parent();
    return owner ? imageListNamed(o, owner->property("vornImages").toString()) : nullptr;
}

} // namespace

void applyImage(QObject* o, Kind k)
{
    const int index = storedInt(o, "vornImageIndex", -1);
    const formwidgets::ImageList* images = imagesFor(o, k);
    const QIcon icon = images ? images->icon(index) : QIcon();
    if (auto* action = qobject_cast<QAction*>(o))
        action->setIcon(icon);
    else if (auto* button = qobject_cast<QAbstractButton*>(o))
        button->setIcon(icon);
}

// ---------------------------------------------------------------------------
// Buttons' glyphs, lists' selection, pages' images

void applyGlyph(QAbstractButton* b)
{
    const QPixmap all = b->property("vornGlyph").value<QPixmap>();
    const int n = std::max(storedInt(b, "vornNumGlyphs", 1), 1);
    b->setIcon(all.isNull() ? QIcon() : QIcon(all.copy(0, 0, all.width() / n, all.height())));
}

void applyListSelection(QListWidget* list)
{
    const bool multi = list->property("vornMultiSelect").toBool();
    const bool extended = VariantToBoolean(stored(list, "vornExtendedSelect", Variant(true)));
    list->setSelectionMode(!multi ? QAbstractItemView::SingleSelection
                                  : extended ? QAbstractItemView::ExtendedSelection : QAbstractItemView::MultiSelection);
}

void applyTabImage(QWidget* page)
{
    QTabWidget* tabs = tabsOf(page);
    if (!tabs)
        return;
    const formwidgets::ImageList* images = imageListNamed(page, tabs->property("vornImages").toString());
    tabs->setTabIcon(tabs->indexOf(page), images ? images->icon(storedInt(page, "vornImageIndex", -1)) : QIcon());
}

QIcon ImageOf(const QObject* control, const QString& listProperty, int index)
{
    const formwidgets::ImageList* images = imageListNamed(control, control->property(
        qPrintable(QStringLiteral("vorn") + listProperty)).toString());
    return images ? images->icon(index) : QIcon();
}

} // namespace formcontrols
