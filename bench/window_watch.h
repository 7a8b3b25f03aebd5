#pragma once

// Watches the X server for the main window of a program just started: the
// moment the server maps a top-level window whose title begins with a given
// text. The watcher hears of it from the server itself (SubstructureNotify
// on the root window), within a fraction of a millisecond, where polling
// with xwininfo or xdotool would take several.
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

    // Waits until a top-level window whose title begins with titelAnfang is
    // mapped, or one mapped before gets such a title; false after timeoutMs.
    bool abwarten(const QByteArray &titelAnfang, int timeoutMs);

private:
    struct Verbindung;
    std::unique_ptr<Verbindung> x_;
};

} // namespace selvar
