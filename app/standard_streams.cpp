#include "app/standard_streams.h"

#include "ledger/errors.h"

#include <cerrno>
#include <cstdio>

namespace selvar {

void hinweisen(const QString &meldung)
{
    std::fputs((QStringLiteral("selvar: ") + meldung + u'\n').toUtf8().constData(), stderr);
}

int fehlschlagen(const QString &meldung)
{
    hinweisen(meldung);
    return Fehlschlag;
}

void aufStandardausgabe(const QByteArray &bytes)
{
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) != std::size_t(bytes.size()))
        throw Fehler(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden: %1.").arg(systemGrund(errno)));
}

namespace {

void ausgabeAbschliessen()
{
    if (std::fflush(stdout) != 0)
        throw Fehler(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden: %1.").arg(systemGrund(errno)));
}

} // namespace

int ausgeben(const std::function<void()> &schreiben)
{
    try {
        schreiben();
        ausgabeAbschliessen();
    } catch (const Fehler &fehler) {
        // What was written before the error still goes out first (the
        // history up to a break in its chain).
        std::fflush(stdout);
        return fehlschlagen(fehler.meldung());
    }
    return 0;
}

} // namespace selvar
