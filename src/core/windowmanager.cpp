#include "core/windowmanager.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef TESSALY_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace tessaly {

#ifdef TESSALY_HAVE_XCB
namespace {

struct FreeReply
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeReply>;
using Error = std::unique_ptr<xcb_generic_error_t, FreeReply>;

xcb_atom_t existingAtom(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, true, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property of `on` of the given type; null when it is not set or `on` is gone.
Reply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t on, xcb_atom_t name, xcb_atom_t type,
                                         std::uint32_t longs)
{
    xcb_generic_error_t *e = nullptr;
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, false, on, name, type, 0, longs), &e));
    const Error error(e);
    if (error || !r || r->type != type || r->format != 32)
        return nullptr;
    return r;
}

xcb_window_t windowNamedBy(xcb_connection_t *c, xcb_window_t on, xcb_atom_t name)
{
    const auto r = property(c, on, name, XCB_ATOM_WINDOW, 1);
    if (!r || xcb_get_property_value_length(r.get()) < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
}

} // namespace
#endif

bool windowSystemDoesFullScreen(QWindow *window)
{
#ifdef TESSALY_HAVE_XCB
    // Only the xcb platform itself (others may answer the X11 interface too,
    // the offscreen one without a connection of its own).
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return true;
    // Each X screen has its own manager: ask on the root of the window's screen.
    xcb_generic_error_t *e = nullptr;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window->winId())), &e));
    const Error error(e);
    if (error || !tree)
        return false;
    const xcb_window_t root = tree->root;
    // A running manager names a window of its own on the root, and that
    // window names itself the same way (a name left by a manager that has
    // quit names a window that is gone).
    const xcb_atom_t check = existingAtom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    const xcb_window_t manager = windowNamedBy(c, root, check);
    if (manager == XCB_WINDOW_NONE || windowNamedBy(c, manager, check) != manager)
        return false;
    // It lists the window states it handles on the root.
    const xcb_atom_t supported = existingAtom(c, "_NET_SUPPORTED");
    const xcb_atom_t fullScreen = existingAtom(c, "_NET_WM_STATE_FULLSCREEN");
    if (supported == XCB_ATOM_NONE || fullScreen == XCB_ATOM_NONE)
        return false;
    const auto list = property(c, root, supported, XCB_ATOM_ATOM, 4096);
    if (!list)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, fullScreen) != atoms + count;
#else
    Q_UNUSED(window);
    return true;
#endif
}

} // namespace tessaly
