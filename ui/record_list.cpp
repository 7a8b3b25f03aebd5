#include "ui/record_list.h"

#include <QComboBox>

namespace selvar {

void listeEinrichten(QComboBox &) {}

void listeFuellen(QComboBox &liste, const QStringList &eintraege)
{
    liste.clear();
    liste.addItems(eintraege);
}

} // namespace selvar
