#pragma once

// Everything the checks say, in one place: the findings' texts and the
// summary. Amounts with their sign and a decimal comma, days as dd.mm.yyyy.

#include "ledger/values.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace selvar::pruefungstexte {

QString tagText(const QDate &tag);
QString betragText(Geld betrag);
// A hash of the change log as printouts give it: groups of four hex digits
// (‹1a2b 3c4d …›), which ankerLesen reads back.
QString summeText(QByteArrayView summe);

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
// What the check of an anchor found: the entry that has the hash, or none
// (protokollFehler: why the log was not checked whole, where it was not).
QString ankerText(QByteArrayView summe, const std::optional<std::int64_t> &eintrag, const QString &protokollFehler);

} // namespace selvar::pruefungstexte
