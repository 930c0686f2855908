/*
 * Lets tests see and drive windows from outside the program, through xcb. The queries ask the X
 * server for geometry and focus, and read the properties the window manager keeps, so they report
 * what is on the screen and not what Qt believes. The actions either send the window manager the
 * client messages a pager would send or fake pointer and key input with XTEST. All of them share
 * one connection, opened on first use. Most actions return once their requests are flushed, so a
 * caller has to wait for the effect; clicks and wheel turns wait until the window manager has
 * answered a probe request sent after them.
 */
#include "window_system.h"
#include "common/event_wait.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace wm {

namespace {

// This connection is separate from the one Qt uses, so the server keeps no order between requests
// made here and those Qt sends. A change made through a widget may not be visible here yet, which
// is why callers poll for it.
xcb_connection_t* connection()
{
    static xcb_connection_t* const c = xcb_connect(nullptr, nullptr);
    return c;
}

xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

// xcb hands out replies allocated with malloc, and the caller must free them. A failed request
// gives a null reply, which the pointer holds without calling free, so each caller tests for null
// before reading.
template<class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
{
    return {reply, &std::free};
}

// The 1 asks for the atom only if some client has already created it. A name nobody has used yet
// gives XCB_ATOM_NONE instead of leaving a new atom in the server.
xcb_atom_t atom(const char* name)
{
    auto reply = owned(xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 1, uint16_t(strlen(name)), name),
                                             nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property of a window.
std::vector<quint32> property(xcb_window_t window, const char* name)
{
    auto reply = owned(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    // A property the window lacks comes back with format 0, so missing, wrongly sized and failed
    // reads all give an empty list. Callers take empty to mean "not set".
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and xcb packs 32-bit items without padding, so 8 bytes give 2 values.
    return std::vector<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// Goes up to the top-level widget first, since that is the window the window manager knows; a
// child widget therefore stands for the window it sits in.
xcb_window_t idOf(const QWidget* window) { return xcb_window_t(window->window()->winId()); }

xcb_window_t parentOf(xcb_window_t window)
{
    auto reply = owned(xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr));
    return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
}

// The position is relative to the parent, so it is a screen position only for children of the
// root. X counts the border outside the width: 200 wide with a border of 1 gives 202.
QRect geometryOf(xcb_window_t window)
{
    auto reply = owned(xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr));
    if (!reply)
        return {};
    const int border = reply->border_width;
    return QRect(reply->x, reply->y, reply->width + 2 * border, reply->height + 2 * border);
}

} // namespace

QSize screenSize() { return geometryOf(root()).size(); }

QRect frameOnScreen(const QWidget* window) { return frameOnScreen(quint32(idOf(window))); }

// Climbs from the window to the ancestor that sits directly under the root, which is the frame.
// With window 7 inside 5 inside the root, it steps to 5, finds the root above it and returns the
// geometry of 5. The result is null while the window is not framed, that is, still a direct child
// of the root.
QRect frameOnScreen(quint32 window)
{
    const xcb_window_t top = root();
    xcb_window_t w = window;
    xcb_window_t parent = parentOf(w);
    if (parent == top)
        return {};
    while (parent != XCB_WINDOW_NONE && parent != top) {
        w = parent;
        parent = parentOf(w);
    }
    // The climb also ends when a window on the way has gone and its parent can't be read; that
    // gives a null rectangle as well.
    return parent == top ? geometryOf(w) : QRect();
}

// The window's origin comes from the server, but the widget's offset inside it and its size come
// from Qt. The result shows where the window really is, not whether the server agrees on the size.
QRect widgetOnScreen(const QWidget* widget)
{
    auto reply = owned(xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), idOf(widget), root(), 0, 0), nullptr));
    if (!reply)
        return {};
    const QPoint inWindow = widget->mapTo(widget->window(), QPoint(0, 0));
    return QRect(QPoint(reply->dst_x, reply->dst_y) + inWindow, widget->size());
}

bool viewable(const QWidget* widget) { return viewable(quint32(idOf(widget))); }

bool viewable(quint32 window)
{
    auto reply = owned(
        xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), window), nullptr));
    // Viewable means the window and all its ancestors are mapped; a mapped window inside an
    // unmapped frame doesn't count.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool minimised(const QWidget* window)
{
    const std::vector<quint32> state = property(idOf(window), "WM_STATE");
    // The window manager writes WM_STATE, so a window it has not managed yet has none and counts
    // as not minimised.
    return !state.empty() && state[0] == 3;  // IconicState
}

// Ordered from bottom to top, so a larger index means nearer to the user. The list is empty when
// no window manager maintains it.
std::vector<quint32> stacking() { return property(root(), "_NET_CLIENT_LIST_STACKING"); }

quint32 activeWindow()
{
    const std::vector<quint32> active = property(root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active[0];
}

// Asks the server where keys go now, whereas activeWindow() reads what the window manager last
// announced; the two can differ for a moment while activation is under way.
quint32 inputFocus()
{
    auto reply = owned(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    return reply ? reply->focus : 0;
}

QString windowTitle(quint32 window)
{
    // The UTF-8 name is preferred; the older property is read when the first is missing or empty.
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        auto reply = owned(xcb_get_property_reply(
            connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        if (reply && reply->format == 8 && xcb_get_property_value_length(reply.get()) > 0)
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                     xcb_get_property_value_length(reply.get()));
    }
    return QString();
}

quint32 transientFor(quint32 window)
{
    const std::vector<quint32> owner = property(window, "WM_TRANSIENT_FOR");
    return owner.empty() ? 0 : owner[0];
}

void activateAsUser(const QWidget* window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = idOf(window);
    event.type = atom("_NET_ACTIVE_WINDOW");
    // Naming a pager as the source makes this count as the user's own wish; a request from an
    // ordinary application may be turned down to prevent focus stealing.
    event.data.data32[0] = 2;  // from a pager
    event.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root with the substructure masks because the window manager listens
    // there; sent to the window itself it would reach the program instead.
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
}

void closeAsUser(const QWidget* window) { closeAsUser(quint32(idOf(window))); }

void closeAsUser(quint32 window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_CLOSE_WINDOW");
    // Here the time comes first and the source second, the reverse of _NET_ACTIVE_WINDOW.
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2;  // from a pager
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
}

namespace {

// Waits until the window manager has dealt with everything that reached it
// before this call, without turning the program's event loop: it answers a
// request about a window of the test's own, never shown, by writing the
// frame it would give it, in turn with what came before. The window
// manager is another process, so the wait is bounded by the clock alone
// (a minute); this process spends nothing meanwhile.
bool windowManagerDealtWithAll()
{
    xcb_connection_t* c = connection();
    // Created once and kept for later calls. It selects property changes so that the window
    // manager's answer arrives as an event that can be waited for.
    static const xcb_window_t probe = [c] {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        return w;
    }();
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    xcb_delete_property(c, probe, extents);
    // The answer to a request comes after the events before it: those of
    // an earlier wait are dropped here.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Reads only what xcb has already queued, which is enough after the round trip above. It also
    // drops the notice of the deletion just made.
    while (xcb_generic_event_t* old = xcb_poll_for_queued_event(c))
        std::free(old);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = probe;
    event.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Empties xcb's own queue before sleeping: poll sees only the socket, so an event already
        // read from it would not wake the wait.
        while (auto e = owned(xcb_poll_for_event(c))) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e.get());
            // The mask strips the bit that marks events sent by another client. Asking for a new
            // value keeps a deletion of the property from passing as the answer.
            if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->window == probe && p->atom == extents
                && p->state == XCB_PROPERTY_NEW_VALUE)
                return true;
        }
        const qint64 left = kWaitWallMs - clock.elapsed();
        if (xcb_connection_has_error(c) || left <= 0)
            return false;
        pollfd ready{xcb_get_file_descriptor(c), POLLIN, 0};
        // The result isn't needed: after data, a timeout or an interrupting signal, the loop looks
        // for events again and works out the time left afresh.
        poll(&ready, 1, int(left));
    }
}

} // namespace

bool clickAsUser(QPoint at)
{
    xcb_connection_t* c = connection();
    // Detail 0 makes the motion absolute, in root coordinates. The button events carry no position
    // and happen where this leaves the pointer, so the motion must come first.
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(at.x()), int16_t(at.y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    // The window manager holds the pointer from the press on (it grabs the
    // button on its clients' windows to give them the focus) until it has
    // dealt with the press, and then passes the click on; keys meanwhile go
    // straight to the program. So a key typed after this call comes after
    // the click, as the user's would.
    return windowManagerDealtWithAll();
}

bool wheelDownAsUser(QPoint at)
{
    xcb_connection_t* c = connection();
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(at.x()), int16_t(at.y()), 0);
    // Button 5 is the wheel turning down in X; one press and release make one notch.
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 5, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 5, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    return windowManagerDealtWithAll();
}

// For a framed window the geometry's own position is relative to its frame, so only the size is
// taken from it and the position is translated to the root.
QRect windowOnScreen(quint32 window)
{
    auto reply = owned(xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), window, root(), 0, 0), nullptr));
    const QRect geometry = geometryOf(window);
    if (!reply || geometry.isNull())
        return {};
    return QRect(QPoint(reply->dst_x, reply->dst_y), geometry.size());
}

namespace {

// The key code the keyboard makes the symbol with (0 when none), and
// whether Shift makes it: a symbol the keyboard has unshifted is typed so.
struct KeyCode {
    xcb_keycode_t code = 0;
    bool shift = false;
};
KeyCode keycodeOf(quint32 keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection());
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = owned(xcb_get_keyboard_mapping_reply(
        connection(), xcb_get_keyboard_mapping(connection(), xcb_keycode_t(first), uint8_t(count)), nullptr));
    if (!reply)
        return {};
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    // The table holds one row of perCode symbols for each key code, starting at the lowest code.
    // With 7 per code and a first code of 8, key code 38 has its plain symbol at (38 - 8) * 7 =
    // 210 and its shifted one at 211.
    const int perCode = reply->keysyms_per_keycode;
    // The level is the outer loop so that an unshifted match on any key wins over a shifted one on
    // an earlier key. Symbols that need a further modifier are not searched for.
    for (int level = 0; level < std::min(perCode, 2); ++level)
        for (int code = 0; code < count; ++code)
            if (syms[code * perCode + level] == keysym)
                return {xcb_keycode_t(first + code), level == 1};
    return {};
}

// Only queues the event; typeAsUser() flushes once all its keys are queued.
void fakeKey(uint8_t type, xcb_keycode_t code)
{
    xcb_test_fake_input(connection(), type, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
}

} // namespace

// Returns without waiting for the keys to be handled, so callers wait for what the keys bring
// about. Modifiers are released after each key and don't carry over to the next.
void typeAsUser(const std::vector<Key>& keys)
{
    const xcb_keycode_t ctrl = keycodeOf(0xffe3).code;   // Control_L
    const xcb_keycode_t shift = keycodeOf(0xffe1).code;  // Shift_L
    const xcb_keycode_t alt = keycodeOf(0xffe9).code;    // Alt_L
    for (const Key& key : keys) {
        const KeyCode k = keycodeOf(key.keysym);
        if (key.alt)
            fakeKey(XCB_KEY_PRESS, alt);
        if (key.ctrl)
            fakeKey(XCB_KEY_PRESS, ctrl);
        if (key.alt)
            fakeKey(XCB_KEY_PRESS, alt);
        // Shift is held when the caller asks for it or when the layout needs it: on a US keyboard
        // 'b' is typed plain, while '+' is found on the shifted level.
        if (key.shift || k.shift)
            fakeKey(XCB_KEY_PRESS, shift);
        fakeKey(XCB_KEY_PRESS, k.code);
        fakeKey(XCB_KEY_RELEASE, k.code);
        if (key.shift || k.shift)
            fakeKey(XCB_KEY_RELEASE, shift);
        if (key.alt)
            fakeKey(XCB_KEY_RELEASE, alt);
        if (key.ctrl)
            fakeKey(XCB_KEY_RELEASE, ctrl);
        if (key.alt)
            fakeKey(XCB_KEY_RELEASE, alt);
    }
    xcb_flush(connection());
}

void minimiseAsUser(const QWidget* window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = idOf(window);
    event.type = atom("WM_CHANGE_STATE");
    event.data.data32[0] = 3;  // IconicState
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
}

void maximiseAsUser(const QWidget* window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = idOf(window);
    event.type = atom("_NET_WM_STATE");
    // Adding rather than toggling leaves a window that is already maximised as it is. Both
    // directions go in one message, so the window manager gets them as one change.
    event.data.data32[0] = 1;  // add
    event.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    event.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[3] = 2;  // from a pager
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
}

// Both directions must be set; a window stretched only vertically is not maximised.
bool maximised(const QWidget* window)
{
    const std::vector<quint32> state = property(idOf(window), "_NET_WM_STATE");
    auto has = [&](const char* name) { return std::find(state.begin(), state.end(), atom(name)) != state.end(); };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool syncWithWindowManager()
{
    // A window of the test's own, never shown: the window manager writes the
    // frame it would give it when asked.
    static const xcb_window_t probe = [] {
        const xcb_window_t w = xcb_generate_id(connection());
        xcb_create_window(connection(), XCB_COPY_FROM_PARENT, w, root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }();
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    // Removes the answer to an earlier call, so that a value found below can only have been
    // written since. This probe selects no events; the property is read repeatedly instead.
    xcb_delete_property(connection(), probe, extents);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = probe;
    event.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
    // Any answer will do, even a frame of four zeros, since only the presence of values is tested.
    return waitFor([&] { return !property(probe, "_NET_FRAME_EXTENTS").empty(); });
}

void resizeAsUser(const QWidget* window, int width, int height)
{
    const uint32_t size[] = {uint32_t(width), uint32_t(height)};
    // The window manager intercepts this request for a window it manages and decides on the final
    // size. The size is that of the window without its frame.
    xcb_configure_window(connection(), idOf(window), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection());
}

void moveAsUser(const QWidget* window, QPoint to)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = idOf(window);
    event.type = atom("_NET_MOVERESIZE_WINDOW");
    // The low byte is the gravity, bits 8 and 9 say that x and y are given, and bits 12 up hold
    // the source: 10 + 0x300 + 0x2000 = 0x230a. Static gravity places the window itself, not its
    // frame, at the point. Width and height are not flagged, so the size stays.
    event.data.data32[0] = XCB_GRAVITY_STATIC | (3u << 8) | (2u << 12);  // x and y, from a pager
    // A negative coordinate travels as its two's complement: -5 is sent as 0xfffffffb.
    event.data.data32[1] = uint32_t(to.x());
    event.data.data32[2] = uint32_t(to.y());
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
}

void decorateAsUser(const QWidget* window, bool decorated)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = idOf(window);
    event.type = atom("_NET_WM_STATE");
    // The state names the absence of decoration, so the sense is inverted: decorating removes it.
    // The atom is openbox's own extension, not part of the common window manager hints.
    event.data.data32[0] = decorated ? 0 : 1;  // remove or add the state
    event.data.data32[1] = atom("_OB_WM_STATE_UNDECORATED");
    event.data.data32[3] = 2;  // from a pager
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
}

} // namespace wm
