/*
 * Moves one position down the page and breaks before a block that would reach into the room kept
 * for the foot. A section's head and foot are kept as callbacks, to be painted again at such
 * breaks.
 */
#include "report/page_flow.h"

namespace selvar {

Seitenfluss::Seitenfluss(double oben, double unten, std::function<void(int)> seiteAnfangen)
    : oben_(oben), unten_(unten), seiteAnfangen_(std::move(seiteAnfangen))
{
    neueSeite();
}

double Seitenfluss::platz(double hoehe)
{
    zusammenHalten(hoehe);
    const double oberkante = y_;
    y_ += hoehe;
    return oberkante;
}

void Seitenfluss::zusammenHalten(double hoehe)
{
    const double seitenAnfang = oben_ + kopfHoehe_;
    // The second test keeps a block higher than a page from leaving an empty page behind.
    if (y_ + hoehe > unten_ - fussHoehe_ && y_ > seitenAnfang) {
        if (fuss_)
            fuss_(y_);
        neueSeite();
    }
}

void Seitenfluss::abschnitt(double hoehe, std::function<void(double)> zeichnen, double fussHoehe,
                            std::function<void(double)> fuss)
{
    // The old head and foot go first and the new ones are stored only after platz, so a break in
    // between paints neither.
    ende();
    const double oberkante = platz(hoehe);
    kopfHoehe_ = hoehe;
    kopf_ = std::move(zeichnen);
    fussHoehe_ = fussHoehe;
    fuss_ = std::move(fuss);
    kopf_(oberkante);
}

void Seitenfluss::ende()
{
    kopf_ = nullptr;
    kopfHoehe_ = 0;
    fuss_ = nullptr;
    fussHoehe_ = 0;
}

void Seitenfluss::neueSeite()
{
    ++seite_;
    seiteAnfangen_(seite_);
    y_ = oben_;
    if (kopf_) {
        kopf_(y_);
        y_ += kopfHoehe_;
    }
}

} // namespace selvar
