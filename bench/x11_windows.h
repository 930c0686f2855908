#pragma once
// Whether another process shows a window of a given name on the X display
// the bench runs on: the benchmarks that start the program itself wait for
// its windows this way.
#include <QString>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace bench {

class X11Windows {
public:
    X11Windows() : m_c(xcb_connect(nullptr, nullptr)) {}
    ~X11Windows() { xcb_disconnect(m_c); }
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    bool connected() const { return !xcb_connection_has_error(m_c); }

    // Whether a window of the process (its _NET_WM_PID) has a name that
    // starts with the text; windows inside window-manager frames count.
    bool shows(qint64 pid, const QString& name)
    {
        if (!connected())
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        return find(root, uint32_t(pid), name, 3);
    }

private:
    template <class Reply>
    static std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
    {
        return {reply, &std::free};
    }

    xcb_atom_t atom(const char* name)
    {
        auto reply = owned(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name)
    {
        auto reply = owned(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (!reply)
            return QByteArray();
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    bool find(xcb_window_t window, uint32_t pid, const QString& name, int depth)
    {
        const QByteArray owner = property(window, atom("_NET_WM_PID"));
        if (owner.size() == 4) {
            uint32_t value = 0;
            std::memcpy(&value, owner.constData(), 4);
            if (value == pid && QString::fromUtf8(property(window, atom("_NET_WM_NAME"))).startsWith(name))
                return true;
        }
        if (depth == 0)
            return false;
        auto tree = owned(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr));
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (find(children[i], pid, name, depth - 1))
                return true;
        return false;
    }

    xcb_connection_t* m_c;
};

} // namespace bench
