// A ledger's settings file: the lines the user writes, and which files at
// its path are read at all (a link, a FIFO, another user's file, a file
// swapped in between the look and the open, a failing read).

#include "store/settings_file.h"

#include "store/ledger_file.h"

#include "ledger/errors.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/ledger_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace selvar;

namespace {

// Each value is a state of the settings path that dateien() builds in its switch, and
// dateien_data() pairs it with the expected outcome. The three Zwischendurch values start from a
// good file and change it only when it is being opened. A new value needs both a row and a case.
enum class Lage {
    Fehlt,
    Eigene,
    DesKassenbuchBesitzers,      // not the running user's
    NichtDesKassenbuchBesitzers, // the running user's
    Verknuepfung,                // a link to a good settings file
    Fifo,
    Ordner,
    ZwischendurchErsetzt,    // another file moved there after the look
    ZwischendurchVerknuepft, // a link put there after the look
    ZwischendurchFifo,       // a FIFO put there after the look
    Lesefehler,
    OeffnenVerweigert,
    GroessteLaenge,
    ZuGross,
    Fehlerhaft,
};

// The failing file system, and besides: a file owner it shows in place of
// the real one, something done to the settings file just before it is
// opened, an open refused; and the descriptors left open.
class Einstellungssystem : public StoerendesDateiSystem {
public:
    // Put into the result of successful status calls, so a test can act out a foreign owner
    // without the right to change one. It applies to whatever path or descriptor is asked about,
    // the ledger included. Unset, the real owner shows.
    std::optional<uid_t> besitzerZeigen;
    // Runs once, at the next open of a settings path, and before oeffnenFehler is looked at.
    std::function<void()> vorDemOeffnen;
    // The errno value for a refused open of a settings file; 0 lets the open through.
    int oeffnenFehler = 0;
    // Filled by oeffnen() and emptied by schliessen(). What is left after a read is a descriptor
    // that the reader did not close.
    QSet<int> offen;

    // Only paths ending in ".einstellungen" meet the hook and the refusal; the ledger and other
    // files go straight to the base class. As the hook runs right before the real open, a status
    // taken earlier by path describes the file from before the swap.
    int oeffnen(const QString &pfad, int flags, mode_t modus) override
    {
        if (pfad.endsWith(QStringLiteral(".einstellungen"))) {
            // std::exchange empties the member before the function runs, so a second open of the
            // settings file would not repeat the swap. The old function lives on as a temporary
            // until its call is done.
            if (vorDemOeffnen)
                std::exchange(vorDemOeffnen, nullptr)();
            // Fails the way open(2) does, with -1 and errno set. No descriptor comes into being,
            // so none is noted in offen.
            if (oeffnenFehler != 0) {
                errno = oeffnenFehler;
                return -1;
            }
        }
        const int fd = StoerendesDateiSystem::oeffnen(pfad, flags, modus);
        if (fd >= 0)
            offen.insert(fd);
        return fd;
    }
    int schliessen(int fd) override
    {
        // Taken out whether or not the close succeeds: the set shows that a close was asked for.
        // The system may hand out the same number again at a later open, which then inserts it
        // anew.
        offen.remove(fd);
        return StoerendesDateiSystem::schliessen(fd);
    }
    int linkStatus(const QString &pfad, struct stat *ziel) override
    {
        // The inner call is an argument, so it has filled ziel before gezeigt() changes the owner
        // in it. status() goes the same way, so a look by path and one by descriptor show the same
        // owner.
        return gezeigt(StoerendesDateiSystem::linkStatus(pfad, ziel), ziel);
    }
    int status(int fd, struct stat *ziel) override { return gezeigt(StoerendesDateiSystem::status(fd, ziel), ziel); }

private:
    int gezeigt(int ergebnis, struct stat *ziel) const
    {
        // After a failed call ziel holds nothing to rely on and is left alone. Otherwise only the
        // owner changes; device, inode, kind and size stay real, so a swapped file can still be
        // told from the first one.
        if (ergebnis == 0 && besitzerZeigen)
            ziel->st_uid = *besitzerZeigen;
        return ergebnis;
    }
};

bool fifoMachen(const QString &pfad)
{
    // mkfifo fails if something already lies at the path, so a caller that wants to replace a file
    // must remove it first.
    return ::mkfifo(QFile::encodeName(pfad).constData(), 0600) == 0;
}

// ziel is what the link points to, pfad is where the link is made. Like mkfifo, symlink does not
// replace an existing entry.
bool verknuepfen(const QString &ziel, const QString &pfad)
{
    return ::symlink(QFile::encodeName(ziel).constData(), QFile::encodeName(pfad).constData()) == 0;
}

// "2 Kassenbuch=ja; 3 "Einzahlung Bank"=1360": the lines as the parser gave them.
QString zeilenText(const std::vector<Einstellungszeile> &zeilen)
{
    QStringList teile;
    for (const Einstellungszeile &z : zeilen) {
        // The quotation marks are put back so that a quoted key and a plain one with the same
        // letters give different texts.
        const QString schluessel = z.inAnfuehrungszeichen ? u'"' + z.schluessel + u'"' : z.schluessel;
        // The three texts go in with one arg() call, so a "%1" within a key or value would not be
        // filled by a later one.
        teile.append(QStringLiteral("%1 %2=%3").arg(QString::number(z.zeile), schluessel, z.wert));
    }
    return teile.join(QStringLiteral("; "));
}

// "SKR03 Zahlung 1000 Ein 8400 Aus 4980 Berater 1001 Mandant 1; 7 Porto 4910
// Betrieb": what settings give the accounts, the rules with their lines.
QString kontierungText(const Einstellungen &e)
{
    QStringList teile;
    if (e.kontenrahmen)
        teile.append(kontenrahmenName(*e.kontenrahmen));
    // The order here is the order in the expected texts. Numbers that are not set become empty
    // strings, which the loop below leaves out together with their word.
    const std::pair<const char *, QString> konten[] = {
        {"Zahlung", e.zahlungskonto},
        {"Ein", e.einnahmen},
        {"Aus", e.ausgaben},
        {"Berater", e.beraternummer ? QString::number(*e.beraternummer) : QString()},
        {"Mandant", e.mandantennummer ? QString::number(*e.mandantennummer) : QString()}};
    for (const auto &[wort, konto] : konten)
        if (!konto.isEmpty())
            teile.append(QLatin1String(wort) + u' ' + konto);
    // The first entry holds the chart and the accounts even when there are none. Settings with
    // rules only therefore begin with the separator, as in "; 1 Porto Ausland 4910 Betrieb; 2
    // porto 4920 Betrieb".
    QStringList regeln{teile.join(u' ')};
    for (const Kontierungsregel &r : e.regeln)
        regeln.append(
            QStringLiteral("%1 %2 %3 %4").arg(QString::number(r.zeile), r.text, r.konto, bewegungsartName(r.art)));
    return regeln.size() == 1 && regeln.first().isEmpty() ? QString() : regeln.join(QStringLiteral("; "));
}

} // namespace

Q_DECLARE_METATYPE(Lage)

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in this order. A slot ending in _data fills the table for the
    // slot of the same name, which then runs once for each row.
    void texte_data();
    void texte();
    void inhaber();
    void kontierung_data();
    void kontierung();
    void zeilen();
    void nebenDerEchtenDatei();
    void dateien_data();
    void dateien();
};

// Rows with an error text give false for "kassenbuch" merely to fill the column, since texte()
// compares it only after a successful parse. Line numbers in the messages start at 1 and count
// blank lines and comments.
void SettingsTest::texte_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("kassenbuch");
    QTest::addColumn<QString>("fehler"); // in the message; empty: none

    QTest::newRow("empty") << QByteArray() << false << QString();
    QTest::newRow("comments and blank lines only")
        << QByteArray("# Kassenbuch = ja\n\n \t \n   # eingerückt\n") << false << QString();
    QTest::newRow("ja") << QByteArray("Kassenbuch = ja\n") << true << QString();
    // No line break at the end: the last line counts without one.
    QTest::newRow("nein") << QByteArray("Kassenbuch=nein") << false << QString();
    QTest::newRow("blanks, tabs and CR LF around")
        << QByteArray("# Kasse\r\n \tKassenbuch\t =  ja \r\n\r\n") << true << QString();
    QTest::newRow("comment after the value") << QByteArray("Kassenbuch = ja # die Kasse\n") << true << QString();
    // The mark's three bytes come right before the key. Were they kept, they would be part of it
    // and the key would be unknown.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFKassenbuch = ja\n") << true << QString();

    QTest::newRow("no =") << QByteArray("# Kasse\nKassenbuch ja\n") << false
                          << "Zeile 2 fehlerhaft: auf den Schlüssel folgt kein „=“";
    // The comment is cut off before the "=" is looked for, so just "Kassenbuch" is left of the
    // line.
    QTest::newRow("= only in the comment")
        << QByteArray("Kassenbuch # = ja") << false << "Zeile 1 fehlerhaft: auf den Schlüssel folgt kein „=“";
    QTest::newRow("no key") << QByteArray("Kassenbuch = ja\n  = nein") << false
                            << "Zeile 2 fehlerhaft: vor dem „=“ fehlt der Schlüssel";
    QTest::newRow("empty quoted key") << QByteArray("\"\" = ja") << false
                                      << "Zeile 1 fehlerhaft: vor dem „=“ fehlt der Schlüssel";
    QTest::newRow("no value") << QByteArray("Kassenbuch =   # ja") << false
                              << "Zeile 1 fehlerhaft: nach dem „=“ fehlt der Wert";
    // The expected text stops within the list of known keys, so keys named after „Zahlungskonto“
    // do not affect this row.
    QTest::newRow("unknown key") << QByteArray("\n\nFarbe = blau\n") << false
                                 << "Zeile 3 fehlerhaft: der Schlüssel „Farbe“ ist unbekannt (bekannt: „Kassenbuch“, "
                                    "„Inhaber“, „Kontenrahmen“, „Zahlungskonto“";
    QTest::newRow("key in small letters")
        << QByteArray("kassenbuch = ja") << false << "Zeile 1 fehlerhaft: der Schlüssel „kassenbuch“ ist unbekannt";
    // Quotation marks make the key a rule's text even where it spells a setting's name, so "ja" is
    // judged as an account and not as a yes.
    QTest::newRow("quoted text, a rule and not the key")
        << QByteArray("\"Kassenbuch\" = ja") << false
        << "Zeile 1 fehlerhaft: die Regel „Kassenbuch“ nennt ein Konto aus 4 bis 8 Ziffern und danach wahlweise "
           "„Betrieb“, „Privat“ oder „Geldtransit“, nicht „ja“";
    QTest::newRow("quote not closed") << QByteArray("\"Einzahlung Bank = 1360") << false
                                      << "Zeile 1 fehlerhaft: das Anführungszeichen vor dem Schlüssel wird nicht "
                                         "geschlossen";
    QTest::newRow("text between quoted key and =")
        << QByteArray("\"Einzahlung\" Bank = 1360") << false << "Zeile 1 fehlerhaft: auf den Schlüssel folgt kein „=“";
    QTest::newRow("given twice") << QByteArray("Kassenbuch = ja\n# noch einmal\nKassenbuch = ja\n") << false
                                 << "Zeile 3 fehlerhaft: der Schlüssel „Kassenbuch“ steht schon in Zeile 1";
    QTest::newRow("Ja") << QByteArray("Kassenbuch = Ja") << false
                        << "Zeile 1 fehlerhaft: „Kassenbuch“ ist „ja“ oder „nein“, nicht „Ja“";
    // The line is split at its first "="; what follows, a further "=" included, is the value.
    QTest::newRow("a second =") << QByteArray("Kassenbuch = ja = nein") << false
                                << "Zeile 1 fehlerhaft: „Kassenbuch“ ist „ja“ oder „nein“, nicht „ja = nein“";
    // The literal is split because a hex escape takes in every hex digit after it: "\xDFe" would
    // be read as one escape. The row also shows that the bytes of a comment must be valid UTF-8.
    QTest::newRow("Latin-1 in a comment") << QByteArray("Kassenbuch = ja\n# Gr\xFC\xDF"
                                                        "e\n")
                                          << false << "Zeile 2 fehlerhaft: sie ist kein gültiges UTF-8";
    // E2 opens a sequence of three bytes, and the text ends after the second.
    QTest::newRow("a cut UTF-8 sequence")
        << QByteArray("Kassenbuch = ja # Kasse \xE2\x82") << false << "Zeile 1 fehlerhaft: sie ist kein gültiges UTF-8";
}

void SettingsTest::texte()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, kassenbuch);
    QFETCH(QString, fehler);
    // A "%" in the name must not be taken for a placeholder.
    const QString datei = QStringLiteral("K%1.SLV.einstellungen");
    // Either way out is checked against the row: a text taken although an error was expected fails
    // in the try block, an error that was not expected fails in the handler and shows its message.
    try {
        const Einstellungen einstellungen = einstellungenAusText(text, datei);
        QVERIFY2(fehler.isEmpty(), "the text was taken");
        QCOMPARE(einstellungen.kassenbuch, kassenbuch);
    } catch (const Fehler &f) {
        QVERIFY2(!fehler.isEmpty(), qPrintable(f.meldung()));
        // The file name goes in as a single argument, so its own "%1" stays as it is and the
        // message has to begin with „K%1.SLV.einstellungen“ unchanged.
        QVERIFY2(f.meldung().startsWith(QStringLiteral("In der Einstellungsdatei „%1“ ist ").arg(datei))
                     && f.meldung().contains(fehler),
                 qPrintable(f.meldung()));
    }
}

// The owner's text as written, up to a comment; none by default.
void SettingsTest::inhaber()
{
    QCOMPARE(einstellungenAusText("Kassenbuch = ja\n", u"K.SLV.einstellungen"_qs).inhaber, QString());
    // The value starts after the first "=", so "Weg 1 = Hof" stays whole, while the blanks around
    // the value and before "#" are dropped.
    const Einstellungen e = einstellungenAusText("Inhaber =  Jörg Muster, Weg 1 = Hof, 12345 Ort  # Laden\n",
                                                 u"K.SLV.einstellungen"_qs);
    QCOMPARE(e.inhaber, u"Jörg Muster, Weg 1 = Hof, 12345 Ort"_qs);
    QVERIFY(!e.kassenbuch);
}

// One column serves both outcomes: kontierung() takes an expected text that starts with "Zeile" as
// part of an error message, and anything else as the complete result. A good row must therefore
// not start with that word.
void SettingsTest::kontierung_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("ergebnis"); // kontierungText, or the part of the error

    QTest::newRow("none") << QByteArray("Kassenbuch = ja\n") << QString();
    QTest::newRow("a cash book in SKR03")
        << QByteArray("# Kontierung für KASSE.SLV\n"
                      "Kassenbuch = ja\n"
                      "Kontenrahmen = SKR03\n"
                      "Zahlungskonto = 1000\n"
                      "Einnahmen = 8400\n"
                      "Ausgaben = 4980\n"
                      "\"Einzahlung Bank\" = 1360 Geldtransit\n"
                      "\"Privatentnahme\" = 1800 Privat\n"
                      "\"Porto\" = 4910\n")
        << "SKR03 Zahlung 1000 Ein 8400 Aus 4980; 7 Einzahlung Bank 1360 Geldtransit; 8 Privatentnahme 1800 Privat; "
           "9 Porto 4910 Betrieb";
    // The double blanks around "Bank" in the result belong to the quoted text, which is not
    // trimmed.
    QTest::newRow("SKR04, the kind named, blanks and tabs, = and # in a text")
        << QByteArray("Kontenrahmen = SKR04\n"
                      "\"Miete = Büro #3\"\t=\t 6310 \t Betrieb # Kommentar\n"
                      "\" Bank \" = 1800 Geldtransit\n")
        << "SKR04; 2 Miete = Büro #3 6310 Betrieb; 3  Bank  1800 Geldtransit";
    // Both accounts have eight digits, as accounts in one file must agree in length. The adviser's
    // number with four digits and the client's with five are not held to that.
    QTest::newRow("eight digits, and the tax adviser's numbers at their bounds")
        << QByteArray("Zahlungskonto = 12000000\nBeraternummer = 1001\nMandantennummer = 99999\n"
                      "\"Kasse\" = 10000000 Geldtransit\n")
        << "Zahlung 12000000 Berater 1001 Mandant 99999; 4 Kasse 10000000 Geldtransit";
    QTest::newRow("the upper and lower bounds")
        << QByteArray("Beraternummer = 9999999\nMandantennummer = 1\n") << "Berater 9999999 Mandant 1";
    // A later rule is refused when its text contains an earlier one's, since the earlier would
    // match first. Here it is the other way round: "porto" can still match a description without
    // "Ausland".
    QTest::newRow("a later rule that holds an earlier one's text in no case")
        << QByteArray("\"Porto Ausland\" = 4910\n\"porto\" = 4920\n")
        << "; 1 Porto Ausland 4910 Betrieb; 2 porto 4920 Betrieb";

    QTest::newRow("an unknown chart") << QByteArray("\nKontenrahmen = SKR05\n")
                                      << "Zeile 2 fehlerhaft: „Kontenrahmen“ ist „SKR03“ oder „SKR04“, nicht „SKR05“";
    QTest::newRow("a chart in small letters")
        << QByteArray("Kontenrahmen = skr03") << "Zeile 1 fehlerhaft: „Kontenrahmen“ ist „SKR03“ oder „SKR04“";
    QTest::newRow("three digits") << QByteArray("Zahlungskonto = 100")
                                  << "Zeile 1 fehlerhaft: „Zahlungskonto“ ist ein Konto aus 4 bis 8 Ziffern, nicht "
                                     "„100“";
    QTest::newRow("nine digits") << QByteArray("Einnahmen = 840000000")
                                 << "Zeile 1 fehlerhaft: „Einnahmen“ ist ein Konto aus 4 bis 8 Ziffern";
    QTest::newRow("not a number") << QByteArray("Ausgaben = 49x0")
                                  << "Zeile 1 fehlerhaft: „Ausgaben“ ist ein Konto aus 4 bis 8 Ziffern, nicht „49x0“";
    QTest::newRow("accounts of two lengths")
        << QByteArray("Zahlungskonto = 1000\n\nEinnahmen = 84000\n")
        << "Zeile 3 fehlerhaft: das Konto „84000“ hat 5 Ziffern, die Konten davor 4; alle Konten haben gleich viele "
           "Ziffern";
    // Accounts in rules set the length too: 4910 has four digits, so the five of 49800 in the next
    // line are refused.
    QTest::newRow("a rule's account of another length")
        << QByteArray("\"Porto\" = 4910\nAusgaben = 49800\n") << "Zeile 2 fehlerhaft: das Konto „49800“ hat 5 Ziffern";
    QTest::newRow("a rule without an account")
        << QByteArray("\"Porto\" = Privat")
        << "Zeile 1 fehlerhaft: die Regel „Porto“ nennt ein Konto aus 4 bis 8 "
           "Ziffern und danach wahlweise „Betrieb“, „Privat“ oder „Geldtransit“, "
           "nicht „Privat“";
    QTest::newRow("a kind in small letters")
        << QByteArray("\"Porto\" = 4910 privat") << "Zeile 1 fehlerhaft: die Regel „Porto“ nennt ein Konto";
    QTest::newRow("a word after the kind")
        << QByteArray("\"Porto\" = 4910 Betrieb Post") << "Zeile 1 fehlerhaft: die Regel „Porto“ nennt ein Konto";
    QTest::newRow("a rule that never matches")
        << QByteArray("\"Porto\" = 4910\n# Ausland\n\"Porto Ausland\" = 4920\n")
        << "Zeile 3 fehlerhaft: die Regel „Porto Ausland“ greift nie, denn jede Beschreibung mit „Porto Ausland“ "
           "enthält auch „Porto“ aus Zeile 1";
    // Texts are compared without regard to case, so "PORTO" contains "Porto".
    QTest::newRow("the same rule in another case")
        << QByteArray("\"Porto\" = 4910\n\"PORTO\" = 4920\n") << "Zeile 2 fehlerhaft: die Regel „PORTO“ greift nie";
    // One below the smallest number allowed; the next row is one above the largest, 9999999.
    QTest::newRow("a tax adviser's number too small")
        << QByteArray("Beraternummer = 1000")
        << "Zeile 1 fehlerhaft: „Beraternummer“ ist eine Zahl von 1001 bis "
           "9999999, nicht „1000“";
    QTest::newRow("a tax adviser's number too large")
        << QByteArray("Beraternummer = 10000000") << "Zeile 1 fehlerhaft: „Beraternummer“ ist eine Zahl von 1001";
    QTest::newRow("a client's number of 0")
        << QByteArray("Mandantennummer = 0") << "Zeile 1 fehlerhaft: „Mandantennummer“ ist eine Zahl von 1 bis 99999";
    // The value 5 would be in range; it is the sign that is refused.
    QTest::newRow("a client's number with a sign")
        << QByteArray("Mandantennummer = +5") << "Zeile 1 fehlerhaft: „Mandantennummer“ ist eine Zahl";
    QTest::newRow("a chart given twice") << QByteArray("Kontenrahmen = SKR03\nKontenrahmen = SKR04\n")
                                         << "Zeile 2 fehlerhaft: der Schlüssel „Kontenrahmen“ steht schon in Zeile 1";
}

// The settings a file gives the accounts, or the line that it cannot.
void SettingsTest::kontierung()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, ergebnis);
    QString gelesen;
    try {
        gelesen = kontierungText(einstellungenAusText(text, QStringLiteral("K.SLV.einstellungen")));
    } catch (const Fehler &f) {
        gelesen = f.meldung();
    }
    // An error message also names the file, so the expected part is searched for in it. A good
    // result has to match in full, which shows surplus rules or accounts as well.
    QVERIFY2(ergebnis.startsWith(u"Zeile") ? gelesen.contains(ergebnis) : gelesen == ergebnis, qPrintable(gelesen));
}

void SettingsTest::zeilen()
{
    // Quoted keys keep their blanks, "=" and "#"; the lines keep their order.
    const QByteArray text("# Kopf\n"
                          "Kassenbuch = ja\n"
                          "\n"
                          "\"Einzahlung Bank\" = 1360 Geldtransit  # Kommentar\n"
                          "  \" Nr. #5 = Rest \"=x\n"
                          "Ärger = groß\n");
    QCOMPARE(zeilenText(einstellungszeilen(text, QStringLiteral("K.einstellungen"))),
             QStringLiteral("2 Kassenbuch=ja; 4 \"Einzahlung Bank\"=1360 Geldtransit; 5 \" Nr. #5 = Rest \"=x; "
                            "6 Ärger=groß"));
}

void SettingsTest::nebenDerEchtenDatei()
{
    // KASSE.SLV is a link to ablage/ECHT.SLV: its settings lie beside ECHT.SLV.
    QTemporaryDir verzeichnis;
    QVERIFY(verzeichnis.isValid());
    const QDir ordner(verzeichnis.path());
    QVERIFY(ordner.mkdir(QStringLiteral("ablage")));
    const QString echt = ordner.filePath(QStringLiteral("ablage/ECHT.SLV"));
    const QString verknuepft = ordner.filePath(QStringLiteral("KASSE.SLV"));
    QVERIFY(dateiSchreiben(echt, {}));
    QVERIFY(verknuepfen(echt, verknuepft));
    // The two files say opposite things, so reading the one beside the link would show up as
    // kassenbuch being false.
    QVERIFY(dateiSchreiben(echt + ".einstellungen", "Kassenbuch = ja\n"));
    QVERIFY(dateiSchreiben(verknuepft + ".einstellungen", "Kassenbuch = nein\n"));

    DateiSystem &system = posixDateiSystem();
    QCOMPARE(einstellungenPfad(system, echt), echt + ".einstellungen");
    // Through the link the path comes back in canonical form, so the expected one is made
    // canonical too; the temporary folder may itself be reached through a link.
    QCOMPARE(einstellungenPfad(system, verknuepft), QFileInfo(echt).canonicalFilePath() + ".einstellungen");
    const Einstellungsfund fund = einstellungenLesen(system, verknuepft, ::geteuid());
    QCOMPARE(fund.hinweis, QString());
    QVERIFY(fund.einstellungen.kassenbuch);

    // The file table reads them for the ledger it opened by its relative
    // name in its own folder, which is not the process's.
    QVERIFY(QFileInfo(QDir::currentPath()) != QFileInfo(verzeichnis.path()));
    // An empty file was enough for the path lookups above; now the ledger is written in its own
    // format before the file table opens it.
    QVERIFY(kassenbuchSchreiben(echt, {}));
    Dateien dateien(system, verzeichnis.path());
    dateien.oeffnen(QStringLiteral("KASSE.SLV"), 1, SatzLaenge);
    QCOMPARE(dateien.einstellungenLesen(1).hinweis, QString());
    QVERIFY(dateien.einstellungenLesen(1).einstellungen.kassenbuch);
}

void SettingsTest::dateien_data()
{
    QTest::addColumn<Lage>("lage");
    QTest::addColumn<QString>("art");  // ja, nein, Hinweis, DateiFehler, Fehler
    QTest::addColumn<QString>("teil"); // in the note or the error

    // Starts with the closing quotation mark because dateien() puts the opening one and the path
    // in front of this part.
    const QString nichtGelesen = QStringLiteral("“ wurde nicht gelesen, weil sie ");
    QTest::newRow("missing") << Lage::Fehlt << "nein" << QString();
    QTest::newRow("the ledger owner's") << Lage::Eigene << "ja" << QString();
    QTest::newRow("the ledger owner's, not the running user's") << Lage::DesKassenbuchBesitzers << "ja" << QString();
    QTest::newRow("the running user's, not the ledger owner's")
        << Lage::NichtDesKassenbuchBesitzers << "Hinweis" << nichtGelesen + "nicht dem Besitzer der Datei „";
    QTest::newRow("a symbolic link") << Lage::Verknuepfung << "Hinweis"
                                     << nichtGelesen + "eine symbolische Verknüpfung ist";
    QTest::newRow("a FIFO") << Lage::Fifo << "Hinweis" << nichtGelesen + "keine gewöhnliche Datei ist";
    QTest::newRow("a folder") << Lage::Ordner << "Hinweis" << nichtGelesen + "keine gewöhnliche Datei ist";
    // Both files exist until the rename, so they have different inodes and the reason in the note
    // is certain.
    QTest::newRow("replaced after the look")
        << Lage::ZwischendurchErsetzt << "Hinweis" << nichtGelesen + "während des Öffnens durch eine andere Datei";
    QTest::newRow("a link put there after the look")
        << Lage::ZwischendurchVerknuepft << "Hinweis" << nichtGelesen + "eine symbolische Verknüpfung ist";
    // The old file is removed before the FIFO is made, so the file system may give the FIFO the
    // freed inode. The row therefore asks only for the part that does not depend on the reason.
    QTest::newRow("a FIFO put there after the look")
        << Lage::ZwischendurchFifo << "Hinweis" << nichtGelesen; // replaced, or on the old file's inode
    QTest::newRow("a read error") << Lage::Lesefehler << "DateiFehler"
                                  << "“ konnte nicht gelesen werden: " + systemGrund(EIO);
    QTest::newRow("open refused") << Lage::OeffnenVerweigert << "DateiFehler"
                                  << "“ konnte nicht geöffnet werden: " + systemGrund(EACCES);
    // The file is one long comment, so a complete read gives "nein" and no error.
    QTest::newRow("as large as allowed") << Lage::GroessteLaenge << "nein" << QString();
    QTest::newRow("too large") << Lage::ZuGross << "DateiFehler"
                               << "“ konnte nicht gelesen werden: sie ist größer als 1 MiB";
    QTest::newRow("a line that cannot be read") << Lage::Fehlerhaft << "Fehler"
                                                << "“ ist Zeile 2 fehlerhaft: „Kassenbuch“ ist „ja“ oder „nein“";
}

void SettingsTest::dateien()
{
    QFETCH(Lage, lage);
    QFETCH(QString, art);
    QFETCH(QString, teil);
    QTemporaryDir verzeichnis;
    QVERIFY(verzeichnis.isValid());
    const QString kassenbuch = verzeichnis.filePath(QStringLiteral("KASSE.SLV"));
    const QString pfad = kassenbuch + ".einstellungen";
    const QString anderer = verzeichnis.filePath(QStringLiteral("ANDERE"));
    // Says "ja", so that a file which should have been refused but was read gives a different
    // result from a missing one.
    const QByteArray gut("# Kasse\nKassenbuch = ja\n");
    QVERIFY(dateiSchreiben(kassenbuch, {}));
    QVERIFY(dateiSchreiben(anderer, gut));

    Einstellungssystem system;
    // Handed to the reader as the ledger's owner; the cases below change it apart from the owner
    // that the settings file shows.
    uid_t besitzer = ::geteuid();
    bool gemacht = true;
    switch (lage) {
    case Lage::Fehlt: break;
    case Lage::Eigene: gemacht = dateiSchreiben(pfad, gut); break;
    // The file shows the ledger's owner, who is not the running user, and must still be read. The
    // next case sets only the expected owner, so the file keeps the running user's uid and is
    // refused.
    case Lage::DesKassenbuchBesitzers:
        gemacht = dateiSchreiben(pfad, gut);
        besitzer = ::geteuid() + 4242;
        system.besitzerZeigen = besitzer;
        break;
    case Lage::NichtDesKassenbuchBesitzers:
        gemacht = dateiSchreiben(pfad, gut);
        besitzer = ::geteuid() + 4242;
        break;
    // The link leads to a good file, so the refusal can only be due to the link.
    case Lage::Verknuepfung: gemacht = verknuepfen(anderer, pfad); break;
    case Lage::Fifo: gemacht = fifoMachen(pfad); break;
    case Lage::Ordner: gemacht = QDir().mkdir(pfad); break;
    case Lage::ZwischendurchErsetzt:
    case Lage::ZwischendurchVerknuepft:
    case Lage::ZwischendurchFifo:
        gemacht = dateiSchreiben(pfad, gut);
        // Runs within einstellungenLesen() below and reports through gemacht, which it holds by
        // reference. That is why gemacht is checked again after the read.
        system.vorDemOeffnen = [&, lage] {
            // rename puts the other file in place in one step. A FIFO or link cannot be made over
            // an existing entry, so for those the file is removed first.
            if (lage == Lage::ZwischendurchErsetzt)
                gemacht = ::rename(QFile::encodeName(anderer).constData(), QFile::encodeName(pfad).constData()) == 0;
            else
                gemacht = QFile::remove(pfad)
                       && (lage == Lage::ZwischendurchFifo ? fifoMachen(pfad) : verknuepfen(anderer, pfad));
        };
        break;
    case Lage::Lesefehler:
        gemacht = dateiSchreiben(pfad, gut);
        system.lesenScheitertAb(0);
        break;
    case Lage::OeffnenVerweigert:
        gemacht = dateiSchreiben(pfad, gut);
        system.oeffnenFehler = EACCES;
        break;
    // The "#" and the dashes together make exactly EinstellungenGroesste bytes; the next case is
    // one byte longer.
    case Lage::GroessteLaenge: gemacht = dateiSchreiben(pfad, "#" + QByteArray(EinstellungenGroesste - 1, '-')); break;
    case Lage::ZuGross: gemacht = duennSchreiben(pfad, EinstellungenGroesste + 1); break;
    case Lage::Fehlerhaft: gemacht = dateiSchreiben(pfad, "# Kasse\nKassenbuch = jein\n"); break;
    }
    QVERIFY(gemacht);

    QString ergebnis;
    try {
        const Einstellungsfund fund = einstellungenLesen(system, kassenbuch, besitzer);
        // A note that comes with settings taken from the file gets a beginning of its own. It
        // matches neither form of "Hinweis" accepted below, so a refused file whose content was
        // used all the same fails the test.
        if (!fund.hinweis.isEmpty())
            ergebnis = (fund.einstellungen.kassenbuch ? "Hinweis über gelesenen Einstellungen: " : "Hinweis: ")
                     + fund.hinweis;
        else
            ergebnis = fund.einstellungen.kassenbuch ? "ja" : "nein";
    } catch (const DateiFehler &f) {
        // Caught ahead of Fehler, so that trouble with the file and a faulty line stay apart in
        // the result.
        ergebnis = "DateiFehler: " + f.meldung();
    } catch (const Fehler &f) {
        ergebnis = "Fehler: " + f.meldung();
    }
    QVERIFY(gemacht);
    // "ja" and "nein" must match exactly. Notes and errors must start with their kind and hold the
    // quoted path followed directly by the row's part, for example „…/KASSE.SLV.einstellungen“ and
    // then the reason.
    QVERIFY2(ergebnis == art || (ergebnis.startsWith(art + ": ") && ergebnis.contains(u'„' + pfad + teil)),
             qPrintable(ergebnis));
    // Holds for each row, also where the reader threw or turned the file down after opening it.
    QCOMPARE(system.offen, QSet<int>());
}

// Runs without a GUI application, so no display is needed. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
