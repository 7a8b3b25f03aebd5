#pragma once

// Everything the checks say, in one place: the findings' texts and the
// summary. Amounts with their sign and a decimal comma, days as dd.mm.yyyy.

#include "ledger/values.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace selvar::pruefungstexte {

QString tagText(const QDate &tag);
QString betragText(Geld betrag);

QString nachtraeglich(std::int64_t satz, const QDate &datum, const QDate &gespeichert);
// wie: "geändert", "angefügt" or "entfernt".
QString ausserhalbFestgeschrieben(std::int64_t satz, const QString &wie, const QDate &festgehalten,
                                  const QDate &abschluss);
QString rueckdatiertInsMinus(std::int64_t satz, const QDate &datum, const QDate &gespeichert, Geld bestand,
                             int weitereTage);
QString kassenminus(Geld bestand);
QString hoechsterFehlbetrag(Geld bestand);
QString ohneDatum(std::int64_t satz, const QString &datumText);
// The log's finding: why it was not checked.
QString nurDasKassenbuch(const QString &grund);

QString geprueft(const QString &kassenbuch, bool istKassenbuch, std::int64_t saetze,
                 const std::optional<std::int64_t> &eintraege);
QString befundAnzahl(std::size_t anzahl);

} // namespace selvar::pruefungstexte
