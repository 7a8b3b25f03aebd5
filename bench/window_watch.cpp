/*
 * Asks the X server for notice of the root's new child windows and keeps for each whether it is
 * mapped and whether it was drawn into. The watch must stand before the program starts, since a
 * window is entered at its creation notice alone. A wait drains the event queue, puts property and
 * damage notices on each new window, updates its two flags and asks for its title once both are
 * set. Between drains it sleeps on the connection's socket.
 */
#include "bench/window_watch.h"

#include <QDeadlineTimer>
#include <QtGlobal>

#include <X11/extensions/damagewire.h>

#include <cstddef>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace selvar {

namespace {

// The two requests of the X Damage extension the watch sends, as its
// protocol lays them out (libxcb-damage is not among the build's packages).
xcb_extension_t schaeden{DAMAGE_NAME, 0};

struct VersionAnfrage {
    std::uint8_t haupt, neben;
    std::uint16_t laenge;
    std::uint32_t major, minor;
};

// Sent byte for byte: luecke fills the request up to 16 bytes, since X counts a request's length
// in units of four.
struct SchadenAnlegen {
    std::uint8_t haupt, neben;
    std::uint16_t laenge;
    std::uint32_t schaden, fenster;
    std::uint8_t stufe, luecke[3];
};

// xcb_send_request uses the two entries before the vector it is given, so the request sits in the
// third. It also fills in haupt, neben and laenge, which callers leave at 0. leer says that no
// reply will come.
template <typename Anfrage>
unsigned int senden(xcb_connection_t *c, std::uint8_t art, bool leer, Anfrage &a)
{
    const xcb_protocol_request_t wie{1, &schaeden, art, std::uint8_t(leer)};
    iovec teile[3];
    teile[2].iov_base = &a;
    teile[2].iov_len = sizeof a;
    return xcb_send_request(c, 0, teile + 2, &wie);
}

// The window an event is about: the child of the root in the root's
// notifications, the window itself in a property change and in Damage's
// notification (its drawable, at the same place).
xcb_window_t fensterDes(const xcb_generic_event_t *ereignis, std::uint8_t art, std::uint8_t schadenEreignis)
{
    // One cast reads all four of the root's notifications, which holds only while window lies at
    // the same offset in each.
    static_assert(offsetof(xcb_map_notify_event_t, window) == offsetof(xcb_create_notify_event_t, window)
                  && offsetof(xcb_map_notify_event_t, window) == offsetof(xcb_unmap_notify_event_t, window)
                  && offsetof(xcb_map_notify_event_t, window) == offsetof(xcb_destroy_notify_event_t, window));
    if (art == XCB_PROPERTY_NOTIFY || art == schadenEreignis)
        return reinterpret_cast<const xcb_property_notify_event_t *>(ereignis)->window;
    return reinterpret_cast<const xcb_map_notify_event_t *>(ereignis)->window;
}

} // namespace

struct Fensterwache::Verbindung {
    struct Fenster {
        bool abgebildet = false;
        bool gezeichnet = false;
    };

    xcb_connection_t *c = nullptr;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    std::uint8_t schadenEreignis = 0;
    // The top-level windows made since the watch began.
    std::map<xcb_window_t, Fenster> fenster;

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
        // A missing reply, a missing property or one of another type gives an empty text, and the
        // next name is tried. The length 256 counts units of four bytes, so up to 1024 bytes of a
        // title are read.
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

    // With XDamageReportNonEmpty the server reports when the damage goes from empty to not empty.
    // Nothing here empties it again, so a window brings one notice, and gezeichnet has to stay set
    // through a later unmap.
    void schadenAnlegen(xcb_window_t f)
    {
        SchadenAnlegen a{0, X_DamageCreate, 0, xcb_generate_id(c), f, XDamageReportNonEmpty, {}};
        senden(c, X_DamageCreate, true, a);
    }
};

Fensterwache::Fensterwache() : x_(std::make_unique<Verbindung>())
{
    int bildschirmNr = 0;
    x_->c = xcb_connect(nullptr, &bildschirmNr);
    if (xcb_connection_has_error(x_->c))
        qFatal("no X server at $DISPLAY (run through tools/bench-startup.sh)");
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x_->c, &schaeden);
    if (!damage || !damage->present)
        qFatal("the X server has no Damage extension");
    // The server hands out an extension's event numbers at run time, so this one cannot be a
    // constant.
    x_->schadenEreignis = damage->first_event + XDamageNotify;
    // The server takes the extension's requests once the client has told its version.
    VersionAnfrage v{0, X_DamageQueryVersion, 0, DAMAGE_MAJOR, DAMAGE_MINOR};
    std::free(xcb_wait_for_reply(x_->c, senden(x_->c, X_DamageQueryVersion, false, v), nullptr));

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_->c));
    for (int i = 0; i < bildschirmNr; ++i)
        xcb_screen_next(&it);
    const std::uint32_t maske = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The server handles requests in order, so the atoms' replies below also show that this one is
    // in force before the constructor returns.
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
    for (;;) {
        while (xcb_generic_event_t *ereignis = xcb_poll_for_event(x_->c)) {
            // The top bit only marks an event another client sent; without the mask such an event
            // would match no type.
            const std::uint8_t art = ereignis->response_type & 0x7f;
            const xcb_window_t f = fensterDes(ereignis, art, x_->schadenEreignis);
            std::free(ereignis);
            if (art == XCB_CREATE_NOTIFY) {
                // Watched from the start, so that not even the first drawing is missed.
                x_->fenster[f] = {};
                const std::uint32_t maske = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(x_->c, f, XCB_CW_EVENT_MASK, &maske);
                x_->schadenAnlegen(f);
                // Polling for events does not send what is buffered, so the requests have to be
                // pushed out here.
                xcb_flush(x_->c);
                continue;
            }
            const auto it = x_->fenster.find(f);
            if (it == x_->fenster.end())
                continue;
            if (art == XCB_DESTROY_NOTIFY) {
                x_->fenster.erase(it);
                continue;
            }
            if (art == XCB_MAP_NOTIFY || art == XCB_UNMAP_NOTIFY)
                it->second.abgebildet = art == XCB_MAP_NOTIFY;
            else if (art == x_->schadenEreignis)
                it->second.gezeichnet = true;
            else if (art != XCB_PROPERTY_NOTIFY)
                continue;
            // Tested after a title change too, as a program may set its title after it maps and
            // draws. The title comes last because it costs a round trip to the server.
            if (it->second.abgebildet && it->second.gezeichnet && x_->titel(f).startsWith(titelAnfang))
                return true;
        }
        // An empty queue and a broken connection both end the loop above, so they are told apart
        // here.
        if (xcb_connection_has_error(x_->c))
            qFatal("the X server went away");
        // Looked at after the drain, so an event already queued still counts at a timeout of 0.
        if (frist.hasExpired())
            return false;
        // Wakes at the next event, or after 100 ms at most: 250 ms left are waited as 100, 100 and
        // 50.
        pollfd warten{xcb_get_file_descriptor(x_->c), POLLIN, 0};
        ::poll(&warten, 1, int(qMin<qint64>(frist.remainingTime(), 100)));
    }
}

} // namespace selvar
