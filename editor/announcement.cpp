#include "editor/announcement.h"

namespace selvar {

QString positionsAnsage(SatzNr satz, SatzNr anzahl)
{
    return QStringLiteral("Datensatz %1 von %2").arg(satz).arg(anzahl);
}

} // namespace selvar
