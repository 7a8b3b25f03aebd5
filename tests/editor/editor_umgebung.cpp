/*
 * Provides dates, sample records and a temporary ledger for editor tests, together with a file
 * layer that logs at which offsets the ledger is written. The layer tells journal from ledger by
 * the path at opening and remembers the descriptor, because a write carries no path. startenMit
 * writes the numbered records, starts the editor and empties the log, so that geschriebeneSaetze
 * then reports what the test itself caused.
 */
#include "editor_umgebung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cerrno>

namespace selvar::test {

QDate festesDatum()
{
    return QDate(2024, 3, 5);
}

Datensatz satz(const QString &datum, std::int64_t zehntausendstel, const QString &beschreibung)
{
    return Datensatz{Festtext(datum, DatumBreite), Geld::ausZehntausendsteln(zehntausendstel),
                     Festtext(beschreibung, BeschreibungBreite)};
}

Datensatz nummerierterSatz(int i)
{
    // The sign follows the parity: record 1 gets 12500 ten-thousandths (1.25), record 2 gets
    // -22500 (-2.25).
    const std::int64_t betrag = (i % 2 ? 1 : -1) * (i * 10000 + 2500);
    return satz(QStringLiteral("%1.01.2024").arg(i, 2, 10, QLatin1Char('0')), betrag,
                QStringLiteral("Satz %1\r\nzweite Zeile").arg(i));
}

int ProtokollSystem::oeffnen(const QString &pfad, int flags, mode_t modus)
{
    const int fd = DateiSystem::oeffnen(pfad, flags, modus);
    if (fd >= 0 && pfad.endsWith(QStringLiteral("-journal")))
        journale_.insert(fd);
    return fd;
}

ssize_t ProtokollSystem::schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab)
{
    if (schreibenScheitert) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t n = DateiSystem::schreibenAb(fd, quelle, laenge, ab);
    if (n >= 0 && !journale_.contains(fd))
        geschriebenAb.append(ab);
    return n;
}

int ProtokollSystem::schliessen(int fd)
{
    // Forgotten before the close, since the system hands out descriptor numbers again and a ledger
    // opened later could get this one.
    journale_.remove(fd);
    return DateiSystem::schliessen(fd);
}

EditorUmgebung::EditorUmgebung()
{
    QVERIFY(verzeichnis.isValid());
}

EditorUmgebung::~EditorUmgebung()
{
    // Runs before the members are destroyed, so the files are closed while the temporary directory
    // still exists.
    dateien.alleSchliessen();
}

QString EditorUmgebung::pfad() const
{
    return verzeichnis.filePath(StandardKassenbuch);
}

void EditorUmgebung::schreibenRoh(const QByteArray &bytes) const
{
    QVERIFY(dateiSchreiben(pfad(), bytes));
}

void EditorUmgebung::schreiben(const QList<Datensatz> &saetze) const
{
    QVERIFY(kassenbuchSchreiben(pfad(), saetze));
}

void EditorUmgebung::schreibenLeer(int anzahl) const
{
    QFile datei(pfad());
    QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(datei.resize(qint64(anzahl) * SatzLaenge));
}

void EditorUmgebung::startenMit(int anzahl)
{
    QList<Datensatz> saetze;
    for (int i = 1; i <= anzahl; ++i)
        saetze.append(nummerierterSatz(i));
    schreiben(saetze);
    editor.start();
    geschriebeneSaetze();
}

QByteArray EditorUmgebung::inhalt() const
{
    return dateiInhalt(pfad());
}

qint64 EditorUmgebung::groesse() const
{
    return QFileInfo(pfad()).size();
}

Datensatz EditorUmgebung::gespeichert(int nr) const
{
    return gespeicherterSatz(pfad(), nr);
}

QList<int> EditorUmgebung::geschriebeneSaetze()
{
    QList<int> nummern;
    for (off_t ab : system.geschriebenAb)
        nummern.append(int(ab / SatzLaenge) + 1);
    system.geschriebenAb.clear();
    return nummern;
}

} // namespace selvar::test
