#pragma once

// Blocks of known height set top-down over pages. The same flow runs twice
// for a report: once to count the pages ("Seite N von M"), once to paint
// them; both take the same breaks, since they depend on the heights alone.

#include <functional>

namespace selvar {

class Seitenfluss {
public:
    // oben, unten: where a page's room for blocks begins and ends.
    // seiteAnfangen(n) is called as page n (1, 2, …) begins.
    Seitenfluss(double oben, double unten, std::function<void(int)> seiteAnfangen);

    // The top of a block of the given height: on the current page where it
    // fits, else at the top of a new page, below the section's repeated
    // head. A block higher than a page stands at a page's top.
    double platz(double hoehe);
    // Starts a new page unless a block of this height fits on this one: keeps
    // a heading together with what follows it.
    void zusammenHalten(double hoehe);

    // A head of the given height (the column names) placed here and again at
    // the top of every further page, until ende(); zeichnen(y) paints it.
    // With a foot (the carry-over), the blocks of the section keep its height
    // free at every page's bottom, and fuss(y) paints it below the last block
    // of each page that the section goes on from.
    void abschnitt(double hoehe, std::function<void(double)> zeichnen, double fussHoehe = 0,
                   std::function<void(double)> fuss = {});
    void ende();

    // The next block starts a new page.
    void neueSeite();

    int seite() const { return seite_; }

private:
    double oben_;
    double unten_;
    std::function<void(int)> seiteAnfangen_;
    int seite_ = 0;
    double y_ = 0;
    double kopfHoehe_ = 0;
    std::function<void(double)> kopf_;
    double fussHoehe_ = 0;
    std::function<void(double)> fuss_;
};

} // namespace selvar
