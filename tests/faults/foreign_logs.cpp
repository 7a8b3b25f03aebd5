// Files at the change log's name that are not the program's own log, in a
// folder that every user may write (mode 1777), as the user nobody: each
// stays as it is, the ledger opens for editing, its stores go ahead without
// a log, and the user reads once which file is in the way. The window
// after a crash, with the ledger as the crash left it or replaced by a
// backup, and while another program appends records.

#include "faults_test.h"

#include "child_process.h"
#include "fault_fixture.h"
#include "ui/answering_messages.h"
#include "ui/main_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace stoerprobe;

namespace {

const QString Kasse = QStringLiteral("KASSE.SLV");
const QString Opfer = QStringLiteral("OPFER.TXT");
constexpr uid_t Niemand = 65534;

// What lies at a path: its kind, owner and bytes or link target.
QByteArray abbild(const QString &pfad)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
        return "fehlt";
    QByteArray art = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(st.st_uid) + ' '
                   + QByteArray::number(qint64(st.st_nlink)) + ' ';
    if (S_ISLNK(st.st_mode))
        return art + QFile::symLinkTarget(pfad).toUtf8();
    if (S_ISREG(st.st_mode))
        return art + QCryptographicHash::hash(dateiInhalt(pfad), QCryptographicHash::Sha256).toHex();
    return art;
}

bool besitzerSetzen(const QString &pfad, uid_t besitzer)
{
    return ::lchown(QFile::encodeName(pfad).constData(), besitzer, gid_t(besitzer)) == 0;
}

// Puts the row's file at the log's name; the ledger and OPFER.TXT belong to
// wer, the log's file too unless it is another user's.
bool pflanzen(const QString &zeile, const QString &ordner, uid_t wer)
{
    const QDir d(ordner);
    const QString protokoll = protokollPfad(d.filePath(Kasse));
    const QByteArray kasse = modell::verketten(dreiSaetze());
    bool gut = dateiSchreiben(d.filePath(Kasse), kasse) && dateiSchreiben(d.filePath(Opfer), "geheim\n")
            && ::chmod(QFile::encodeName(d.filePath(Kasse)).constData(), 0600) == 0;
    uid_t besitzer = wer;
    if (zeile == u"ein anderes Kassenbuch") {
        gut = gut && dateiSchreiben(protokoll, modell::verketten({dreiSaetze()[2], dreiSaetze()[0]}));
    } else if (zeile == u"ein Text") {
        gut = gut && dateiSchreiben(protokoll, "Einkaufsliste\nBrot\n");
    } else if (zeile == u"20 MB") {
        gut = gut && dateiSchreiben(protokoll, QByteArray(20 << 20, 'z'));
    } else if (zeile == u"eine leere Datei eines anderen Benutzers") {
        gut = gut && dateiSchreiben(protokoll, {});
        besitzer = 0;
    } else if (zeile == u"ein Protokoll dieses Kassenbuchs eines anderen Benutzers") {
        gut = gut && dateiSchreiben(protokoll, protokollFuer(kasse))
           && ::chmod(QFile::encodeName(protokoll).constData(), 0644) == 0;
        besitzer = 0;
    } else if (zeile == u"ein FIFO") {
        gut = gut && ::mkfifo(QFile::encodeName(protokoll).constData(), 0600) == 0;
    } else if (zeile == u"eine symbolische Verknüpfung") {
        gut = gut && QFile::link(d.filePath(Opfer), protokoll);
    } else if (zeile == u"eine harte Verknüpfung") {
        gut = gut
           && ::link(QFile::encodeName(d.filePath(Opfer)).constData(), QFile::encodeName(protokoll).constData()) == 0;
    }
    if (::geteuid() != 0)
        return gut;
    return gut && besitzerSetzen(d.filePath(Kasse), wer) && besitzerSetzen(d.filePath(Opfer), wer)
        && besitzerSetzen(protokoll, besitzer);
}

// Stops the program for good at its first write into a ledger, after the
// log's entry of that store has reached the device: the moment of a crash.
class HaltVorDemSatz : public DateiSystem {
public:
    explicit HaltVorDemSatz(Bericht &bericht) : bericht_(bericht) {}
    int oeffnen(const QString &pfad, int flags, mode_t modus) override
    {
        const int fd = DateiSystem::oeffnen(pfad, flags, modus);
        if (fd >= 0 && pfad.endsWith(u".SLV"))
            kassenbuch_ = fd;
        return fd;
    }
    ssize_t schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab) override
    {
        if (fd == kassenbuch_) {
            bericht_.melden("PROTOKOLL");
            for (;;)
                ::pause();
        }
        return DateiSystem::schreibenAb(fd, quelle, laenge, ab);
    }

private:
    Bericht &bericht_;
    int kassenbuch_ = -1;
};

QString beschriftung(Selvar &fenster, const char *name)
{
    return fenster.findChild<QLabel *>(QLatin1String(name))->text();
}

void tippen(Selvar &fenster, const char *feld, const QString &text)
{
    auto *zeile = fenster.findChild<QLineEdit *>(QLatin1String(feld));
    zeile->setFocus();
    zeile->selectAll();
    QTest::keyClicks(zeile, text);
}

void klicken(Selvar &fenster, const char *knopf)
{
    fenster.findChild<QPushButton *>(QLatin1String(knopf))->click();
}

// The user's session on the ledger: it opens for editing, says once which
// file is in the way, and stores; empty when all went so.
QString bearbeiten(const QString &ordner)
{
    Editor e(posixDateiSystem(), ordner, festerTag);
    oeffnen(e, Kasse);
    if (e.dateien().nurLesend(e.global().DateiNr))
        return QStringLiteral("opened read-only");
    const QStringList hinweise = e.hinweiseAbholen();
    if (hinweise.size() != 1 || !hinweise.first().contains(u"„KASSE.SLV.protokoll“"))
        return QStringLiteral("notes: ") + hinweise.join(u" | ");
    eintippen(e);
    e.minus();
    e.pos1();
    if (!e.hinweiseAbholen().isEmpty())
        return QStringLiteral("said twice");
    e.herunterfahren();
    return {};
}

} // namespace

void Stoerfaelle::fremdesAmProtokoll_data()
{
    QTest::addColumn<QString>("zeile");
    for (const char *zeile : {"ein anderes Kassenbuch", "ein Text", "20 MB", "eine leere Datei eines anderen Benutzers",
                              "ein Protokoll dieses Kassenbuchs eines anderen Benutzers", "ein FIFO",
                              "eine symbolische Verknüpfung", "eine harte Verknüpfung"})
        QTest::newRow(zeile) << QString::fromUtf8(zeile);
}

void Stoerfaelle::fremdesAmProtokoll()
{
    QFETCH(QString, zeile);
    QTemporaryDir verzeichnis;
    const QString ordner = verzeichnis.path();
    QCOMPARE(::chmod(QFile::encodeName(ordner).constData(), 01777), 0);
    const bool root = istRoot();
    if (!root && zeile.contains(u"anderen Benutzers"))
        QSKIP("another user's file needs root to be made");
    QVERIFY(pflanzen(zeile, ordner, root ? Niemand : ::geteuid()));
    const QString protokoll = protokollPfad(QDir(ordner).filePath(Kasse));
    const QByteArray vorher = abbild(protokoll);
    const QByteArray opferVorher = abbild(QDir(ordner).filePath(Opfer));

    if (!root) {
        QCOMPARE(bearbeiten(ordner), QString());
    } else {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv is missing; cannot run as another user");
        // A copy of this program that nobody may run, beside the files.
        const QString kopie = QDir(ordner).filePath(QStringLiteral("pruefer"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), kopie));
        QCOMPARE(::chmod(QFile::encodeName(kopie).constData(), 0555), 0);
        const QByteArray ausgabe = alsNobodyPruefen(setpriv, kopie, ordner, QStringLiteral("SELVAR_FREMDES_PROTOKOLL"),
                                                    QStringLiteral("fremdesAmProtokollAlsNobody"));
        QVERIFY2(ausgabe.isEmpty(), ausgabe.constData());
    }
    QCOMPARE(abbild(protokoll), vorher);
    QCOMPARE(abbild(QDir(ordner).filePath(Opfer)), opferVorher);
    QCOMPARE(dateiInhalt(QDir(ordner).filePath(Kasse)),
             modell::verketten({dreiSaetze()[0], dreiSaetze()[1], Eingetippt}));
}

void Stoerfaelle::fremdesAmProtokollAlsNobody()
{
    const QString ordner = qEnvironmentVariable("SELVAR_FREMDES_PROTOKOLL");
    if (ordner.isEmpty())
        QSKIP("runs as the unprivileged user started by fremdesAmProtokoll");
    QCOMPARE(bearbeiten(ordner), QString());
}

void Stoerfaelle::fensterNachAbsturz_data()
{
    QTest::addColumn<bool>("sicherung");
    QTest::newRow("the ledger as the crash left it") << false;
    QTest::newRow("a backup copied over the ledger") << true;
}

// A crash in the middle of a store, after its entry reached the log, then
// the user starts the program: it completes the store and says so. Where
// the user first copied a backup over the ledger, the store is not applied
// to it: the backup stays byte for byte and opens for editing, and the
// window says once that the file was changed outside and that the log now
// holds those changes.
void Stoerfaelle::fensterNachAbsturz()
{
    QFETCH(bool, sicherung);
    QTemporaryDir verzeichnis;
    const QString standard = verzeichnis.filePath(StandardKassenbuch);
    const QString protokoll = protokollPfad(standard);
    QVERIFY(selvar::dateiSchreiben(standard, modell::verketten(dreiSaetze())));
    const KindErgebnis kind = imKindAusfuehren(
        [&](Bericht &bericht) {
            HaltVorDemSatz system(bericht);
            Editor e(system, verzeichnis.path(), festerTag);
            e.start();
            eintippen(e);
            e.minus();
        },
        [](const QList<QByteArray> &zeilen) { return zeilen.last() == "PROTOKOLL"; }, 20000);
    QVERIFY2(kind.getoetet, kind.zeilen.join('\n').constData());
    QCOMPARE(selvar::dateiInhalt(standard), modell::verketten(dreiSaetze()));
    const QByteArray gespeichert = modell::verketten({dreiSaetze()[0], dreiSaetze()[1], Eingetippt});
    QCOMPARE(protokollLesen(selvar::dateiInhalt(protokoll)).stand, gespeichert);

    const QByteArray danach = sicherung ? modell::verketten({dreiSaetze()[0], dreiSaetze()[1]}) : gespeichert;
    if (sicherung)
        QVERIFY(selvar::dateiSchreiben(standard, danach));
    {
        AntwortendeMeldungen meldungen;
        Selvar fenster(Umgebung{posixDateiSystem(), verzeichnis.path(), meldungen, QLocale::c(), festerTag});
        // The box at start waits until the window stands on the screen.
        fenster.show();
        QTRY_COMPARE(meldungen.gezeigt.size(), 1);
        const QString text = meldungen.gezeigt.first().text;
        if (sicherung)
            QVERIFY2(text.contains(u"außerhalb von Selvar verändert") && text.contains(u"Satz 3 entfernt")
                         && text.contains(u"„SELVAR.SLV.protokoll“"),
                     qPrintable(text));
        else
            QVERIFY2(text.contains(u"abgeschlossen") && text.contains(u"Satz 3"), qPrintable(text));
        QCOMPARE(beschriftung(fenster, "TXT_Datei"), StandardKassenbuch);
        QCOMPARE(beschriftung(fenster, "CtlSatzNr"), sicherung ? QStringLiteral("2 / 2") : QStringLiteral("3 / 3"));
    }
    QCOMPARE(selvar::dateiInhalt(standard), danach);
    QCOMPARE(protokollLesen(selvar::dateiInhalt(protokoll)).stand, danach);

    AntwortendeMeldungen meldungen;
    Selvar fenster(Umgebung{posixDateiSystem(), verzeichnis.path(), meldungen, QLocale::c(), festerTag});
    fenster.show();
    QTest::qWait(50);
    QVERIFY2(meldungen.gezeigt.isEmpty(), qPrintable(meldungen.gezeigt.value(0).text));
    QCOMPARE(selvar::dateiInhalt(standard), danach);
}

// Another program appends two records while the window is open on three
// and the user types a fourth: its store is refused with a message, the
// typed record stays in the fields and becomes record 6, and the next "+"
// stores it after the other program's records, which stay.
void Stoerfaelle::fensterFremdesAnhaengen()
{
    QTemporaryDir verzeichnis;
    const QString standard = verzeichnis.filePath(StandardKassenbuch);
    QVERIFY(selvar::dateiSchreiben(standard, modell::verketten(dreiSaetze())));
    AntwortendeMeldungen meldungen;
    Selvar fenster(Umgebung{posixDateiSystem(), verzeichnis.path(), meldungen, QLocale::c(), festerTag});
    fenster.show();
    klicken(fenster, "CtlPlus");
    QCOMPARE(beschriftung(fenster, "CtlSatzNr"), QStringLiteral("4 / 4"));
    tippen(fenster, "CtlEin", QStringLiteral("42"));

    const QList<QByteArray> fremde = {modell::satz(u"10.01.2024", 10000, u"von draußen"),
                                      modell::satz(u"11.01.2024", -20000, u"auch von draußen")};
    QFile datei(standard);
    QVERIFY(datei.open(QIODevice::Append));
    QVERIFY(datei.write(modell::verketten(fremde)) == 2 * SatzLaenge);
    datei.close();

    klicken(fenster, "CtlPlus");
    QCOMPARE(meldungen.gezeigt.size(), 1);
    QVERIFY2(meldungen.gezeigt.first().text.contains(u"anderes Programm hat Datensätze angefügt")
                 && meldungen.gezeigt.first().text.contains(u"Satz 6"),
             qPrintable(meldungen.gezeigt.first().text));
    QCOMPARE(beschriftung(fenster, "CtlSatzNr"), QStringLiteral("6 / 6"));
    QCOMPARE(fenster.findChild<QLineEdit *>(QStringLiteral("CtlEin"))->text(), QStringLiteral("42"));
    QCOMPARE(selvar::dateiInhalt(standard), modell::verketten(dreiSaetze() + fremde));

    klicken(fenster, "CtlPlus");
    QCOMPARE(meldungen.gezeigt.size(), 1);
    QCOMPARE(beschriftung(fenster, "CtlSatzNr"), QStringLiteral("7 / 7"));
    QCOMPARE(selvar::dateiInhalt(standard).left(5 * SatzLaenge), modell::verketten(dreiSaetze() + fremde));
    QCOMPARE(gespeicherterSatz(standard, 6).Betrag, Geld::ausZehntausendsteln(420000));
}
