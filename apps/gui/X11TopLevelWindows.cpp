/*
 * Lists the titles of the windows on an X11 display. The constructor opens the connection and
 * keeps it only if it is healthy; Titles then looks up the atoms it needs, gathers the windows and
 * reads a title for each. Every request waits for its reply before the next one goes out, so a
 * call costs at least one round trip per window. Failed requests yield empty values rather than
 * errors.
 */
#include "X11TopLevelWindows.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cv::gui {

namespace {

// Replies from xcb are malloc'ed and freed with free().
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Take(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// The 1 asks for the atom only if it already exists, so a name nobody on the display has used
// gives XCB_ATOM_NONE, which ReadText and WindowList check for.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto reply = Take(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string Latin1ToUtf8(const char* text, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Code points 0x80 to 0xFF take two bytes in UTF-8: 0xE9 becomes 0xC3 (0xC0 | 3) and
            // 0xA9 (0x80 | 0x29).
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The property as text: Latin-1 STRING values are converted, other types are taken as UTF-8.
// False when the window does not have it.
bool ReadText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::string& text) {
    if (property == XCB_ATOM_NONE) return false;
    // The length counts 32-bit units, so at most 4096 bytes are read and a longer title is cut.
    auto reply = Take(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return false;
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    text = reply->type == XCB_ATOM_STRING ? Latin1ToUtf8(value, length) : std::string(value, static_cast<size_t>(length));
    return true;
}

std::vector<xcb_window_t> WindowList(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList) {
    std::vector<xcb_window_t> windows;
    if (auto tree = Take(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr))) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    if (clientList != XCB_ATOM_NONE) {
        auto reply = Take(xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr));
        if (reply && reply->format == 32) {
            const auto* clients = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
            // The length comes in bytes and a window id takes four: 12 bytes are three clients.
            const int count = xcb_get_property_value_length(reply.get()) / 4;
            for (int i = 0; i < count; ++i) {
                // A client without a frame is also a child of the root and must not be listed
                // twice.
                if (std::find(windows.begin(), windows.end(), clients[i]) == windows.end()) windows.push_back(clients[i]);
            }
        }
    }
    return windows;
}

}  // namespace

void X11TopLevelWindows::Disconnect::operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }

X11TopLevelWindows::X11TopLevelWindows(const char* display) {
    const char* name = display ? display : std::getenv("DISPLAY");
    if (!name || !*name) return;
    xcb_connection_t* connection = xcb_connect(name, nullptr);
    // xcb_connect never returns null; a failed connection is an object in an error state.
    if (xcb_connection_has_error(connection)) {
        // Even a failed connection object has to be released with xcb_disconnect.
        xcb_disconnect(connection);
        return;
    }
    connection_.reset(connection);
}

X11TopLevelWindows::~X11TopLevelWindows() = default;

std::vector<std::string> X11TopLevelWindows::Titles() {
    std::vector<std::string> titles;
    xcb_connection_t* c = connection_.get();
    // A connection may also break after the constructor, when the server goes away.
    if (!c || xcb_connection_has_error(c)) return titles;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return titles;
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST");
    for (xcb_window_t window : WindowList(c, screen->root, clientList)) {
        std::string title;
        if (!ReadText(c, window, netWmName, utf8, title)) ReadText(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, title);
        // A window with neither property still adds an empty title, so the result has one entry
        // per window.
        titles.push_back(std::move(title));
    }
    return titles;
}

}  // namespace cv::gui
