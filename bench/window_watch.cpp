#include "bench/window_watch.h"

#include <QDeadlineTimer>
#include <QtGlobal>

#include <cstdlib>
#include <poll.h>
#include <set>
#include <xcb/xcb.h>

namespace selvar {

struct Fensterwache::Verbindung {
    xcb_connection_t *c = nullptr;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    std::set<xcb_window_t> abgebildet; // mapped, title not yet seen to fit

    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *antwort = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, std::uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = antwort ? antwort->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(antwort);
        return a;
    }

    // The window's title: _NET_WM_NAME as Qt sets it, else WM_NAME.
    QByteArray titel(xcb_window_t fenster) const
    {
        for (const auto &[name, art] :
             {std::pair{netWmName, utf8}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
            xcb_get_property_reply_t *antwort = xcb_get_property_reply(
                c, xcb_get_property(c, 0, fenster, name, art, 0, 256), nullptr);
            QByteArray text;
            if (antwort)
                text = QByteArray(static_cast<const char *>(xcb_get_property_value(antwort)),
                                  xcb_get_property_value_length(antwort));
            std::free(antwort);
            if (!text.isEmpty())
                return text;
        }
        return {};
    }
};

Fensterwache::Fensterwache() : x_(std::make_unique<Verbindung>())
{
    int bildschirmNr = 0;
    x_->c = xcb_connect(nullptr, &bildschirmNr);
    if (xcb_connection_has_error(x_->c))
        qFatal("no X server at $DISPLAY (run through tools/bench-startup.sh)");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_->c));
    for (int i = 0; i < bildschirmNr; ++i)
        xcb_screen_next(&it);
    const std::uint32_t maske = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_->c, it.data->root, XCB_CW_EVENT_MASK, &maske);
    x_->netWmName = x_->atom("_NET_WM_NAME");
    x_->utf8 = x_->atom("UTF8_STRING");
    xcb_flush(x_->c);
}

Fensterwache::~Fensterwache()
{
    xcb_disconnect(x_->c);
}

bool Fensterwache::abwarten(const QByteArray &titelAnfang, int timeoutMs)
{
    const QDeadlineTimer frist(timeoutMs);
    // A title set after the map is heard of through the window's property changes.
    const auto passt = [&](xcb_window_t fenster) {
        if (!x_->titel(fenster).startsWith(titelAnfang))
            return false;
        x_->abgebildet.erase(fenster);
        return true;
    };
    for (;;) {
        while (xcb_generic_event_t *ereignis = xcb_poll_for_event(x_->c)) {
            bool gefunden = false;
            switch (ereignis->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const std::uint32_t maske = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(x_->c, reinterpret_cast<xcb_create_notify_event_t *>(ereignis)->window,
                                             XCB_CW_EVENT_MASK, &maske);
                xcb_flush(x_->c);
                break;
            }
            case XCB_MAP_NOTIFY: {
                const xcb_window_t fenster = reinterpret_cast<xcb_map_notify_event_t *>(ereignis)->window;
                x_->abgebildet.insert(fenster);
                gefunden = passt(fenster);
                break;
            }
            case XCB_UNMAP_NOTIFY:
                x_->abgebildet.erase(reinterpret_cast<xcb_unmap_notify_event_t *>(ereignis)->window);
                break;
            case XCB_DESTROY_NOTIFY:
                x_->abgebildet.erase(reinterpret_cast<xcb_destroy_notify_event_t *>(ereignis)->window);
                break;
            case XCB_PROPERTY_NOTIFY: {
                const xcb_window_t fenster = reinterpret_cast<xcb_property_notify_event_t *>(ereignis)->window;
                gefunden = x_->abgebildet.count(fenster) && passt(fenster);
                break;
            }
            default: break;
            }
            std::free(ereignis);
            if (gefunden)
                return true;
        }
        if (xcb_connection_has_error(x_->c))
            qFatal("the X server went away");
        if (frist.hasExpired())
            return false;
        pollfd warten{xcb_get_file_descriptor(x_->c), POLLIN, 0};
        ::poll(&warten, 1, int(qMin<qint64>(frist.remainingTime(), 100)));
    }
}

} // namespace selvar
