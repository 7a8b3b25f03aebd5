#include "store/change_log_check.h"

#include "store/change_log_source.h"

#include <cerrno>
#include <new>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace selvar {

namespace {

struct Abgebrochen {};

// The log's file, whose next read ends the walk once the check is to stop.
class AbbrechbareQuelle : public Deskriptorquelle {
public:
    AbbrechbareQuelle(DateiSystem &system, int fd, std::int64_t laenge, const std::atomic<bool> &abbrechen)
        : Deskriptorquelle(system, fd, laenge), abbrechen_(abbrechen)
    {
    }

protected:
    std::size_t lesen(std::int64_t ab, char *ziel, std::size_t laenge) override
    {
        if (abbrechen_.load(std::memory_order_relaxed))
            throw Abgebrochen{};
        return Deskriptorquelle::lesen(ab, ziel, laenge);
    }

private:
    const std::atomic<bool> &abbrechen_;
};

} // namespace

Kettenpruefung::Kettenpruefung(DateiSystem &system, int fd, std::int64_t laenge)
    : system_(system), fd_(fd), laenge_(laenge)
{
}

Kettenpruefung::~Kettenpruefung()
{
    abbrechen_ = true;
    if (faden_.joinable())
        faden_.join();
}

bool Kettenpruefung::starten(std::function<void()> beendet)
{
    if (gestartet_)
        return true;
    try {
        faden_ = std::thread([this, beendet = std::move(beendet)] {
            // It gives way to the window and to what the user does: this
            // thread and the helpers it starts run at a lower priority.
            ::setpriority(PRIO_PROCESS, id_t(::gettid()), 10);
            lesen();
            if (!abbrechen_)
                beendet();
        });
    } catch (const std::system_error &) {
        return false;
    }
    gestartet_ = true;
    return true;
}

Kettenpruefung::Ergebnis Kettenpruefung::ergebnis()
{
    if (faden_.joinable())
        faden_.join();
    else
        lesen();
    gestartet_ = true;
    return std::move(*ergebnis_);
}

void Kettenpruefung::lesen()
{
    AbbrechbareQuelle quelle(system_, fd_, laenge_, abbrechen_);
    try {
        ergebnis_ = Ergebnis{protokollLesen(quelle), 0};
    } catch (const Lesefehler &fehler) {
        ergebnis_ = Ergebnis{{}, fehler.errnoWert};
    } catch (const Abgebrochen &) {
        ergebnis_ = Ergebnis{{}, ECANCELED};
    } catch (const std::bad_alloc &) {
        ergebnis_ = Ergebnis{{}, ENOMEM};
    }
}

} // namespace selvar
