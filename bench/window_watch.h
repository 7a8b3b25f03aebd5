#pragma once

// Watches the X server for the main window of a program just started: the
// moment a top-level window whose title begins with a given text is mapped
// and its program has drawn into it for the first time (the window's
// contents shown). The watch hears of both from the server itself: of the
// window's making and mapping through SubstructureNotify on the root
// window, of its drawing through the Damage extension, within a fraction of
// a millisecond, where polling with xwininfo or xdotool would take several.
//
// Needs the X server alone, without a window manager (Xvfb as
// tools/bench-startup.sh starts it): a window manager would map the window
// inside its frame, out of the root window's sight.

#include <QByteArray>

#include <memory>

namespace selvar {

class Fensterwache {
public:
    // Connects to $DISPLAY; qFatal where it cannot.
    Fensterwache();
    ~Fensterwache();
    Fensterwache(const Fensterwache &) = delete;
    Fensterwache &operator=(const Fensterwache &) = delete;

    // Waits until a top-level window made since the watch began, whose
    // title begins with titelAnfang, is mapped and drawn into; false after
    // timeoutMs.
    bool abwarten(const QByteArray &titelAnfang, int timeoutMs);

private:
    struct Verbindung;
    std::unique_ptr<Verbindung> x_;
};

} // namespace selvar
