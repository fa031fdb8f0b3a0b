#include "ui/Windows.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    return root;
}

// The launch time the launcher wrote into a startup id ("…_TIME<time>"), or 0.
uint32_t launchTime(const QByteArray& startupId) {
    const int at = startupId.lastIndexOf("_TIME");
    bool ok = false;
    const uint32_t time = at < 0 ? 0 : startupId.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}

// An X11 launch: the window carries the launch's startup id, the window manager is asked to
// activate it with the launch's time (the one its focus rules weigh), and the launch
// feedback is ended, as the startup-notification protocol has an application do.
void activateOnX11(QWindow* window, const QByteArray& startupId) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_STARTUP_ID"),
                        atom(connection, "UTF8_STRING"), 8, static_cast<uint32_t>(startupId.size()),
                        startupId.constData());
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (const uint32_t time = launchTime(startupId)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atom(connection, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1;  // from an application
        event.data.data32[1] = time;
        xcb_send_event(connection, 0, root, mask, reinterpret_cast<const char*>(&event));
    }
    // "remove: ID=…", in pieces of 20 bytes, the first under its own type; ends with a NUL.
    QByteArray message = "remove: ID=\"";
    for (char c : startupId) {
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += "\"";
    message += '\0';
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    for (int offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = id;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset,
                    static_cast<std::size_t>(std::min<int>(20, static_cast<int>(message.size()) - offset)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
}

Windows::Activation& activation() {
    static Windows::Activation current;
    return current;
}

}  // namespace

void Windows::setActivation(Activation replacement) { activation() = std::move(replacement); }

void Windows::requestActivation(QWindow* window, const QByteArray& token) {
    const QString platform = QGuiApplication::platformName();
    // Qt hands this variable to the compositor with its next activation request.
    if (!token.isEmpty() && platform == QLatin1String("wayland")) qputenv("XDG_ACTIVATION_TOKEN", token);
    window->requestActivate();
    if (!token.isEmpty() && platform == QLatin1String("xcb")) activateOnX11(window, token);
}

void Windows::bringMainWindowsForward(const QByteArray& activationToken) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("mainWindow")) continue;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        if (QWindow* handle = window->windowHandle()) {
            if (activation())
                activation()(handle, activationToken);
            else
                requestActivation(handle, activationToken);
        }
    }
}

}  // namespace ui
