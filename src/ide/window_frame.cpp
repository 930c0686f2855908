/*
 * Reads and requests the window manager's frame around a window by talking to the X server over
 * Qt's own xcb connection. Extents reads the stated frame widths and OnScreen adds them to the
 * geometry the server reports. Request goes the other way: it takes the widths off a wanted frame
 * rectangle and asks for what is left. WatchExtents installs a native event filter that turns
 * property changes into a deferred callback. The reads are blocking round trips, and without an
 * X11 connection each public function returns an empty or false result or does nothing.
 */
#include "ide/window_frame.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace ide::frame {

namespace {

// Null without an application object or on a platform other than X11, where nativeInterface finds
// no such interface; the public functions use that null as their test for X11. The connection
// belongs to Qt and must not be closed here.
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t extentsAtom(xcb_connection_t* c)
{
    // The lambda runs on the first call only, so the round trip is paid once and later calls
    // ignore c.
    static const xcb_atom_t atom = [c] {
        const char* name = "_NET_FRAME_EXTENTS";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }();
    return atom;
}

// The property's changes reach Qt's own connection (it watches its windows'
// properties); a burst of them is answered once, from the event loop, after
// Qt has taken the change in too.
class ExtentsFilter : public QObject, public QAbstractNativeEventFilter {
public:
    // context becomes the QObject parent, which is what ends the watch: deleting it deletes the
    // filter.
    ExtentsFilter(QObject* context, const QWidget* window, xcb_atom_t property, std::function<void()> changed)
        : QObject(context), m_window(window), m_property(property), m_changed(std::move(changed))
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~ExtentsFilter() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !m_window)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->atom != m_property || notify->window != xcb_window_t(m_window->internalWinId()) || m_pending)
            return false;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the callback, so a change that arrives while it runs schedules
            // another call instead of being swallowed.
            m_pending = false;
            m_changed();
        });
        return false;
    }

private:
    QPointer<const QWidget> m_window;
    xcb_atom_t m_property;
    std::function<void()> m_changed;
    bool m_pending = false;
};

} // namespace

bool Stated() { return connection() != nullptr; }

std::optional<QMargins> Extents(const QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window->internalWinId())
        return std::nullopt;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, xcb_window_t(window->internalWinId()), extentsAtom(c), XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        &std::free);
    // A property that is absent or of another type comes back with no value, so the length test
    // rejects it as well; four 32-bit widths make exactly 16 bytes.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // QMargins takes left, top, right, bottom, so the middle two values swap: a property of 1, 2,
    // 30, 4 becomes QMargins(1, 30, 2, 4).
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

std::optional<QRect> OnScreen(const QWidget* window)
{
    xcb_connection_t* c = connection();
    const std::optional<QMargins> margins = Extents(window);
    if (!c || !margins)
        return std::nullopt;
    const auto id = xcb_window_t(window->internalWinId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    // The geometry's own x and y are relative to the parent, which can be the window manager's
    // frame window, so the corner is translated to root coordinates instead.
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr), &std::free);
    if (!geometry || !at)
        return std::nullopt;
    // For a client area of 800x600 at (100, 50) and margins of left 4, top 24, right 4, bottom 4,
    // the result is 808x628 at (96, 26).
    return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height).marginsAdded(*margins);
}

void Request(const QWidget* window, const QRect& frame, const QMargins& margins)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window->internalWinId());
    // The window's gravity says which point the requested place is of:
    // the window's own corner (static) or its frame's (north-west, also
    // when the window names none).
    static const xcb_atom_t normalHints = [c] {
        const char* name = "WM_NORMAL_HINTS";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }();
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> hints(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, normalHints, XCB_GET_PROPERTY_TYPE_ANY, 0, 18), nullptr),
        &std::free);
    bool staticGravity = false;
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 18 * 4) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(hints.get()));
        // Bit 9 of the leading flags word says that the gravity field, the last of the 18 words,
        // was set; without that bit its value means nothing.
        staticGravity = (v[0] & (1u << 9)) && v[17] == XCB_GRAVITY_STATIC;
    }
    const QRect inner = frame.marginsRemoved(margins);
    // Only the position depends on gravity; the size sent is the inner one in both cases. A frame
    // of 808x628 at (96, 26) with the margins above asks for 800x600 at (100, 50) when static and
    // at (96, 26) otherwise.
    const QPoint at = staticGravity ? inner.topLeft() : frame.topLeft();
    const uint32_t values[] = {uint32_t(at.x()), uint32_t(at.y()), uint32_t(inner.width()), uint32_t(inner.height())};
    xcb_configure_window(c, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // Requests wait in xcb's output buffer, and no reply is awaited here that would push this one
    // out.
    xcb_flush(c);
}

bool ButtonHeld()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr), &std::free);
    // Buttons 1 to 3 only: X reports wheel steps as buttons 4 and 5, which are no drag.
    return pointer && (pointer->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3));
}

bool WatchExtents(const QWidget* window, QObject* context, std::function<void()> changed)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    new ExtentsFilter(context, window, extentsAtom(c), std::move(changed));
    return true;
}

} // namespace ide::frame
