// The events that have the script draw: a paint box's or a form's
// surface, a grid's cells, the items of owner-drawn lists, a status bar's
// panels, and a list or tree view's area and items (custom drawing).
#include "engine/forms/form_life.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"
#include "engine/forms/script_parts.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

namespace scriptform {

namespace {

// Hands the grid's delegate a function that it calls for a cell to be drawn. As in the other
// binders here, the canvas is opened on the painter with starting colours, the handler fires, and
// the canvas is closed again. The canvas is captured as a plain pointer, so it has to live as long
// as the function can be called.
void bindDrawCell(const EventBinding& b)
{
    const Fire& fire = b.fire;
    QObject* control = b.control;
    TComponent* target = b.target;
    // The canvas paints with the grid's font; its brush is the cell's
    // colour (the fixed colour, the selection's or the grid's).
    auto* grid = static_cast<QTableWidget*>(control);
    TCanvas* canvas = CanvasOf(target);
    dynamic_cast<formwidgets::GridDelegate*>(grid->itemDelegate())->drawCell =
        [fire, grid, canvas](QPainter* painter, const QRect& r, int col, int row, int cellState) {
            const QPalette& pal = grid->palette();
            const QVariant fixedColor = grid->property("vornFixedQColor");
            // Bit 4 wins over bit 1: state 5 takes the fixed colour, state 1 the highlight, state
            // 0 the base colour. Without a valid fixed colour property, the palette's button
            // colour stands in.
            const QColor brush = cellState & 4 ? (fixedColor.isValid() ? fixedColor.value<QColor>() : pal.color(QPalette::Button))
                                 : cellState & 1 ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
            // Highlighted text goes only with the highlight brush, so a fixed cell that is also
            // selected keeps the normal text colour.
            const QColor text = cellState & 1 && !(cellState & 4) ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
            canvas->Begin(painter, grid->font(), text, brush);
            // QRect's right and bottom are the last pixels inside, while the script's rectangle
            // ends one past them: left 10 and width 20 give right() 29, passed as 30. The
            // rectangle is a local object passed by address, valid only during the call.
            TCellRect rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
            std::vector<TVarRec> args = {TVarRec(int32_t(col)), TVarRec(int32_t(row)),
                                         TVarRec(static_cast<TObject*>(&rect)), TVarRec(int32_t(cellState))};
            fire(args);
            canvas->End();
        };
}

// A paint box paints on itself, the form on its client area.
void bindPaint(const EventBinding& b)
{
    const Fire& fire = b.fire;
    QObject* control = b.control;
    TComponent* target = b.target;
    QWidget* surface = b.surface;
    TCanvas* canvas = CanvasOf(target);
    auto* box = dynamic_cast<formwidgets::PaintBox*>(control);
    // Anything that is not a PaintBox is treated as the form, whose surface has no paint hook and
    // is reached through its paint events.
    if (!box) {
        // The form paints on its client area, over its colour.
        new EventRelay(surface, {QEvent::Paint}, [fire, surface, canvas](QEvent*) {
            QPainter painter(surface);
            canvas->Begin(&painter, surface->font(), surface->palette().color(QPalette::WindowText),
                          surface->palette().color(QPalette::Window));
            std::vector<TVarRec> args;
            fire(args);
            canvas->End();
            // False lets the paint event go on to the surface after the handler has drawn.
            return false;
        });
        // What is already on screen was painted without the handler, so a repaint is asked for.
        surface->update();
        return;
    }
    // The box brings its own open painter, so none is made here: a widget can have only one active
    // at a time.
    box->onPaint = [fire, box, canvas](QPainter& painter) {
        canvas->Begin(&painter, box->font(), box->palette().color(QPalette::WindowText),
                      box->palette().color(QPalette::Window));
        std::vector<TVarRec> args;
        fire(args);
        canvas->End();
    };
    box->update();
}

// Drawing and measuring are two events bound in separate calls but kept in one OwnerDraw helper.
// Whichever is bound first creates it, the other finds it, so the order does not matter.
void bindDrawItem(const EventBinding& b)
{
    const Fire& fire = b.fire;
    QObject* control = b.control;
    TComponent* target = b.target;
    QWidget* widget = b.widget;
    const EventDef* def = b.def;
    // Kept while the style is a standard one, used once it is owner-drawn.
    auto* draw = formwidgets::HelperOf<formwidgets::OwnerDraw>(control);
    if (!draw)
        draw = new formwidgets::OwnerDraw(widget);
    if (def->args == Args::MeasureItem) {
        // The handler may overwrite the height it is given: 16 comes back as 24 if it sets 24, and
        // as 16 if it leaves it alone.
        draw->measureItem = [fire](int index, int height) {
            Variant value{int32_t(height)};
            std::vector<TVarRec> args = {TVarRec(int32_t(index)), TVarRec(&value)};
            fire(args);
            return VariantToInteger(value);
        };
        // Heights already in use were found without this handler, so the helper is refreshed once
        // it is set.
        draw->refresh();
        return;
    }
    // The canvas starts in the item's colours (the selection's when
    // it is selected) and the control's font.
    TCanvas* canvas = CanvasOf(target);
    draw->drawItem = [fire, widget, canvas](QPainter* painter, const QRect& r, int index, int itemState) {
        const QPalette& pal = widget->palette();
        // Only the lowest bit decides the starting colours; the whole state still goes to the
        // handler.
        const bool selected = itemState & 1;
        canvas->Begin(painter, widget->font(), pal.color(selected ? QPalette::HighlightedText : QPalette::Text),
                      pal.color(selected ? QPalette::Highlight : QPalette::Base));
        TCellRect rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        std::vector<TVarRec> args = {TVarRec(int32_t(index)), TVarRec(static_cast<TObject*>(&rect)),
                                     TVarRec(int32_t(itemState))};
        fire(args);
        canvas->End();
    };
}

// Attaches a PanelDrawer to the status bar, or reuses the one it has, so binding again replaces
// the function instead of adding a second drawer.
void bindDrawPanel(const EventBinding& b)
{
    const Fire& fire = b.fire;
    QObject* control = b.control;
    TComponent* target = b.target;
    QWidget* widget = b.widget;
    const auto& collectionItem = b.collectionItem;
    auto* drawer = formwidgets::HelperOf<formwidgets::PanelDrawer>(control);
    if (!drawer)
        drawer = new formwidgets::PanelDrawer(control);
    TCanvas* canvas = CanvasOf(target);
    // The drawer knows a panel by its index, but the handler expects the panel object, so the
    // index is looked up in the Panels collection at each drawing. The lookup function is copied
    // into the closure because b does not outlive the binding.
    drawer->drawPanel = [fire, widget, canvas, collectionItem](QPainter* painter, const QRect& r, int panel) {
        canvas->Begin(painter, widget->font(), widget->palette().color(QPalette::WindowText),
                      widget->palette().color(QPalette::Window));
        TCellRect rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        std::vector<TVarRec> args = {TVarRec(collectionItem(QStringLiteral("Panels"), panel)),
                                     TVarRec(static_cast<TObject*>(&rect))};
        fire(args);
        canvas->End();
    };
}

void bindCustomDraw(const EventBinding& b)
{
    const Fire& fire = b.fire;
    TComponent* target = b.target;
    const std::vector<QWidget*>& surfaces = b.surfaces;
    // Before the view paints its items, on its area (a list view's
    // icon pane's in an icon style).
    TCanvas* canvas = CanvasOf(target);
    for (QWidget* surface : surfaces)
        new EventRelay(surface, {QEvent::Paint}, [fire, surface, canvas](QEvent*) {
            // Declared outside the inner block because the answer is read after the painter is
            // gone.
            Variant defaultDraw(true);
            {
                // The block ends this painter before the event goes on: the view opens its own
                // painter on the same surface, and Qt allows only one at a time.
                QPainter painter(surface);
                canvas->Begin(&painter, surface->font(), surface->palette().color(QPalette::Text),
                              surface->palette().color(QPalette::Base));
                // Width and height are already one past the last pixel when counted from 0, so
                // nothing is added here, unlike the rectangles made from a QRect.
                TCellRect rect(0, 0, surface->width(), surface->height());
                std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(&rect)), TVarRec(&defaultDraw)};
                fire(args);
                canvas->End();
            }
            // True stops the event. DefaultDraw left True gives false and the view paints its
            // items over the drawing; set to False, the handler's drawing is all there is.
            return !VariantToBoolean(defaultDraw);
        });
}

// Draws both before and after the view by holding back the paint event, sending it to the view a
// second time from within, and firing the handler again once that returns.
void bindAdvancedCustomDraw(const EventBinding& b)
{
    const Fire& fire = b.fire;
    TComponent* target = b.target;
    const std::vector<QWidget*>& surfaces = b.surfaces;
    // Before the view paints its items (cdPrePaint: DefaultDraw False
    // keeps them unpainted) and after (cdPostPaint), on its area (a
    // list view's icon pane's in an icon style).
    TCanvas* canvas = CanvasOf(target);
    // The painter lives only for one call of this function, so it is closed before the view paints
    // between the two stages.
    auto stage = [fire, canvas](QWidget* surface, int stage) {
        Variant defaultDraw(true);
        QPainter painter(surface);
        canvas->Begin(&painter, surface->font(), surface->palette().color(QPalette::Text),
                      surface->palette().color(QPalette::Base));
        TCellRect rect(0, 0, surface->width(), surface->height());
        std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(&rect)), TVarRec(int32_t(stage)),
                                     TVarRec(&defaultDraw)};
        fire(args);
        canvas->End();
        return VariantToBoolean(defaultDraw);
    };
    for (QWidget* surface : surfaces) {
        // One flag for each surface, shared by all copies of its function, so that a nested event
        // on one surface is not mistaken for one on another.
        auto inside = std::make_shared<bool>(false);
        new EventRelay(surface, {QEvent::Paint}, [surface, stage, inside](QEvent* e) {
            // The event sent below comes back through this same relay. Letting it pass here gives
            // it to the view; without the flag it would be sent again without end.
            if (*inside)
                return false;
            // DefaultDraw False ends it here: the view does not paint, and the stage after
            // painting is not fired.
            if (!stage(surface, 0))
                return true;
            // The view paints now, then the handler draws over it.
            *inside = true;
            // sendEvent returns only when the view has finished painting, so the flag covers
            // exactly that time and the next stage draws on top.
            QCoreApplication::sendEvent(surface, e);
            *inside = false;
            stage(surface, 1);
            // The view has painted already; passing the event on would paint it again over the
            // second stage. The answer of that stage is ignored for the same reason.
            return true;
        });
        surface->update();
    }
}

// Serves list and tree views, whole items and sub-items. The delegate calls the function at each
// stage of an item and gets back whether default drawing goes on; the look and images parameters
// carry the handler's other choices back to it.
void bindAdvancedCustomDrawItem(const EventBinding& b)
{
    const Fire& fire = b.fire;
    QObject* control = b.control;
    TComponent* target = b.target;
    const EventDef* def = b.def;
    const Kind kind = b.kind;
    const auto& itemOf = b.itemOf;
    auto* view = static_cast<QTreeWidget*>(control);
    TCanvas* canvas = CanvasOf(target);
    const bool sub = def->args == Args::AdvancedCustomDrawSubItem;
    const bool tree = kind == Kind::TreeView;
    auto* delegate = dynamic_cast<formwidgets::ItemTextDelegate*>(view->itemDelegate());
    (sub ? delegate->stagedDrawSubItem : delegate->stagedDrawItem) =
        [fire, view, canvas, itemOf, sub, tree](QPainter* painter, const QModelIndex& index, int itemState,
                                                int stage, QStyleOptionViewItem& look, bool& images) {
            // Remembered so that a brush the handler changed can be told from one it left alone.
            const QColor base = look.palette.color(QPalette::Base);
            canvas->Begin(painter, look.font, look.palette.color(QPalette::Text), base);
            Variant defaultDraw(true), paintImages(images);
            // The arguments are matched by position, so the optional ones must be added in exactly
            // this order. A list sub-item gets item, column, state, stage, default; a tree item
            // gets item, state, stage, default, images. The item is taken from column 0, as it
            // stands for the whole row.
            std::vector<TVarRec> args = {TVarRec(itemOf(view->itemFromIndex(index.siblingAtColumn(0))))};
            if (sub)
                args.emplace_back(int32_t(index.column()));
            args.emplace_back(int32_t(itemState));
            args.emplace_back(int32_t(stage));
            args.emplace_back(&defaultDraw);
            if (tree)
                args.emplace_back(&paintImages);
            fire(args);
            // Only stage 0 comes early enough to shape the item, so font, colours and the images
            // choice are taken over there. In later stages they affect just what the handler draws
            // itself.
            if (stage == 0) {
                look.font = canvas->font;
                look.palette.setColor(QPalette::Text, canvas->fontColor);
                // An untouched brush sets no background, which leaves the one the style option
                // already has.
                if (canvas->brushColor != base)
                    look.backgroundBrush = canvas->brushColor;
                images = VariantToBoolean(paintImages);
            }
            canvas->End();
            return VariantToBoolean(defaultDraw);
        };
    // The items are painted on the viewport, so that is the widget to repaint.
    view->viewport()->update();
}

// The form without stages: the handler fires once for an item or sub-item, and its font and
// colours are taken over whatever it answers.
void bindCustomDrawItem(const EventBinding& b)
{
    const Fire& fire = b.fire;
    QObject* control = b.control;
    TComponent* target = b.target;
    const EventDef* def = b.def;
    const auto& itemOf = b.itemOf;
    // The canvas starts with the view's font and colours; what the
    // handler leaves in them is what the item is drawn with.
    auto* view = static_cast<QTreeWidget*>(control);
    TCanvas* canvas = CanvasOf(target);
    // Picks both the delegate's slot and the argument list, so the column is passed exactly when
    // the sub-item slot is filled.
    const bool sub = def->args == Args::CustomDrawSubItem;
    auto* delegate = dynamic_cast<formwidgets::ItemTextDelegate*>(view->itemDelegate());
    (sub ? delegate->customDrawSubItem : delegate->customDrawItem) =
        [fire, view, canvas, itemOf, sub](QPainter* painter, const QModelIndex& index, int itemState,
                                          QStyleOptionViewItem& look) {
            const QColor base = look.palette.color(QPalette::Base);
            canvas->Begin(painter, look.font, look.palette.color(QPalette::Text), base);
            Variant defaultDraw(true);
            std::vector<TVarRec> args = {TVarRec(itemOf(view->itemFromIndex(index.siblingAtColumn(0))))};
            if (sub)
                args.emplace_back(int32_t(index.column()));
            args.emplace_back(int32_t(itemState));
            args.emplace_back(&defaultDraw);
            fire(args);
            // Read before End, while the canvas still holds what the handler set.
            look.font = canvas->font;
            look.palette.setColor(QPalette::Text, canvas->fontColor);
            if (canvas->brushColor != base)
                look.backgroundBrush = canvas->brushColor;
            canvas->End();
            return VariantToBoolean(defaultDraw);
        };
}

} // namespace

// Argument shapes that are not listed are ignored. DrawItem and MeasureItem share a binder, which
// tells them apart by the same args value.
void BindDrawEvent(const EventBinding& b)
{
    switch (b.def->args) {
    case Args::DrawCell: bindDrawCell(b); return;
    case Args::Paint: bindPaint(b); return;
    case Args::DrawItem: case Args::MeasureItem: bindDrawItem(b); return;
    case Args::DrawPanel: bindDrawPanel(b); return;
    default: return;
    }
}

// The counterpart of BindDrawEvent for list and tree views. The item and sub-item shapes share
// binders, and each binder reads args again to choose the delegate's slot.
void BindViewDrawEvent(const EventBinding& b)
{
    switch (b.def->args) {
    case Args::CustomDraw: bindCustomDraw(b); return;
    case Args::AdvancedCustomDraw: bindAdvancedCustomDraw(b); return;
    case Args::AdvancedCustomDrawItem: case Args::AdvancedCustomDrawSubItem: bindAdvancedCustomDrawItem(b); return;
    case Args::CustomDrawItem: case Args::CustomDrawSubItem: bindCustomDrawItem(b); return;
    default: return;
    }
}

} // namespace scriptform
