#include "store/change_log_source.h"
#include "store/ledger_file.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace selvar;

namespace {

// A fault beside the first of a row.
struct Weitere {
    StoerendesDateiSystem::Stoerung art;
    StoerendesDateiSystem::Ziel ziel;
    int mal = 0; // failing calls until it is gone; 0: it stays
};

Datensatz beispielSatz(int i)
{
    return datensatz(QStringLiteral("0%1.03.2024").arg(i % 10), -72500 * i,
                     QStringLiteral("Satz %1\r\nzweite Zeile äöü €").arg(i));
}

// The open for editing refused, naming the ledger and the file beside it
// that cannot be read, with the device's error; nothing left open.
void unlesbarAbgewiesen(Dateien &dateien, const QString &name, const QString &nebendatei)
{
    try {
        dateien.oeffnen(name, 1, SatzLaenge);
        QFAIL("a ledger was opened for editing beside a file that cannot be read");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(nenntDatei(fehler, name), qPrintable(fehler.meldung()));
        QVERIFY2(fehler.grund().contains(u'„' + nebendatei + u'“') && fehler.grund().endsWith(systemGrund(EIO)),
                 qPrintable(fehler.grund()));
    }
    QVERIFY(!dateien.istOffen(1));
}

int offeneDeskriptoren()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// The descriptors of this process open on the file that may write it.
int schreibendeDeskriptoren(const QString &pfad)
{
    const QString ziel = QFileInfo(pfad).canonicalFilePath();
    int anzahl = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).canonicalFilePath() != ziel)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &zeile : info.readAll().split('\n'))
            if (zeile.startsWith("flags:") && (zeile.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) != O_RDONLY)
                ++anzahl;
    }
    return anzahl;
}

// Distinct bytes, so that a shifted or torn record is noticed.
QByteArray musterBytes(qsizetype laenge)
{
    QByteArray bytes(laenge, '\0');
    for (qsizetype i = 0; i < laenge; ++i)
        bytes[i] = static_cast<char>('A' + i % 23);
    return bytes;
}

// Until the clock that gives files their times has passed the file's last
// change, so that a write now gets other times also where they come from
// the clock's tick alone (kernels without fine-grained file times).
bool uhrNachLetzterAenderung(const QString &pfad)
{
    struct stat st;
    if (::stat(QFile::encodeName(pfad).constData(), &st) != 0)
        return false;
    for (int versuch = 0; versuch < 1000; ++versuch) {
        timespec jetzt;
        ::clock_gettime(CLOCK_REALTIME_COARSE, &jetzt);
        if (jetzt.tv_sec > st.st_ctim.tv_sec
            || (jetzt.tv_sec == st.st_ctim.tv_sec && jetzt.tv_nsec > st.st_ctim.tv_nsec))
            return true;
        const timespec weile{0, 1000000};
        ::nanosleep(&weile, nullptr);
    }
    return false;
}

// What another program does to a ledger of three records while it is open:
// record 1 changed in place (and then its modification time put back), a
// record appended, or only its times set anew.
bool ausserhalbAendern(const QString &pfad, const QString &aenderung)
{
    const QByteArray datei = QFile::encodeName(pfad);
    struct stat vorher;
    if (!uhrNachLetzterAenderung(pfad) || ::stat(datei.constData(), &vorher) != 0)
        return false;
    if (aenderung == u"touched")
        return ::utimensat(AT_FDCWD, datei.constData(), nullptr, 0) == 0;
    if (aenderung == u"record 4 appended")
        return satzSchreibenAn(pfad, 4, beispielSatz(8));
    if (!satzSchreibenAn(pfad, 1, beispielSatz(7)))
        return false;
    const timespec zeiten[2] = {vorher.st_atim, vorher.st_mtim};
    return aenderung != u"record 1, mtime kept" || ::utimensat(AT_FDCWD, datei.constData(), zeiten, 0) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Weitere)
Q_DECLARE_METATYPE(selvar::Schreibschutz)

class FilesTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void satzSchreibenUndLaenge_data();
    void satzSchreibenUndLaenge();
    void satzLesenNachDemEnde_data();
    void satzLesenNachDemEnde();
    void zurueckgelesenNachWiederoeffnen();
    void fehlendeDateiWirdLeerAngelegt();
    void vorhandeneDateiBleibtErhalten();
    void nurLesendGeoeffnet();
    void bytesLesen_data();
    void bytesLesen();
    void keineGewoehnlicheDatei_data();
    void keineGewoehnlicheDatei();
    void zuVieleSaetze_data();
    void zuVieleSaetze();
    void nummernVergabe();
    void unbekannteNummer();
    void einBytePerSatzlaengeEins();
    void schreibfehler_data();
    void schreibfehler();
    void teilschritte_data();
    void teilschritte();
    void lesefehler_data();
    void lesefehler();
    void unlesbaresJournal();
    void unlesbaresProtokoll_data();
    void unlesbaresProtokoll();
    void journalNichtZuOeffnen();
    void journalDekodieren_data();
    void journalDekodieren();
    void unveraendertHinterDemEnde();
    void anlegenOhneVerzeichnisSicherung_data();
    void anlegenOhneVerzeichnisSicherung();
    void meldungen_data();
    void meldungen();
    void schreibgeschuetzt_data();
    void schreibgeschuetzt();
    void gesperrt();
    void protokollUnmoeglich();
    void liegengebliebenesJournal_data();
    void liegengebliebenesJournal();
    void verweisInsLeere();
    void nurLesendOhneSchreibDeskriptor_data();
    void nurLesendOhneSchreibDeskriptor();
    void verknuepfungAmProtokoll_data();
    void verknuepfungAmProtokoll();
    void speicherungInSchritten_data();
    void speicherungInSchritten();
    void vorratErneuert();
    void sicherungVorDerLetztenSpeicherung_data();
    void sicherungVorDerLetztenSpeicherung();
    void unterbrocheneSpeicherungImProtokoll_data();
    void unterbrocheneSpeicherungImProtokoll();
    void ausserhalbWaehrendOffen();
    void ausserhalbVorSpeicherungUndAbschluss_data();
    void ausserhalbVorSpeicherungUndAbschluss();
    void protokollMitLoch_data();
    void protokollMitLoch();

private:
    QString ordner() const { return verzeichnis_->path(); }
    QString pfad(const QString &name) const { return verzeichnis_->filePath(name); }
    std::unique_ptr<QTemporaryDir> verzeichnis_;
};

void FilesTest::init()
{
    verzeichnis_ = std::make_unique<QTemporaryDir>();
    QVERIFY(verzeichnis_->isValid());
}

void FilesTest::satzSchreibenUndLaenge_data()
{
    QTest::addColumn<int>("anfangsLaenge");
    QTest::addColumn<int>("satz");
    QTest::addColumn<int>("endLaenge");

    QTest::newRow("record 1 into 0 bytes") << 0 << 1 << 1018;
    QTest::newRow("record 1 into 1 byte") << 1 << 1 << 1018;
    QTest::newRow("record 1 into 2035 bytes") << 2035 << 1 << 2035;
    QTest::newRow("record 2 into 2035 bytes") << 2035 << 2 << 2036;
    QTest::newRow("record 3 into 1018 bytes, gap of zeros") << 1018 << 3 << 3054;
}

// The record lands at its offset; nothing before or after it changes.
void FilesTest::satzSchreibenUndLaenge()
{
    QFETCH(int, anfangsLaenge);
    QFETCH(int, satz);
    QFETCH(int, endLaenge);

    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray vorher = musterBytes(anfangsLaenge);
    QVERIFY(dateiSchreiben(name, vorher));

    Dateien dateien(posixDateiSystem(), ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    QCOMPARE(dateien.laenge(1), anfangsLaenge);
    dateien.datensatzSchreiben(1, satz, beispielSatz(satz));
    QCOMPARE(dateien.laenge(1), endLaenge);
    QCOMPARE(dateien.datensatzLesen(1, satz), beispielSatz(satz));

    const qsizetype ab = qsizetype(satz - 1) * SatzLaenge;
    QByteArray erwartet = vorher.left(ab);
    erwartet += QByteArray(ab - erwartet.size(), '\0');
    erwartet += kassenbuchBytes({beispielSatz(satz)});
    erwartet += vorher.mid(erwartet.size());
    QCOMPARE(dateiInhalt(name), erwartet);
}

void FilesTest::satzLesenNachDemEnde_data()
{
    QTest::addColumn<int>("laenge");
    QTest::addColumn<int>("satz");

    QTest::newRow("empty file") << 0 << 1;
    QTest::newRow("partly past the end") << 1018 + 500 << 2;
    QTest::newRow("wholly past the end") << 1018 << 5;
}

void FilesTest::satzLesenNachDemEnde()
{
    QFETCH(int, laenge);
    QFETCH(int, satz);

    const QString name = pfad(QStringLiteral("A.SLV"));
    QVERIFY(dateiSchreiben(name, musterBytes(laenge)));
    Dateien dateien(posixDateiSystem(), ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    QCOMPARE(dateien.datensatzLesen(1, satz), Datensatz());
    QCOMPARE(dateien.laenge(1), laenge);
}

void FilesTest::zurueckgelesenNachWiederoeffnen()
{
    const QString name = pfad(QStringLiteral("A.SLV"));
    {
        Dateien dateien(posixDateiSystem(), ordner());
        dateien.oeffnen(name, dateien.freieNummer(), SatzLaenge);
        for (int satz = 1; satz <= 3; ++satz)
            dateien.datensatzSchreiben(1, satz, beispielSatz(satz));
        dateien.alleSchliessen();
        QVERIFY(!dateien.istOffen(1));
    }
    Dateien dateien(posixDateiSystem(), ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    QCOMPARE(satzAnzahlAusLaenge(dateien.laenge(1)), SatzNr(3));
    for (int satz = 1; satz <= 3; ++satz)
        QCOMPARE(dateien.datensatzLesen(1, satz), beispielSatz(satz));
}

void FilesTest::fehlendeDateiWirdLeerAngelegt()
{
    const QString name = pfad(QStringLiteral("NEU.SLV"));
    Dateien dateien(posixDateiSystem(), ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    QVERIFY(QFileInfo(name).isFile());
    QCOMPARE(dateien.laenge(1), 0);
    QCOMPARE(dateien.name(1), name);
}

void FilesTest::vorhandeneDateiBleibtErhalten()
{
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray inhalt = musterBytes(2035);
    QVERIFY(dateiSchreiben(name, inhalt));
    {
        Dateien dateien(posixDateiSystem(), ordner());
        dateien.oeffnen(name, 1, SatzLaenge);
        dateien.datensatzLesen(1, 1);
        dateien.datensatzLesen(1, 2);
    }
    QCOMPARE(dateiInhalt(name), inhalt);
}

// Read-only access creates nothing, reads what is there and refuses every write.
void FilesTest::nurLesendGeoeffnet()
{
    Dateien dateien(posixDateiSystem(), ordner());
    const QString fehlt = pfad(QStringLiteral("FEHLT.SLV"));
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.oeffnen(fehlt, 1, SatzLaenge, Zugang::NurLesen));
    QVERIFY(!QFileInfo::exists(fehlt));
    QVERIFY(!dateien.istOffen(1));

    const QString name = pfad(QStringLiteral("A.SLV"));
    QVERIFY(kassenbuchSchreiben(name, {beispielSatz(1), beispielSatz(2)}));
    QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray vorher = dateiInhalt(name);
    dateien.oeffnen(name, 1, SatzLaenge, Zugang::NurLesen);
    QVERIFY(dateien.nurLesend(1));
    QCOMPARE(dateien.datensatzLesen(1, 2), beispielSatz(2));
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.datensatzSchreiben(1, 1, beispielSatz(3)));
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.datensatzSchreiben(1, 3, beispielSatz(3)));
    QCOMPARE(dateiInhalt(name), vorher);
}

void FilesTest::bytesLesen_data()
{
    QTest::addColumn<int>("laenge");
    QTest::addColumn<int>("ab");
    QTest::addColumn<int>("verlangt");
    QTest::addColumn<int>("erhalten");

    QTest::newRow("three records at once") << 3 * 1018 << 0 << 3 * 1018 << 3 * 1018;
    QTest::newRow("across the end") << 2 * 1018 + 7 << 1018 << 4 * 1018 << 1018 + 7;
    QTest::newRow("past the end") << 1018 << 2 * 1018 << 1018 << 0;
}

// A reader of many records gets the file's bytes and learns where it ends,
// also when the system hands them over in small pieces.
void FilesTest::bytesLesen()
{
    QFETCH(int, laenge);
    QFETCH(int, ab);
    QFETCH(int, verlangt);
    QFETCH(int, erhalten);

    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray inhalt = musterBytes(laenge);
    QVERIFY(dateiSchreiben(name, inhalt));
    StoerendesDateiSystem system;
    system.setzen(StoerendesDateiSystem::Stoerung::Haeppchen);
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge, Zugang::NurLesen);
    QByteArray ziel(verlangt, '\0');
    QCOMPARE(dateien.bytesLesen(1, ab, ziel.data(), std::size_t(verlangt)), std::size_t(erhalten));
    QCOMPARE(ziel.left(erhalten), inhalt.mid(ab, erhalten));
}

void FilesTest::keineGewoehnlicheDatei_data()
{
    QTest::addColumn<QString>("art");

    QTest::newRow("directory") << "directory";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("path through a regular file") << "through file";
    QTest::newRow("missing directory") << "missing directory";
    QTest::newRow("empty name") << "empty";
    QTest::newRow("file of /proc") << "proc";
    QTest::newRow("file of /sys") << "sys";
}

// Refused at once (a FIFO would block a plain open), nothing created, no
// descriptor left open, the handle still free.
void FilesTest::keineGewoehnlicheDatei()
{
    QFETCH(QString, art);

    QString name;
    if (art == "directory") {
        name = pfad(QStringLiteral("ORDNER.SLV"));
        QVERIFY(QDir().mkdir(name));
    } else if (art == "fifo") {
        name = pfad(QStringLiteral("FIFO.SLV"));
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (art == "device") {
        name = QStringLiteral("/dev/null");
    } else if (art == "through file") {
        QVERIFY(dateiSchreiben(pfad(QStringLiteral("DATEI")), "x"));
        name = pfad(QStringLiteral("DATEI/A.SLV"));
    } else if (art == "missing directory") {
        name = pfad(QStringLiteral("FEHLT/A.SLV"));
    } else if (art == "proc") {
        name = QStringLiteral("/proc/self/status");
    } else if (art == "sys") {
        name = QStringLiteral("/sys/kernel/uevent_seqnum");
    }

    const int deskriptorenVorher = offeneDeskriptoren();
    Dateien dateien(posixDateiSystem(), ordner());
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.oeffnen(name, 1, SatzLaenge));
    QVERIFY(!dateien.istOffen(1));
    QCOMPARE(dateien.freieNummer(), 1);
    QCOMPARE(offeneDeskriptoren(), deskriptorenVorher);
    QCOMPARE(QDir(verzeichnis_->path()).entryList(QDir::Files).filter(QStringLiteral(".SLV")).size(), 0);
}

void FilesTest::zuVieleSaetze_data()
{
    QTest::addColumn<qint64>("laenge");
    QTest::addColumn<bool>("ueberlauf");

    QTest::newRow("32767 records") << qint64(32767) * SatzLaenge << false;
    QTest::newRow("32768 records") << qint64(32768) * SatzLaenge << true;
    QTest::newRow("3 GiB") << (qint64(3) << 30) << true;
}

// Sparse files: the length is taken in 64 bits, never cut to 32.
void FilesTest::zuVieleSaetze()
{
    QFETCH(qint64, laenge);
    QFETCH(bool, ueberlauf);

    const QString name = pfad(QStringLiteral("GROSS.SLV"));
    QVERIFY(duennSchreiben(name, laenge));
    Dateien dateien(posixDateiSystem(), ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    QCOMPARE(dateien.laenge(1), laenge);
    if (ueberlauf) {
        QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, satzAnzahlAusLaenge(dateien.laenge(1)));
    } else {
        QCOMPARE(satzAnzahlAusLaenge(dateien.laenge(1)), SatzNr(32767));
        QCOMPARE(dateien.datensatzLesen(1, 32767).Betrag, Geld());
    }
}

void FilesTest::nummernVergabe()
{
    Dateien dateien(posixDateiSystem(), ordner());
    QCOMPARE(dateien.freieNummer(), 1);
    dateien.oeffnen(pfad(QStringLiteral("A.SLV")), 1, SatzLaenge);
    QCOMPARE(dateien.freieNummer(), 2);
    dateien.oeffnen(pfad(QStringLiteral("B.SLV")), 2, 1);
    QCOMPARE(dateien.freieNummer(), 3);
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.oeffnen(pfad(QStringLiteral("C.SLV")), 2, SatzLaenge));
    QCOMPARE(dateien.name(2), pfad(QStringLiteral("B.SLV")));

    dateien.schliessen(1);
    QVERIFY(!dateien.istOffen(1));
    QVERIFY(dateien.istOffen(2));
    QCOMPARE(dateien.freieNummer(), 1);

    dateien.alleSchliessen();
    QVERIFY(!dateien.istOffen(2));
    QCOMPARE(dateien.freieNummer(), 1);
}

void FilesTest::unbekannteNummer()
{
    Dateien dateien(posixDateiSystem(), ordner());
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.laenge(1));
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.datensatzLesen(1, 1));
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.datensatzSchreiben(1, 1, Datensatz()));
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.schliessen(1));
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.name(1));
}

// How a new ledger is made: one blank byte, which holds no record.
void FilesTest::einBytePerSatzlaengeEins()
{
    const QString name = pfad(QStringLiteral("NEU.SLV"));
    Dateien dateien(posixDateiSystem(), ordner());
    const auto nummer = dateien.freieNummer();
    dateien.oeffnen(name, nummer, 1);
    dateien.bytesSchreiben(nummer, 1, QByteArray(" "));
    dateien.schliessen(nummer);
    QCOMPARE(dateiInhalt(name), QByteArray(" "));
    QCOMPARE(satzAnzahlAusLaenge(QFileInfo(name).size()), SatzNr(0));
}

void FilesTest::schreibfehler_data()
{
    using S = StoerendesDateiSystem::Stoerung;
    using Z = StoerendesDateiSystem::Ziel;
    QTest::addColumn<S>("stoerung");
    QTest::addColumn<Z>("ziel");
    QTest::addColumn<int>("mal");  // failing calls until the fault is gone; 0: it stays
    QTest::addColumn<int>("nach"); // calls it lets pass first
    QTest::addColumn<int>("satz");
    QTest::addColumn<QString>("grund");
    QTest::addColumn<bool>("aufDerPlatte");      // the old bytes are on the disk at once, not only after a reopen
    QTest::addColumn<QList<Weitere>>("weitere"); // faults beside it

    const QString voll = QStringLiteral("kein Platz mehr auf dem Datenträger");
    const QString ea = QStringLiteral("Ein-/Ausgabefehler des Geräts");
    const QList<Weitere> keine;
    QTest::newRow("append, half written then disk full")
        << S::KurzDannVoll << Z::Kassenbuch << 1 << 0 << 3 << voll << true << keine;
    QTest::newRow("append, sync fails") << S::SichernEA << Z::Kassenbuch << 1 << 0 << 3 << ea << true << keine;
    QTest::newRow("append after a partial record")
        << S::KurzDannVoll << Z::Kassenbuch << 1 << 0 << 4 << voll << true << keine;
    QTest::newRow("overwrite, sync fails") << S::SichernEA << Z::Kassenbuch << 1 << 0 << 1 << ea << true << keine;
    QTest::newRow("overwrite, half written, the device keeps failing")
        << S::KurzDannVoll << Z::Kassenbuch << 0 << 0 << 1 << voll << false << keine;
    QTest::newRow("log, disk full") << S::PlatzVoll << Z::Protokoll << 0 << 0 << 1 << voll << true << keine;
    QTest::newRow("log, half written then disk full")
        << S::KurzDannVoll << Z::Protokoll << 0 << 0 << 3 << voll << true << keine;
    QTest::newRow("log, sync fails") << S::SichernEA << Z::Protokoll << 0 << 0 << 3 << ea << true << keine;
    // Its starting state is on the device; the store's entry is not.
    QTest::newRow("log, disk full after its starting state")
        << S::PlatzVoll << Z::Protokoll << 0 << 1 << 2 << voll << true << keine;
    QTest::newRow("log, the store's entry half written, the cut that takes it back fails")
        << S::KurzDannVoll << Z::Protokoll << 0 << 1 << 2 << voll << true
        << QList<Weitere>{{S::KuerzenEA, Z::Protokoll, 1}};
    QTest::newRow("everything full") << S::PlatzVoll << Z::Alle << 0 << 0 << 3 << voll << true << keine;
    QTest::newRow("the folder sync of the new log fails")
        << S::VerzeichnisSichernEA << Z::Protokoll << 0 << 0 << 3 << ea << true << keine;
    // The half record cannot be cut off again: the close takes it back, and
    // the next store of the session does so first.
    QTest::newRow("append, half written, the truncate that takes it back fails")
        << S::KurzDannVoll << Z::Kassenbuch << 1 << 0 << 3 << voll << false
        << QList<Weitere>{{S::KuerzenEA, Z::Kassenbuch}};
    // The ledger is back, the store's entry cannot be cut off the log yet.
    QTest::newRow("overwrite, sync fails, the log cannot be cut back")
        << S::SichernEA << Z::Kassenbuch << 1 << 0 << 1 << ea << true << QList<Weitere>{{S::KuerzenEA, Z::Protokoll}};
    QTest::newRow("append without a log, half written, the truncate fails")
        << S::KurzDannVoll << Z::Kassenbuch << 1 << 0 << 3 << voll << false
        << QList<Weitere>{{S::KuerzenEA, Z::Kassenbuch}, {S::KeinSchreibrecht, Z::Protokoll}};
    QTest::newRow("overwrite without a log, half written, the device keeps failing")
        << S::KurzDannVoll << Z::Kassenbuch << 0 << 0 << 1 << voll << false
        << QList<Weitere>{{S::KeinSchreibrecht, Z::Protokoll}};
}

// A failed store leaves the file as long as it was and every record as it
// was: on the disk once the failure is taken back, and in what the program
// reads at once; its log then leaves the ledger as it was too. After a
// reopen the disk holds the old state in every case, and once the fault is
// gone the same store writes the whole record and logs it.
void FilesTest::schreibfehler()
{
    QFETCH(StoerendesDateiSystem::Stoerung, stoerung);
    QFETCH(StoerendesDateiSystem::Ziel, ziel);
    QFETCH(int, mal);
    QFETCH(int, nach);
    QFETCH(int, satz);
    QFETCH(QString, grund);
    QFETCH(bool, aufDerPlatte);
    QFETCH(QList<Weitere>, weitere);
    StoerendesDateiSystem system;
    const auto stoeren = [&] {
        system.setzen(stoerung, ziel, mal, nach);
        for (const Weitere &w : weitere)
            system.dazu(w.art, w.ziel, w.mal);
    };

    const QString name = pfad(QStringLiteral("A.SLV"));
    QByteArray vorher = kassenbuchBytes({beispielSatz(1), beispielSatz(2)});
    if (satz == 4)
        vorher += musterBytes(SatzLaenge + 300);
    QVERIFY(dateiSchreiben(name, vorher));
    const auto gelesen = [&](Dateien &dateien) {
        QByteArray bytes(vorher.size() + SatzLaenge, '\0');
        bytes.truncate(qsizetype(dateien.bytesLesen(1, 0, bytes.data(), std::size_t(bytes.size()))));
        return bytes;
    };

    {
        Dateien dateien(system, ordner());
        dateien.oeffnen(name, 1, SatzLaenge);
        stoeren();
        try {
            dateien.datensatzSchreiben(1, satz, beispielSatz(9));
            QFAIL("the store did not fail");
        } catch (const DateiFehler &fehler) {
            QVERIFY2(nenntDatei(fehler, name), qPrintable(fehler.meldung()));
            QVERIFY2(fehler.grund().endsWith(grund), qPrintable(fehler.grund()));
        }
        system.setzen(StoerendesDateiSystem::Stoerung::Keine);
        QCOMPARE(dateien.laenge(1), vorher.size());
        QCOMPARE(gelesen(dateien), vorher);
        if (aufDerPlatte && weitere.isEmpty()) {
            QCOMPARE(dateiInhalt(name), vorher);
            QVERIFY(protokollStimmt(dateiInhalt(protokollPfad(name)), vorher));
        } else if (!aufDerPlatte) {
            QVERIFY(dateiInhalt(name) != vorher); // torn until it is taken back
        }
        // The program ends here without another store.
    }
    {
        Dateien dateien(posixDateiSystem(), ordner());
        dateien.oeffnen(name, 1, SatzLaenge);
        dateien.hinweiseAbholen();
        QCOMPARE(dateiInhalt(name), vorher);
        dateien.alleSchliessen();
        QVERIFY(protokollStimmt(dateiInhalt(protokollPfad(name)), vorher));
    }

    // The same failure from the same start, no log yet, then the store once
    // more in the same session.
    QFile::remove(protokollPfad(name));
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    stoeren();
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.datensatzSchreiben(1, satz, beispielSatz(9)));
    system.setzen(StoerendesDateiSystem::Stoerung::Keine);
    dateien.datensatzSchreiben(1, satz, beispielSatz(9));
    QCOMPARE(dateien.datensatzLesen(1, satz), beispielSatz(9));
    const qsizetype ab = qsizetype(satz - 1) * SatzLaenge;
    QByteArray nachher = vorher.left(ab) + kassenbuchBytes({beispielSatz(9)});
    nachher += vorher.mid(nachher.size());
    QCOMPARE(dateiInhalt(name), nachher);
    QCOMPARE(protokollLesen(dateiInhalt(protokollPfad(name))).stand, nachher);
}

void FilesTest::teilschritte_data()
{
    QTest::addColumn<StoerendesDateiSystem::Stoerung>("stoerung");

    QTest::newRow("interrupted reads, writes and syncs") << StoerendesDateiSystem::Stoerung::Unterbrechen;
    QTest::newRow("short reads and writes") << StoerendesDateiSystem::Stoerung::Haeppchen;
}

// Calls interrupted by a signal and transfers of a few bytes at a time are
// no failure: a store into a new ledger, a read, and a store that reads the
// bytes it replaces all go through whole.
void FilesTest::teilschritte()
{
    QFETCH(StoerendesDateiSystem::Stoerung, stoerung);

    const QString name = pfad(QStringLiteral("A.SLV"));
    StoerendesDateiSystem system;
    system.setzen(stoerung);
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    dateien.datensatzSchreiben(1, 1, beispielSatz(1));
    QCOMPARE(dateiInhalt(name), kassenbuchBytes({beispielSatz(1)}));

    QCOMPARE(dateien.datensatzLesen(1, 1), beispielSatz(1));
    dateien.datensatzSchreiben(1, 1, beispielSatz(2));
    QCOMPARE(dateiInhalt(name), kassenbuchBytes({beispielSatz(2)}));
}

void FilesTest::lesefehler_data()
{
    QTest::addColumn<QString>("was");
    QTest::newRow("a record") << "satz";
    QTest::newRow("many records at once") << "bytes";
    QTest::newRow("the old bytes before a store") << "speichern";
}

// A read of the ledger that fails is reported with the file's name and the
// reason and changes nothing: a store whose old bytes cannot be read writes
// nothing, not even a log. Once the fault is gone the same call goes
// through.
void FilesTest::lesefehler()
{
    QFETCH(QString, was);
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray vorher = kassenbuchBytes({beispielSatz(1), beispielSatz(2)});
    QVERIFY(dateiSchreiben(name, vorher));
    StoerendesDateiSystem system;
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    QByteArray gelesen(vorher.size(), '\0');
    const auto aufrufen = [&] {
        if (was == u"satz")
            gelesen = kassenbuchBytes({dateien.datensatzLesen(1, 1), dateien.datensatzLesen(1, 2)});
        else if (was == u"bytes")
            gelesen.truncate(qsizetype(dateien.bytesLesen(1, 0, gelesen.data(), std::size_t(gelesen.size()))));
        else
            dateien.datensatzSchreiben(1, 1, beispielSatz(9));
    };

    system.lesenScheitertAb(0, StoerendesDateiSystem::Ziel::Kassenbuch);
    try {
        aufrufen();
        QFAIL("the read did not fail");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(nenntDatei(fehler, name), qPrintable(fehler.meldung()));
        QCOMPARE(fehler.grund(), systemGrund(EIO));
    }
    QCOMPARE(dateiInhalt(name), vorher);
    QVERIFY(!QFileInfo::exists(protokollPfad(name)));

    system.lesenScheitertAb(-1);
    aufrufen();
    if (was == u"speichern")
        QCOMPARE(dateiInhalt(name), kassenbuchBytes({beispielSatz(9), beispielSatz(2)}));
    else
        QCOMPARE(gelesen, vorher);
}

// A journal that is there but cannot be read may hold a store that was cut
// off: the ledger is not opened for editing, and neither it nor the journal
// is touched; once the journal can be read the open rolls it back.
void FilesTest::unlesbaresJournal()
{
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray alt = kassenbuchBytes({beispielSatz(1), beispielSatz(2)});
    QByteArray zerrissen = alt.left(SatzLaenge) + kassenbuchBytes({beispielSatz(7)}).left(600);
    zerrissen += alt.mid(zerrissen.size());
    QVERIFY(dateiSchreiben(name, zerrissen));
    const QByteArray journal = journalKodieren(
        Vorzustand{SatzLaenge, alt.size(), alt.mid(SatzLaenge), kassenbuchBytes({beispielSatz(7)})});
    QVERIFY(dateiSchreiben(journalPfad(name), journal));

    StoerendesDateiSystem system;
    system.lesenScheitertAb(0, StoerendesDateiSystem::Ziel::Journal);
    Dateien dateien(system, ordner());
    unlesbarAbgewiesen(dateien, name, QStringLiteral("A.SLV-journal"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(dateiInhalt(name), zerrissen);
    QCOMPARE(dateiInhalt(journalPfad(name)), journal);

    system.lesenScheitertAb(-1);
    dateien.oeffnen(name, 1, SatzLaenge);
    QCOMPARE(dateiInhalt(name), alt);
    QVERIFY(!QFileInfo::exists(journalPfad(name)));
}

void FilesTest::unlesbaresProtokoll_data()
{
    QTest::addColumn<qint64>("scheitertAb");
    QTest::newRow("at its first bytes") << 0ll;
    QTest::newRow("past its first block") << qint64(ProtokollBlockLaenge) + 1000;
}

// A log that cannot be read, at its start or as far on as its second block,
// may hold a store to complete: the ledger is not opened for editing and
// neither file is touched; once the log can be read the ledger opens.
void FilesTest::unlesbaresProtokoll()
{
    QFETCH(qint64, scheitertAb);
    const QString name = pfad(QStringLiteral("A.SLV"));
    QList<Datensatz> saetze;
    for (int i = 1; i <= 4200; ++i)
        saetze.append(beispielSatz(i));
    const QByteArray kassenbuch = kassenbuchBytes(saetze);
    const QByteArray log = protokollFuer(kassenbuch);
    QCOMPARE_GT(log.size(), scheitertAb);
    QVERIFY(dateiSchreiben(name, kassenbuch));
    QVERIFY(dateiSchreiben(protokollPfad(name), log));

    StoerendesDateiSystem system;
    system.lesenScheitertAb(off_t(scheitertAb), StoerendesDateiSystem::Ziel::Protokoll);
    Dateien dateien(system, ordner());
    unlesbarAbgewiesen(dateien, name, QStringLiteral("A.SLV.protokoll"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(dateiInhalt(name), kassenbuch);
    QCOMPARE(dateiInhalt(protokollPfad(name)), log);

    system.lesenScheitertAb(-1);
    dateien.oeffnen(name, 1, SatzLaenge);
    QVERIFY(!dateien.nurLesend(1));
    QCOMPARE(dateien.hinweiseAbholen(), QStringList());
}

// An open of the journal that fails for another reason than its rights (too
// many open files, a device error) is no proof that it holds nothing: the
// ledger is not opened for editing and the journal stays.
void FilesTest::journalNichtZuOeffnen()
{
    struct JournalOeffnenScheitert : DateiSystem {
        int oeffnen(const QString &pfad, int flags, mode_t modus) override
        {
            if (pfad.endsWith(u"-journal")) {
                errno = EMFILE;
                return -1;
            }
            return DateiSystem::oeffnen(pfad, flags, modus);
        }
    } system;
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray alt = kassenbuchBytes({beispielSatz(1), beispielSatz(2)});
    const QByteArray neu = kassenbuchBytes({beispielSatz(7)});
    QVERIFY(dateiSchreiben(name, alt.left(SatzLaenge) + neu));
    const QByteArray journal = journalKodieren(Vorzustand{SatzLaenge, alt.size(), alt.mid(SatzLaenge), neu});
    QVERIFY(dateiSchreiben(journalPfad(name), journal));
    Dateien dateien(system, ordner());
    try {
        dateien.oeffnen(name, 1, SatzLaenge);
        QFAIL("a ledger whose journal could not be opened was opened for editing");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(fehler.grund().contains(u"„A.SLV-journal“") && fehler.grund().endsWith(systemGrund(EMFILE)),
                 qPrintable(fehler.grund()));
    }
    QCOMPARE(dateiInhalt(journalPfad(name)), journal);
    QCOMPARE(dateiInhalt(name), alt.left(SatzLaenge) + neu);
}

void FilesTest::journalDekodieren_data()
{
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<bool>("gueltig");
    const QByteArray alt = kassenbuchBytes({beispielSatz(1), beispielSatz(2)});
    const QByteArray neu = kassenbuchBytes({beispielSatz(7)});
    const QByteArray ueberschreiben = journalKodieren(Vorzustand{SatzLaenge, alt.size(), alt.mid(SatzLaenge), neu});
    QTest::newRow("overwrite of record 2") << ueberschreiben << true;
    QTest::newRow("append of record 3") << journalKodieren(Vorzustand{alt.size(), alt.size(), {}, neu}) << true;
    QTest::newRow("record 2 over half a record")
        << journalKodieren(Vorzustand{SatzLaenge, SatzLaenge + 500, alt.mid(SatzLaenge, 500), neu}) << true;
    // The checksum is right, the counts are not those of the lengths.
    QTest::newRow("more old bytes than the file held")
        << journalKodieren(Vorzustand{SatzLaenge, SatzLaenge + 500, alt.mid(SatzLaenge), neu}) << false;
    QTest::newRow("fewer old bytes than the file held")
        << journalKodieren(Vorzustand{SatzLaenge, alt.size(), alt.mid(SatzLaenge, 500), neu}) << false;
    QTest::newRow("old bytes past the end") << journalKodieren(Vorzustand{alt.size(), alt.size(), neu, neu}) << false;
    QTest::newRow("not at a record's place")
        << journalKodieren(Vorzustand{500, alt.size(), alt.mid(500, SatzLaenge), neu}) << false;
    QTest::newRow("past the largest ledger")
        << journalKodieren(Vorzustand{std::int64_t(32767) * SatzLaenge, std::int64_t(32767) * SatzLaenge, {}, neu})
        << false;
    QByteArray gekippt = ueberschreiben;
    gekippt[100] = char(gekippt[100] ^ 1);
    QTest::newRow("a byte changed") << gekippt << false;
    QTest::newRow("cut short") << ueberschreiben.left(JournalLaenge - 1) << false;
    QTest::newRow("one byte more") << ueberschreiben + '\0' << false;
}

// Only a whole, intact journal of a store the program makes decodes, and
// what it gives encodes back to the same bytes.
void FilesTest::journalDekodieren()
{
    QFETCH(QByteArray, inhalt);
    QFETCH(bool, gueltig);
    const std::optional<Vorzustand> v = selvar::journalDekodieren(inhalt);
    QCOMPARE(v.has_value(), gueltig);
    if (v)
        QCOMPARE(journalKodieren(*v), inhalt);
}

// A record read whole and stored unchanged is written after all when the
// file no longer holds all of it: the store is then no repetition.
void FilesTest::unveraendertHinterDemEnde()
{
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray drei = kassenbuchBytes({beispielSatz(1), beispielSatz(2), beispielSatz(3)});
    QVERIFY(dateiSchreiben(name, drei));
    StoerendesDateiSystem system;
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    QCOMPARE(dateien.datensatzLesen(1, 3), beispielSatz(3));
    QVERIFY(QFile::resize(name, drei.size() - 1));
    QVERIFY_THROWS_EXCEPTION(SatzAnzahlGeaendertFehler, dateien.datensatzSchreiben(1, 3, beispielSatz(3)));
    dateien.datensatzSchreiben(1, 3, beispielSatz(3));
    QCOMPARE(system.geschriebenAb, QList<off_t>{2 * SatzLaenge});
    QCOMPARE(dateiInhalt(name), drei);
}

void FilesTest::anlegenOhneVerzeichnisSicherung_data()
{
    QTest::addColumn<int>("satzlaenge");
    QTest::newRow("a ledger") << SatzLaenge;
    QTest::newRow("the new-ledger dialog's file") << 1;
}

// A file the open made, whose entry in the folder cannot be made durable:
// the open fails with the file's name and the reason, and the file is not
// left behind; with the fault gone the same open makes it.
void FilesTest::anlegenOhneVerzeichnisSicherung()
{
    QFETCH(int, satzlaenge);
    const QString name = pfad(QStringLiteral("NEU.SLV"));
    StoerendesDateiSystem system;
    system.setzen(StoerendesDateiSystem::Stoerung::VerzeichnisSichernEA, StoerendesDateiSystem::Ziel::Kassenbuch);
    const int deskriptorenVorher = offeneDeskriptoren();
    Dateien dateien(system, ordner());
    try {
        dateien.oeffnen(name, 1, satzlaenge);
        QFAIL("the open went on although the new file's entry was not made durable");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(nenntDatei(fehler, name), qPrintable(fehler.meldung()));
        QCOMPARE(fehler.grund(), systemGrund(EIO));
        QVERIFY2(fehler.meldung().contains(u"gesichert"), qPrintable(fehler.meldung()));
    }
    QVERIFY(!dateien.istOffen(1));
    QCOMPARE(offeneDeskriptoren(), deskriptorenVorher);
    QVERIFY(!QFileInfo::exists(name));

    system.setzen(StoerendesDateiSystem::Stoerung::Keine);
    dateien.oeffnen(name, 1, satzlaenge);
    QVERIFY(QFileInfo(name).isFile());
}

void FilesTest::meldungen_data()
{
    QTest::addColumn<int>("errnoWert");
    QTest::addColumn<QString>("grund");

    QTest::newRow("ENOENT") << ENOENT << "Datei oder Verzeichnis nicht gefunden";
    QTest::newRow("EACCES") << EACCES << "Zugriff verweigert";
    QTest::newRow("ENOSPC") << ENOSPC << "kein Platz mehr auf dem Datenträger";
    QTest::newRow("unknown") << 4711 << "Systemfehler 4711";
}

void FilesTest::meldungen()
{
    QFETCH(int, errnoWert);
    QFETCH(QString, grund);

    QCOMPARE(systemGrund(errnoWert), grund);
    const DateiFehler fehler(QStringLiteral("100% A.SLV"), QStringLiteral("geöffnet"), systemGrund(errnoWert));
    QCOMPARE(fehler.meldung(), QStringLiteral("Die Datei „100% A.SLV“ konnte nicht geöffnet werden: %1.").arg(grund));
    QCOMPARE(UeberlaufFehler(QStringLiteral("Betrag")).meldung(), QStringLiteral("Überlauf: Betrag"));
}

void FilesTest::schreibgeschuetzt_data()
{
    QTest::addColumn<StoerendesDateiSystem::Stoerung>("stoerung");
    QTest::newRow("no write permission") << StoerendesDateiSystem::Stoerung::KeinSchreibrecht;
    QTest::newRow("read-only mount") << StoerendesDateiSystem::Stoerung::NurLesbarEingehaengt;
}

// A ledger that cannot be opened for writing opens for reading: records
// read, an unchanged record "stored", an edited one refused as read-only,
// and nothing written, not even a log.
void FilesTest::schreibgeschuetzt()
{
    QFETCH(StoerendesDateiSystem::Stoerung, stoerung);
    const QString name = pfad(QStringLiteral("A.SLV"));
    QVERIFY(kassenbuchSchreiben(name, {beispielSatz(1), beispielSatz(2)}));
    const QByteArray vorher = dateiInhalt(name);

    StoerendesDateiSystem system;
    system.setzen(stoerung);
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    QVERIFY(dateien.nurLesend(1));
    QVERIFY(dateien.hinweiseAbholen().isEmpty()); // said where the name is shown, not in a box
    QCOMPARE(dateien.datensatzLesen(1, 2), beispielSatz(2));
    dateien.datensatzSchreiben(1, 2, beispielSatz(2));
    try {
        dateien.datensatzSchreiben(1, 2, beispielSatz(7));
        QFAIL("an edited record was stored into a read-only ledger");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(nenntDatei(fehler, name), qPrintable(fehler.meldung()));
        QVERIFY2(fehler.grund().contains(u"schreibgeschützt und nur zum Lesen geöffnet"), qPrintable(fehler.grund()));
    }
    QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.datensatzSchreiben(1, 3, beispielSatz(3)));
    dateien.alleSchliessen();
    QCOMPARE(dateiInhalt(name), vorher);
    QCOMPARE(QDir(verzeichnis_->path()).entryList(QDir::Files), QStringList{QStringLiteral("A.SLV")});
}

// One program edits a ledger at a time: a second open of it finds it
// locked (also in the same process), reads it and stores nothing, and
// says so once. The new-ledger dialog's handle of record length 1 takes no
// lock and still gives the blank byte to the very ledger that is open.
void FilesTest::gesperrt()
{
    const QString name = pfad(QStringLiteral("A.SLV"));
    QVERIFY(kassenbuchSchreiben(name, {beispielSatz(1), beispielSatz(2)}));
    Dateien erstes(posixDateiSystem(), ordner());
    erstes.oeffnen(name, 1, SatzLaenge);
    QVERIFY(!erstes.nurLesend(1));

    Dateien zweites(posixDateiSystem(), ordner());
    zweites.oeffnen(name, 1, SatzLaenge);
    QVERIFY(zweites.nurLesend(1));
    const QStringList hinweise = zweites.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY(hinweise.first().contains(name) && hinweise.first().contains(u"anderen Programm"));
    try {
        zweites.datensatzSchreiben(1, 2, beispielSatz(8));
        QFAIL("a record was stored into a ledger that another program edits");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(fehler.grund().contains(u"solange ein anderes Programm sie bearbeitet"), qPrintable(fehler.grund()));
    }

    erstes.datensatzSchreiben(1, 2, beispielSatz(9));
    QCOMPARE(zweites.datensatzLesen(1, 2), beispielSatz(9)); // it reads what the first stores
    QCOMPARE(dateiInhalt(name), kassenbuchBytes({beispielSatz(1), beispielSatz(9)}));
    erstes.alleSchliessen();
    zweites.alleSchliessen();
    Dateien drittes(posixDateiSystem(), ordner());
    drittes.oeffnen(name, 1, SatzLaenge);
    QVERIFY(!drittes.nurLesend(1));

    const QString leer = pfad(QStringLiteral("LEER.SLV"));
    drittes.oeffnen(leer, 2, SatzLaenge);
    drittes.oeffnen(leer, 3, 1);
    QVERIFY(!drittes.nurLesend(3));
    drittes.bytesSchreiben(3, 1, QByteArray(" "));
    drittes.schliessen(3);
    QCOMPARE(dateiInhalt(leer), QByteArray(" "));
    QCOMPARE(drittes.laenge(2), 1);
}

// Where no log can be made beside a writable ledger, stores go ahead
// unlogged and unprotected, and that is said once.
void FilesTest::protokollUnmoeglich()
{
    const QString name = pfad(QStringLiteral("A.SLV"));
    QVERIFY(kassenbuchSchreiben(name, {beispielSatz(1)}));
    StoerendesDateiSystem system;
    system.setzen(StoerendesDateiSystem::Stoerung::KeinSchreibrecht, StoerendesDateiSystem::Ziel::Protokoll);
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    dateien.datensatzSchreiben(1, 1, beispielSatz(5));
    dateien.datensatzSchreiben(1, 2, beispielSatz(6));
    const QStringList hinweise = dateien.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"„A.SLV.protokoll“") && hinweise.first().contains(u"Absturz"),
             qPrintable(hinweise.first()));
    QCOMPARE(dateiInhalt(name), kassenbuchBytes({beispielSatz(5), beispielSatz(6)}));
    QVERIFY(!QFileInfo::exists(protokollPfad(name)));
}

void FilesTest::liegengebliebenesJournal_data()
{
    QTest::addColumn<int>("satz"); // the record whose store was cut off
    QTest::addColumn<bool>("intakt");
    QTest::addColumn<QString>("hinweis"); // what the rollback's note says of the record
    QTest::newRow("overwrite of record 2") << 2 << true << QStringLiteral("Satz 2 steht wieder so");
    QTest::newRow("append of record 3") << 3 << true
                                        << QStringLiteral(
                                               "Satz 3, der dabei angefügt werden sollte, ist wieder entfernt");
    QTest::newRow("journal with a wrong checksum") << 2 << false << QString();
}

// A journal that a cut-off store left: a reader leaves it alone and reads
// the ledger as its rollback will leave it; the next program that opens the
// ledger for editing rolls it back and says so, and from then on the
// reader follows the file. A journal that is not intact is removed, and the
// ledger stays as it is.
void FilesTest::liegengebliebenesJournal()
{
    QFETCH(int, satz);
    QFETCH(bool, intakt);
    QFETCH(QString, hinweis);
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray alt = kassenbuchBytes({beispielSatz(1), beispielSatz(2)});
    const qsizetype ab = qsizetype(satz - 1) * SatzLaenge;
    QByteArray zerrissen = alt.left(ab) + kassenbuchBytes({beispielSatz(7)}).left(600);
    zerrissen += alt.mid(zerrissen.size());
    QVERIFY(dateiSchreiben(name, zerrissen));
    QByteArray journal = journalKodieren(
        Vorzustand{ab, alt.size(), alt.mid(ab, SatzLaenge), kassenbuchBytes({beispielSatz(7)})});
    if (!intakt)
        journal[40] = char(journal[40] ^ 1);
    QVERIFY(dateiSchreiben(journalPfad(name), journal));
    const QByteArray erwartet = intakt ? alt : zerrissen;

    Dateien leser(posixDateiSystem(), ordner());
    leser.oeffnen(name, 1, SatzLaenge, Zugang::NurLesen);
    QCOMPARE(gesehen(leser), erwartet);
    QCOMPARE(gesehen(leser) != dateiInhalt(name), intakt); // a journal pending shows its rollback
    if (intakt) {
        try {
            leser.datensatzSchreiben(1, 1, beispielSatz(4));
            QFAIL("a reader stored a record");
        } catch (const DateiFehler &fehler) {
            QVERIFY2(fehler.grund().contains(u"„A.SLV-journal“"), qPrintable(fehler.grund()));
        }
    }
    QCOMPARE(dateiInhalt(journalPfad(name)), journal);
    QCOMPARE(dateiInhalt(name), zerrissen);

    Dateien bearbeiter(posixDateiSystem(), ordner());
    bearbeiter.oeffnen(name, 1, SatzLaenge);
    const QStringList hinweise = bearbeiter.hinweiseAbholen();
    QCOMPARE(hinweise.size(), intakt ? 1 : 0);
    if (intakt)
        QVERIFY2(hinweise.first().contains(hinweis), qPrintable(hinweise.first()));
    QCOMPARE(dateiInhalt(name), erwartet);
    QVERIFY(!QFileInfo::exists(journalPfad(name)));
    QCOMPARE(gesehen(leser), dateiInhalt(name)); // no journal pending any more
    QCOMPARE(gesehen(leser), erwartet);

    bearbeiter.datensatzSchreiben(1, 1, beispielSatz(5));
    QCOMPARE(leser.datensatzLesen(1, 1), beispielSatz(5));
}

// A link to a file that is not there says so, and nothing is made.
void FilesTest::verweisInsLeere()
{
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QString ziel = pfad(QStringLiteral("FEHLT.SLV"));
    QVERIFY(QFile::link(ziel, name));
    for (const Zugang zugang : {Zugang::LesenUndSchreiben, Zugang::NurLesen}) {
        Dateien dateien(posixDateiSystem(), ordner());
        try {
            dateien.oeffnen(name, 1, SatzLaenge, zugang);
            QFAIL("a dangling link opened");
        } catch (const DateiFehler &fehler) {
            QCOMPARE(fehler.grund(), QStringLiteral("die Datei, auf die die symbolische Verknüpfung zeigt, fehlt"));
        }
    }
    QVERIFY(!QFileInfo::exists(ziel));
}

void FilesTest::nurLesendOhneSchreibDeskriptor_data()
{
    QTest::addColumn<QString>("warum");
    QTest::addColumn<Schreibschutz>("schutz");
    QTest::newRow("locked by another program") << "gesperrt" << Schreibschutz::Gesperrt;
    QTest::newRow("a journal that does not fit") << "journal" << Schreibschutz::JournalPasstNicht;
    QTest::newRow("a journal pending that may not be written") << "journalOhneRecht" << Schreibschutz::OhneSchreibrecht;
}

// A program that may only read a ledger holds no descriptor that could
// write it; the program that edits it holds one.
void FilesTest::nurLesendOhneSchreibDeskriptor()
{
    QFETCH(QString, warum);
    QFETCH(Schreibschutz, schutz);
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray alt = kassenbuchBytes({beispielSatz(1), beispielSatz(2)});
    QVERIFY(dateiSchreiben(name, alt));
    Dateien erstes(posixDateiSystem(), ordner());
    if (warum == u"gesperrt") {
        erstes.oeffnen(name, 1, SatzLaenge);
    } else {
        const QByteArray neu = kassenbuchBytes({beispielSatz(7)});
        const bool passt = warum == u"journalOhneRecht";
        QVERIFY(dateiSchreiben(name, passt ? alt.left(SatzLaenge) + neu : alt));
        const QString journal = journalPfad(name);
        QVERIFY(dateiSchreiben(
            journal, journalKodieren(Vorzustand{SatzLaenge, alt.size(), passt ? alt.mid(SatzLaenge) : neu, neu})));
        QCOMPARE(::chmod(QFile::encodeName(journal).constData(), 0444), 0);
    }
    const int vorher = schreibendeDeskriptoren(name);
    StoerendesDateiSystem system;
    if (warum == u"journalOhneRecht")
        system.setzen(StoerendesDateiSystem::Stoerung::KeinSchreibrecht, StoerendesDateiSystem::Ziel::Journal);
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    QCOMPARE(dateien.schreibschutz(1), schutz);
    QCOMPARE(schreibendeDeskriptoren(name), vorher);
    QCOMPARE(dateien.datensatzLesen(1, 1), beispielSatz(1));
}

void FilesTest::verknuepfungAmProtokoll_data()
{
    QTest::addColumn<bool>("vorDerErstenSpeicherung");
    QTest::addColumn<bool>("zweiterName");
    QTest::newRow("a link to another file put at its name before the first store") << true << false;
    QTest::newRow("a link to another file put in place of the log kept open") << false << false;
    QTest::newRow("a second name given to the log kept open") << false << true;
}

// A hard link at the log's name (O_NOFOLLOW stops only symbolic ones) is
// never written through: the other file keeps its bytes, the stores go
// ahead without a log, and that is said once.
void FilesTest::verknuepfungAmProtokoll()
{
    QFETCH(bool, vorDerErstenSpeicherung);
    QFETCH(bool, zweiterName);
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QString journal = protokollPfad(name);
    const QString andere = pfad(QStringLiteral("ANDERE.TXT"));
    QVERIFY(kassenbuchSchreiben(name, {beispielSatz(1), beispielSatz(2)}));
    QVERIFY(dateiSchreiben(andere, "nur meins"));
    Dateien dateien(posixDateiSystem(), ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    if (!vorDerErstenSpeicherung)
        dateien.datensatzSchreiben(1, 1, beispielSatz(5));
    if (zweiterName) {
        QCOMPARE(::link(QFile::encodeName(journal).constData(), QFile::encodeName(andere + "2").constData()), 0);
    } else {
        QFile::remove(journal);
        QCOMPARE(::link(QFile::encodeName(andere).constData(), QFile::encodeName(journal).constData()), 0);
    }
    const QString zweiter = zweiterName ? andere + "2" : andere;
    const QByteArray vorher = dateiInhalt(zweiter);
    dateien.datensatzSchreiben(1, 2, beispielSatz(6));
    dateien.datensatzSchreiben(1, 3, beispielSatz(7));
    const QStringList hinweise = dateien.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"„A.SLV.protokoll“"), qPrintable(hinweise.first()));
    dateien.alleSchliessen();
    QCOMPARE(dateiInhalt(zweiter), vorher);
    QCOMPARE(dateiInhalt(name).mid(SatzLaenge), kassenbuchBytes({beispielSatz(6), beispielSatz(7)}));
}

// The zeros ahead of the log's next entries are renewed when the program
// waits, never by a store: once fewer than half of them are left, synced,
// and only zeros after the entries; the stores then leave the log's length.
void FilesTest::vorratErneuert()
{
    const QString name = pfad(QStringLiteral("A.SLV"));
    QVERIFY(kassenbuchSchreiben(name, {beispielSatz(1)}));
    Dateien dateien(posixDateiSystem(), ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    dateien.datensatzSchreiben(1, 1, beispielSatz(2));
    const QByteArray eintraege = dateiInhalt(protokollPfad(name));
    dateien.vorratErneuern(1);
    const QByteArray erneuert = dateiInhalt(protokollPfad(name));
    QVERIFY(erneuert.size() >= eintraege.size() + 128 * 1024);
    QCOMPARE(erneuert.left(eintraege.size()), eintraege);
    QVERIFY(erneuert.sliced(eintraege.size()).count('\0') == erneuert.size() - eintraege.size());
    dateien.vorratErneuern(1);
    QCOMPARE(dateiInhalt(protokollPfad(name)).size(), erneuert.size());
    for (int i = 0; i < 20; ++i)
        dateien.datensatzSchreiben(1, 1, beispielSatz(3 + i % 2));
    QCOMPARE(dateiInhalt(protokollPfad(name)).size(), erneuert.size());
    QVERIFY(protokollStimmt(dateiInhalt(protokollPfad(name)), dateiInhalt(name)));
}

void FilesTest::speicherungInSchritten_data()
{
    QTest::addColumn<bool>("protokollDa");
    QTest::addColumn<int>("nullen"); // kept ahead behind the log's entries
    QTest::addColumn<int>("satz");
    QTest::addColumn<QStringList>("aufrufe");
    // The ledger's identity, length and stamp, the check that it is still
    // the file at its path and the record's old bytes; the log's check that
    // it is still the file at its path (the file it holds known since the
    // open); at the end the ledger's new stamp.
    const QStringList vorher{"fstat K", "stat K", "pread K"};
    const QStringList amPfad{"lstat P"};
    const QStringList eintragUndSatz{"pwrite P", "fdatasync P", "pwrite K", "fdatasync K", "fstat K"};
    // Where no zeros are ahead the entry makes the file longer: new ones
    // come only when the program waits (vorratErneuern).
    QTest::newRow("overwrite, into the zeros kept ahead") << true << 4096 << 2 << vorher + amPfad + eintragUndSatz;
    QTest::newRow("overwrite, no zeros ahead") << true << 0 << 2 << vorher + amPfad + eintragUndSatz;
    // Nothing to read past the end.
    QTest::newRow("append, into the zeros kept ahead")
        << true << 4096 << 4 << vorher.first(2) + amPfad + eintragUndSatz;
    QTest::newRow("the first store, which makes the log")
        << false << 0 << 2
        << vorher + QStringList{"open P",      "fstat K",  "pread K",     "pwrite P",
                                "fdatasync P", "pwrite P", "fdatasync P", "fsync folder"}
               + eintragUndSatz;
}

// Exactly these calls, in this order: the log's entry on the device before
// the record is written, two syncs once the log has begun (the first write
// of a log syncs its write header on its own), nothing of the journal of
// earlier versions.
void FilesTest::speicherungInSchritten()
{
    QFETCH(bool, protokollDa);
    QFETCH(int, nullen);
    QFETCH(int, satz);
    QFETCH(QStringList, aufrufe);
    struct Aufzeichnung : DateiSystem {
        QStringList aufrufe;
        QMap<int, QString> ziele;
        bool an = false;
        static QString zielAm(const QString &pfad)
        {
            return pfad.endsWith(u".protokoll") ? QStringLiteral("P") : pfad.endsWith(u"-journal") ? "J" : "K";
        }
        void merken(const QString &aufruf, const QString &ziel)
        {
            if (an)
                aufrufe.append(aufruf + u' ' + ziel);
        }
        int oeffnen(const QString &pfad, int flags, mode_t modus) override
        {
            merken(QStringLiteral("open"), zielAm(pfad));
            const int fd = DateiSystem::oeffnen(pfad, flags, modus);
            ziele[fd] = zielAm(pfad);
            return fd;
        }
        ssize_t lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab) override
        {
            const ssize_t n = DateiSystem::lesenAb(fd, ziel, laenge, ab);
            if (n > 0) // the read that finds the end is the system's, not the store's
                merken(QStringLiteral("pread"), ziele[fd]);
            return n;
        }
        ssize_t schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab) override
        {
            merken(QStringLiteral("pwrite"), ziele[fd]);
            return DateiSystem::schreibenAb(fd, quelle, laenge, ab);
        }
        int datenSichern(int fd) override
        {
            merken(QStringLiteral("fdatasync"), ziele[fd]);
            return DateiSystem::datenSichern(fd);
        }
        int kuerzen(int fd, off_t laenge) override
        {
            merken(QStringLiteral("ftruncate"), ziele[fd]);
            return DateiSystem::kuerzen(fd, laenge);
        }
        int status(int fd, struct stat *ziel) override
        {
            merken(QStringLiteral("fstat"), ziele[fd]);
            return DateiSystem::status(fd, ziel);
        }
        int verzeichnisSichern(const QString &pfad) override
        {
            merken(QStringLiteral("fsync"), QStringLiteral("folder"));
            return DateiSystem::verzeichnisSichern(pfad);
        }
        int loeschen(const QString &pfad) override
        {
            merken(QStringLiteral("unlink"), zielAm(pfad));
            return DateiSystem::loeschen(pfad);
        }
        int pfadStatus(const QString &pfad, struct stat *ziel) override
        {
            merken(QStringLiteral("stat"), zielAm(pfad));
            return DateiSystem::pfadStatus(pfad, ziel);
        }
        int linkStatus(const QString &pfad, struct stat *ziel) override
        {
            merken(QStringLiteral("lstat"), zielAm(pfad));
            return DateiSystem::linkStatus(pfad, ziel);
        }
    } system;
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray drei = kassenbuchBytes({beispielSatz(1), beispielSatz(2), beispielSatz(3)});
    QVERIFY(dateiSchreiben(name, drei));
    if (protokollDa)
        QVERIFY(
            dateiSchreiben(protokollPfad(name), protokollFuer(drei, 0, dateiKennung(name)) + QByteArray(nullen, '\0')));
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    system.an = true;
    dateien.datensatzSchreiben(1, satz, beispielSatz(9));
    QCOMPARE(system.aufrufe, aufrufe);
    QCOMPARE(protokollLesen(dateiInhalt(protokollPfad(name))).stand, dateiInhalt(name));
}

void FilesTest::sicherungVorDerLetztenSpeicherung_data()
{
    using Stoerung = StoerendesDateiSystem::Stoerung;
    QTest::addColumn<bool>("geschlossen");
    QTest::addColumn<Stoerung>("stoerung"); // of the first open's write of the log
    QTest::newRow("after the ledger was closed") << true << Stoerung::Keine;
    QTest::newRow("closed, the disk full at the next open") << true << Stoerung::PlatzVoll;
    QTest::newRow("closed, the disk full within the next open's write") << true << Stoerung::KurzDannVoll;
    QTest::newRow("closed, the next open's sync failing") << true << Stoerung::SichernEA;
    QTest::newRow("after a crash") << false << Stoerung::Keine;
}

// A copy of the ledger from just before its last store put in its place:
// after a close that is a change made outside, and the copy stays byte for
// byte, also where the first open cannot log it (it is refused, and the log
// keeps its closing mark); after a crash (the log not closed) the last
// store may have been cut short, and the open completes it.
void FilesTest::sicherungVorDerLetztenSpeicherung()
{
    using Stoerung = StoerendesDateiSystem::Stoerung;
    QFETCH(bool, geschlossen);
    QFETCH(Stoerung, stoerung);
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray sicherung = kassenbuchBytes({beispielSatz(1), beispielSatz(2)});
    const QByteArray gespeichert = kassenbuchBytes({beispielSatz(1), beispielSatz(9)});
    QVERIFY(dateiSchreiben(name, sicherung));
    QByteArray offenesProtokoll;
    {
        Dateien dateien(posixDateiSystem(), ordner());
        dateien.oeffnen(name, 1, SatzLaenge);
        dateien.datensatzSchreiben(1, 2, beispielSatz(9));
        offenesProtokoll = dateiInhalt(protokollPfad(name));
    }
    const QByteArray geschlossenesProtokoll = dateiInhalt(protokollPfad(name));
    const Protokollinhalt zu = protokollLesen(geschlossenesProtokoll);
    QVERIFY(zu.abgeschlossen);
    if (!geschlossen)
        QVERIFY(dateiSchreiben(protokollPfad(name), offenesProtokoll));
    QVERIFY(dateiSchreiben(name, sicherung));

    if (stoerung != Stoerung::Keine) {
        StoerendesDateiSystem system;
        system.setzen(stoerung, StoerendesDateiSystem::Ziel::Protokoll);
        Dateien dateien(system, ordner());
        QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.oeffnen(name, 1, SatzLaenge));
        const QByteArray danach = dateiInhalt(protokollPfad(name));
        QCOMPARE(danach.left(qsizetype(zu.gueltigeLaenge)), geschlossenesProtokoll.left(qsizetype(zu.gueltigeLaenge)));
        QVERIFY(protokollLesen(danach).abgeschlossen);
        QCOMPARE(dateiInhalt(name), sicherung);
    }
    Dateien dateien(posixDateiSystem(), ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    const QStringList hinweise = dateien.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(geschlossen ? u"Satz 2 geändert" : u"Satz 2 steht jetzt so"),
             qPrintable(hinweise.first()));
    QCOMPARE(dateiInhalt(name), geschlossen ? sicherung : gespeichert);
    QCOMPARE(protokollLesen(dateiInhalt(protokollPfad(name))).stand, dateiInhalt(name));
}

void FilesTest::unterbrocheneSpeicherungImProtokoll_data()
{
    QTest::addColumn<int>("satz");
    QTest::addColumn<int>(
        "geschrieben"); // bytes of the record that reached the ledger (the two differ in their first 25)
    QTest::newRow("overwrite of record 2, nothing written") << 2 << 0;
    QTest::newRow("overwrite of record 2, torn") << 2 << 5;
    QTest::newRow("append of record 3, torn") << 3 << 600;
    QTest::newRow("append of record 5, past a gap, nothing written") << 5 << 0;
    QTest::newRow("append of record 5, past a gap, torn") << 5 << 600;
}

// A store whose entry reached the log and whose record did not reach the
// ledger whole: a reader shows the records as the store leaves them and
// says so, the ledger and the log stay as they are; the next program that
// opens it for editing completes the store, says so, and the reader then
// follows the file.
void FilesTest::unterbrocheneSpeicherungImProtokoll()
{
    QFETCH(int, satz);
    QFETCH(int, geschrieben);
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray alt = kassenbuchBytes({beispielSatz(1), beispielSatz(2)});
    const QByteArray neu = kassenbuchBytes({beispielSatz(7)});
    const qsizetype ab = qsizetype(satz - 1) * SatzLaenge;
    QByteArray nachher = alt.left(ab).leftJustified(ab, '\0') + neu;
    nachher += alt.mid(nachher.size());
    QByteArray protokoll = protokollFuer(alt);
    const Protokollinhalt anfang = protokollLesen(protokoll);
    QByteArray summe = anfang.letzteSumme;
    protokoll += eintragKodieren(Eintrag{anfang.naechsteNr, 0, satz,
                                         ab < alt.size() ? Aenderungsart::Geaendert : Aenderungsart::Angefuegt, 0,
                                         nachher.size(), alt.mid(ab, SatzLaenge), neu},
                                 summe, summe);
    QCOMPARE(protokollLesen(protokoll).stand, nachher);
    QByteArray datei = alt;
    if (geschrieben > 0) {
        datei = alt.left(ab).leftJustified(ab, '\0') + neu.left(geschrieben);
        datei += alt.mid(datei.size());
    }
    QVERIFY(dateiSchreiben(name, datei));
    QVERIFY(dateiSchreiben(protokollPfad(name), protokoll));

    Dateien leser(posixDateiSystem(), ordner());
    leser.oeffnen(name, 1, SatzLaenge, Zugang::NurLesen);
    QCOMPARE(gesehen(leser), nachher);
    QStringList hinweise = leser.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"„A.SLV.protokoll“") && hinweise.first().contains(u"unterbrochene"),
             qPrintable(hinweise.first()));
    QCOMPARE(dateiInhalt(name), datei);
    QCOMPARE(dateiInhalt(protokollPfad(name)), protokoll);

    Dateien bearbeiter(posixDateiSystem(), ordner());
    bearbeiter.oeffnen(name, 1, SatzLaenge);
    hinweise = bearbeiter.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(QStringLiteral("Satz %1 steht jetzt so").arg(satz)),
             qPrintable(hinweise.first()));
    QCOMPARE(dateiInhalt(name), nachher);
    QCOMPARE(dateiInhalt(protokollPfad(name)), protokoll);
    QCOMPARE(gesehen(leser), nachher);
    bearbeiter.datensatzSchreiben(1, 1, beispielSatz(5));
    QCOMPARE(leser.datensatzLesen(1, 1), beispielSatz(5));
    QCOMPARE(protokollLesen(dateiInhalt(protokollPfad(name))).stand, dateiInhalt(name));
}

// Another program changes the bytes of records 1 and 2 in place while the
// ledger is open, and then record 2 is stored: the change is logged before
// the store's entry, so that the chain holds, it is said once, and the next
// open finds the log and the ledger in step.
void FilesTest::ausserhalbWaehrendOffen()
{
    const QString name = pfad(QStringLiteral("A.SLV"));
    QVERIFY(kassenbuchSchreiben(name, {beispielSatz(1), beispielSatz(2), beispielSatz(3)}));
    Dateien dateien(posixDateiSystem(), ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    dateien.datensatzSchreiben(1, 3, beispielSatz(6));
    QVERIFY(satzSchreibenAn(name, 1, beispielSatz(7)));
    QVERIFY(satzSchreibenAn(name, 2, beispielSatz(8)));
    dateien.datensatzSchreiben(1, 2, beispielSatz(9));
    QStringList hinweise = dateien.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"Satz 1 und 2 geändert") && hinweise.first().contains(u"„A.SLV.protokoll“"),
             qPrintable(hinweise.first()));
    const QByteArray nachher = kassenbuchBytes({beispielSatz(7), beispielSatz(9), beispielSatz(6)});
    QCOMPARE(dateiInhalt(name), nachher);
    const Protokollinhalt inhalt = protokollLesen(dateiInhalt(protokollPfad(name)));
    QCOMPARE(inhalt.ende, Protokollinhalt::Ende::Ganz);
    QCOMPARE(inhalt.stand, nachher);
    dateien.alleSchliessen();

    dateien.oeffnen(name, 1, SatzLaenge);
    QVERIFY(dateien.hinweiseAbholen().isEmpty());
    QVERIFY(!dateien.nurLesend(1));
}

void FilesTest::ausserhalbVorSpeicherungUndAbschluss_data()
{
    QTest::addColumn<bool>("vorher");           // record 2 stored before the change
    QTest::addColumn<QString>("aenderung");     // by another program (ausserhalbAendern); empty: none
    QTest::addColumn<bool>("speichern");        // then record 3 stored; otherwise only the close
    QTest::addColumn<bool>("protokollVoll");    // the log's writes fail from the change on
    QTest::addColumn<QStringList>("eintraege"); // after the starting state
    QTest::addColumn<bool>("ganzGelesen");      // the ledger read whole after the change
    QTest::addColumn<bool>("abgeschlossen");

    const QString r1 = QStringLiteral("record 1");
    const QString behalten = QStringLiteral("record 1, mtime kept");
    const QStringList aussen{"außerhalb geändert 1"};
    QTest::newRow("nothing changed after an own store, a store")
        << true << QString() << true << false << QStringList{"geändert 2", "geändert 3"} << false << true;
    QTest::newRow("nothing changed, the close")
        << false << QString() << false << false << QStringList() << false << true;
    QTest::newRow("record 1 in place, a store")
        << false << r1 << true << false << aussen + QStringList{"geändert 3"} << true << true;
    QTest::newRow("record 1 in place, the close") << false << r1 << false << false << aussen << true << true;
    QTest::newRow("record 1 after an own store, a store")
        << true << r1 << true << false << QStringList{"geändert 2", "außerhalb geändert 1", "geändert 3"} << true
        << true;
    QTest::newRow("record 1 after an own store, the close")
        << true << r1 << false << false << QStringList{"geändert 2", "außerhalb geändert 1"} << true << true;
    QTest::newRow("size and mtime kept, a store")
        << false << behalten << true << false << aussen + QStringList{"geändert 3"} << true << true;
    QTest::newRow("size and mtime kept, the close") << false << behalten << false << false << aussen << true << true;
    QTest::newRow("only touched, a store")
        << false << QStringLiteral("touched") << true << false << QStringList{"geändert 3"} << true << true;
    QTest::newRow("record 4 appended, the store refused")
        << false << QStringLiteral("record 4 appended") << true << false << QStringList{"außerhalb angefügt 4"} << true
        << true;
    QTest::newRow("record 1 in place, the log full at the close")
        << false << r1 << false << true << QStringList() << true << false;
}

// A change another program makes while the ledger is open goes into the
// log before the next store's entry and before the closing mark, and is
// said once; a mark follows only a state that equals the ledger. Where the
// file's stamp did not change, neither a store nor the close reads it whole.
void FilesTest::ausserhalbVorSpeicherungUndAbschluss()
{
    QFETCH(bool, vorher);
    QFETCH(QString, aenderung);
    QFETCH(bool, speichern);
    QFETCH(bool, protokollVoll);
    QFETCH(QStringList, eintraege);
    QFETCH(bool, ganzGelesen);
    QFETCH(bool, abgeschlossen);
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray drei = kassenbuchBytes({beispielSatz(1), beispielSatz(2), beispielSatz(3)});
    QVERIFY(dateiSchreiben(name, drei));
    QVERIFY(dateiSchreiben(protokollPfad(name), protokollFuer(drei)));
    StoerendesDateiSystem system;
    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge);
    if (vorher)
        dateien.datensatzSchreiben(1, 2, beispielSatz(5));
    if (!aenderung.isEmpty())
        QVERIFY(ausserhalbAendern(name, aenderung));
    if (protokollVoll)
        system.setzen(StoerendesDateiSystem::Stoerung::PlatzVoll, StoerendesDateiSystem::Ziel::Protokoll);
    system.gelesenAb.clear();
    if (speichern && aenderung == u"record 4 appended")
        QVERIFY_THROWS_EXCEPTION(SatzAnzahlGeaendertFehler, dateien.datensatzSchreiben(1, 3, beispielSatz(6)));
    else if (speichern)
        dateien.datensatzSchreiben(1, 3, beispielSatz(6));
    // Logged when found: a refused store too leaves the log in step.
    if (speichern)
        QCOMPARE(protokollLesen(dateiInhalt(protokollPfad(name))).stand, dateiInhalt(name));
    dateien.alleSchliessen();
    QCOMPARE(system.gelesenAb.contains(0), ganzGelesen);

    QStringList gefunden;
    const Protokollinhalt inhalt = protokollLesen(dateiInhalt(protokollPfad(name)), [&](const Eintrag &e) {
        if (e.art != Aenderungsart::Ausgangsstand)
            gefunden.append(aenderungsartText(e.art) + u' ' + QString::number(e.satz));
    });
    QCOMPARE(gefunden, eintraege);
    QCOMPARE(inhalt.ende, Protokollinhalt::Ende::Ganz);
    QCOMPARE(inhalt.abgeschlossen, abgeschlossen);
    if (inhalt.abgeschlossen)
        QCOMPARE(inhalt.stand, dateiInhalt(name));
    const QStringList hinweise = dateien.hinweiseAbholen();
    const bool aussenProtokolliert = !eintraege.filter(QStringLiteral("außerhalb")).isEmpty();
    QCOMPARE(hinweise.size(), aussenProtokolliert ? 1 : 0);
    if (aussenProtokolliert)
        QVERIFY2(hinweise.first().contains(u"außerhalb von Selvar verändert"), qPrintable(hinweise.first()));
}

void FilesTest::protokollMitLoch_data()
{
    QTest::addColumn<bool>("nurLesen");
    QTest::newRow("for editing") << false;
    QTest::newRow("only to be read") << true;
}

// A log followed by a hole up to 1 GiB, the most a log may be, zeros kept
// ahead that take no room: it is read as far as its entries go and not
// through the hole, the ledger opens as the log leaves it, and the next
// store's entry goes into the hole.
void FilesTest::protokollMitLoch()
{
    QFETCH(bool, nurLesen);
    struct Protokolllesungen : DateiSystem {
        QList<int> protokolle;
        std::int64_t gelesen = 0;
        int oeffnen(const QString &pfad, int flags, mode_t modus) override
        {
            const int fd = DateiSystem::oeffnen(pfad, flags, modus);
            if (pfad.endsWith(u".protokoll"))
                protokolle.append(fd);
            return fd;
        }
        ssize_t lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab) override
        {
            const ssize_t n = DateiSystem::lesenAb(fd, ziel, laenge, ab);
            if (protokolle.contains(fd) && n > 0)
                gelesen += n;
            return n;
        }
    } system;
    const QString name = pfad(QStringLiteral("A.SLV"));
    const QByteArray drei = kassenbuchBytes({beispielSatz(1), beispielSatz(2), beispielSatz(3)});
    const qint64 laenge = qint64(1) << 30;
    QVERIFY(dateiSchreiben(name, drei));
    const QByteArray log = protokollFuer(drei, 0, dateiKennung(name));
    QVERIFY(dateiSchreiben(protokollPfad(name), log));
    QVERIFY(QFile::resize(protokollPfad(name), laenge));

    Dateien dateien(system, ordner());
    dateien.oeffnen(name, 1, SatzLaenge, nurLesen ? Zugang::NurLesen : Zugang::LesenUndSchreiben);
    QCOMPARE(dateien.hinweiseAbholen(), QStringList());
    QCOMPARE(dateien.nurLesend(1), nurLesen);
    QCOMPARE(gesehen(dateien), drei);
    QCOMPARE_GE(system.gelesen, log.size());
    QCOMPARE_LT(system.gelesen, 2 * ProtokollBlockLaenge); // a block, not the hole
    if (nurLesen)
        return;
    dateien.datensatzSchreiben(1, 2, beispielSatz(9));
    dateien.alleSchliessen();
    QCOMPARE(QFileInfo(protokollPfad(name)).size(), laenge);
    QFile danach(protokollPfad(name));
    QVERIFY(danach.open(QIODevice::ReadOnly));
    const Protokollinhalt inhalt = protokollLesen(danach.read(64 * 1024));
    QCOMPARE(inhalt.ende, Protokollinhalt::Ende::Ganz);
    QVERIFY(inhalt.abgeschlossen);
    QCOMPARE(inhalt.stand, dateiInhalt(name));
}

QTEST_APPLESS_MAIN(FilesTest)
#include "files_test.moc"
