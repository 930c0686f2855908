/*
 * Follows and changes the window manager's stacking order through root window properties and
 * client messages on Qt's xcb connection. Watch and WatchBlockedCloseRequests each create a native
 * event filter that is owned by a QObject, looks at raw events before Qt handles them and defers
 * its callback to the event loop. Watch's callback carries no data, so the new order has to be
 * read with Order. PutAbove only sends a request and does not wait for its outcome.
 */
#include "ide/window_stacking.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace ide::stacking {

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// c must not be null: the callers test the connection first.
xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// An atom's value is the server's: asked once.
xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Shared by Watch and Order, so the property watched is the same one that is read.
xcb_atom_t stackingAtom(xcb_connection_t* c)
{
    static const xcb_atom_t a = intern(c, "_NET_CLIENT_LIST_STACKING");
    return a;
}

xcb_atom_t restackAtom(xcb_connection_t* c)
{
    static const xcb_atom_t a = intern(c, "_NET_RESTACK_WINDOW");
    return a;
}

// The window manager keeps the order in a property of the root window,
// whose changes Qt's own connection receives (it watches the root's
// properties). A burst of changes is answered once, from the event loop.
class StackingFilter : public QObject, public QAbstractNativeEventFilter {
public:
    StackingFilter(QObject* context, xcb_atom_t property, std::function<void()> changed)
        : QObject(context), m_property(property), m_changed(std::move(changed))
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~StackingFilter() override
    {
        // The filter's owner may outlive the application object, and then there is nothing left to
        // unregister from.
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks events sent with SendEvent, so it is masked off
        // before the comparison.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        if (reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom != m_property || m_pending)
            return false;
        m_pending = true;
        // With this as the timer's context, a call still pending when the filter is destroyed is
        // dropped rather than run on a dead object.
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            m_changed();
        });
        // False passes the event on, so Qt still handles the change itself.
        return false;
    }

private:
    xcb_atom_t m_property;
    std::function<void()> m_changed;
    bool m_pending = false;
};

// The window manager's close requests to one window (WM_DELETE_WINDOW) that
// arrive while a modal window is up.
class BlockedCloseFilter : public QObject, public QAbstractNativeEventFilter {
public:
    BlockedCloseFilter(QWidget* window, xcb_atom_t protocols, xcb_atom_t deleteWindow, std::function<void()> refused)
        : QObject(window), m_window(window), m_protocols(protocols), m_delete(deleteWindow),
          m_refused(std::move(refused))
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~BlockedCloseFilter() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // A window manager delivers WM_DELETE_WINDOW with SendEvent, so here the masked bit is
        // normally set and an unmasked comparison would miss the request.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // The message type names the protocol family and the first data word the protocol itself;
        // other WM_PROTOCOLS messages, such as a ping, fall through. Whether a modal window is up
        // is decided now, on arrival, not when the callback runs.
        if (request->type != m_protocols || request->data.data32[0] != m_delete
            || request->window != xcb_window_t(m_window->internalWinId()) || !QGuiApplication::modalWindow())
            return false;
        // There is no pending flag here, unlike in StackingFilter: every blocked request gets its
        // own callback.
        QTimer::singleShot(0, this, [this] { m_refused(); });
        return false;
    }

private:
    // A plain pointer is enough, since the window is also the parent that deletes this filter.
    QWidget* m_window;
    xcb_atom_t m_protocols;
    xcb_atom_t m_delete;
    std::function<void()> m_refused;
};

} // namespace

bool WatchBlockedCloseRequests(QWidget* window, std::function<void()> refused)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    static const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = intern(c, "WM_DELETE_WINDOW");
    new BlockedCloseFilter(window, protocols, deleteWindow, std::move(refused));
    return true;
}

bool Watch(QObject* context, std::function<void()> changed)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    new StackingFilter(context, stackingAtom(c), std::move(changed));
    return true;
}

std::vector<WId> Order()
{
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    // The length limit of 65536 counts 32-bit units, not bytes, so that many windows fit in one
    // reply.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, rootOf(c), stackingAtom(c),
                                                XCB_ATOM_WINDOW, 0, 65536),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The reply's length is in bytes and each id takes four: 12 bytes give three windows. The ids
    // are copied into the wider WId before the reply is freed.
    return std::vector<WId>(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
}

void PutAbove(const QWidget* window, const QWidget* sibling)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // winId creates the native window if there is none yet, so the message carries a real id for
    // both widgets.
    event.window = xcb_window_t(window->winId());
    event.type = restackAtom(c);
    event.data.data32[0] = 2;  // as a pager asks: the window manager obeys
    event.data.data32[1] = xcb_window_t(sibling->winId());
    event.data.data32[2] = XCB_STACK_MODE_ABOVE;
    // The message goes to the root window with the substructure masks, because that is where a
    // window manager listens for requests about windows it manages.
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

} // namespace ide::stacking
