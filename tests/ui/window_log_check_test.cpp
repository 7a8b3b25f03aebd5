// The window on a ledger whose long log ends in the program's closing
// mark: it opens it at once, editable, and checks the log's chain once it
// is drawn. A log broken in its middle then makes the ledger read-only, with
// the open's message and the read-only caption and fields; a store typed
// before the check waits for it and lands nowhere; a sound log leaves the
// window as it was. The open-ledger dialog's open does the same.

#include "tests/support/long_log.h"
#include "tests/support/modal_window.h"
#include "tests/support/window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace selvar;

namespace {

constexpr int Saetze = 20;
constexpr int JeSitzung = 1000;

QByteArray gebrochen(const LangesProtokoll &lang, std::int64_t &nr)
{
    const LangesProtokoll::Stelle &mitte = lang.speicherungen[JeSitzung];
    nr = mitte.nr;
    QByteArray protokoll = lang.protokoll;
    const qsizetype byte = mitte.ab + EintragKopfLaenge + SatzLaenge + 3;
    protokoll[byte] = char(protokoll[byte] ^ 1);
    return protokoll;
}

// The window shows the ledger editable, or read-only with the caption.
QString zeigt(Selvar &fenster, bool nurLesen, const QString &name = StandardKassenbuch)
{
    const QString datei = fenster.findChild<QLabel *>(QStringLiteral("TXT_Datei"))->text();
    const bool gesperrt = fenster.findChild<QLineEdit *>(QStringLiteral("CtlEin"))->isReadOnly();
    const QString erwartet = name + (nurLesen ? SchreibgeschuetztZusatz : QString());
    if (datei == erwartet && gesperrt == nurLesen)
        return {};
    return QStringLiteral("the window shows \"%1\", its fields %2").arg(datei, gesperrt ? "read-only" : "editable");
}

QString gebrochenGemeldet(const QList<Meldung> &gezeigt, std::int64_t nr, const QString &name = StandardKassenbuch)
{
    const QString wo = QStringLiteral("„%1.protokoll“ der Datei „%1“ ist beschädigt oder wurde verändert: Eintrag %2 "
                                      "stimmt nicht")
                           .arg(name)
                           .arg(nr);
    for (const Meldung &m : gezeigt) {
        if (m.text.contains(wo))
            return {};
    }
    QStringList texte;
    for (const Meldung &m : gezeigt)
        texte << m.text;
    return QStringLiteral("no box of entry %1 among: %2").arg(nr).arg(texte.join(u" | "));
}

} // namespace

class WindowLogCheckTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void nachDemZeichnen_data();
    void nachDemZeichnen();
    void speichernVorDerPruefung();
    void oeffnenImDialog();

private:
    Selvar &fenster(AntwortendeMeldungen &meldungen)
    {
        fenster_ = std::make_unique<Selvar>(Umgebung{posixDateiSystem(), ordner_->path(), meldungen,
                                                     QLocale(QLocale::German, QLocale::Germany), festerTag});
        return *fenster_;
    }
    QString pfad(const QString &name = StandardKassenbuch) const { return ordner_->filePath(name); }
    bool ausstehend() const
    {
        const Editor &e = const_cast<Selvar &>(*fenster_).editor();
        return e.dateien().pruefungAusstehend(e.global().DateiNr);
    }

    std::unique_ptr<QTemporaryDir> ordner_;
    LangesProtokoll lang_;
    std::unique_ptr<Selvar> fenster_;
};

void WindowLogCheckTest::init()
{
    fenster_.reset();
    ordner_ = std::make_unique<QTemporaryDir>();
    QVERIFY(ordner_->isValid());
    lang_ = langesProtokollSchreiben(ordner_->path(), StandardKassenbuch, Saetze, JeSitzung);
}

void WindowLogCheckTest::nachDemZeichnen_data()
{
    QTest::addColumn<bool>("heil");
    QTest::newRow("a sound log") << true;
    QTest::newRow("a log broken in its middle") << false;
}

void WindowLogCheckTest::nachDemZeichnen()
{
    QFETCH(bool, heil);
    std::int64_t nr = 0;
    const QByteArray protokoll = heil ? lang_.protokoll : gebrochen(lang_, nr);
    QVERIFY(dateiSchreiben(pfad(StandardKassenbuch + u".protokoll"_qs), protokoll));
    AntwortendeMeldungen meldungen;
    Selvar &f = fenster(meldungen);
    QCOMPARE(zeigt(f, false), QString());
    QVERIFY(ausstehend());
    f.show();
    QTRY_VERIFY(!ausstehend());
    if (heil) {
        QTest::qWait(20);
        QCOMPARE(meldungen.gezeigt.size(), 0);
        QCOMPARE(zeigt(f, false), QString());
    } else {
        QTRY_COMPARE(meldungen.gezeigt.size(), 1);
        QCOMPARE(gebrochenGemeldet(meldungen.gezeigt, nr), QString());
        QCOMPARE(zeigt(f, true), QString());
    }
    fenster_.reset();
    QCOMPARE(dateiInhalt(pfad()), lang_.kassenbuch);
    // A sound log gets its zeros ahead once it is checked.
    const QByteArray danach = dateiInhalt(pfad(StandardKassenbuch + u".protokoll"_qs));
    QCOMPARE(danach.left(protokoll.size()), protokoll);
    QCOMPARE(danach.size() > protokoll.size(), heil);
    QVERIFY(std::all_of(danach.cbegin() + protokoll.size(), danach.cend(), [](char c) { return c == '\0'; }));
}

// An amount typed and "+" pressed before the window was ever drawn: the
// store waits for the check, which finds the log broken; nothing is
// written, and the window goes read-only.
void WindowLogCheckTest::speichernVorDerPruefung()
{
    std::int64_t nr = 0;
    const QByteArray protokoll = gebrochen(lang_, nr);
    QVERIFY(dateiSchreiben(pfad(StandardKassenbuch + u".protokoll"_qs), protokoll));
    AntwortendeMeldungen meldungen;
    Selvar &f = fenster(meldungen);
    QVERIFY(ausstehend());
    auto *ein = f.findChild<QLineEdit *>(QStringLiteral("CtlEin"));
    ein->selectAll();
    QTest::keyClicks(ein, QStringLiteral("4711"));
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("CtlPlus")), Qt::LeftButton);
    QVERIFY(!ausstehend());
    f.show();
    QTRY_VERIFY(meldungen.gezeigt.size() >= 2);
    QCOMPARE(gebrochenGemeldet(meldungen.gezeigt, nr), QString());
    QCOMPARE(zeigt(f, true), QString());
    fenster_.reset();
    QCOMPARE(dateiInhalt(pfad()), lang_.kassenbuch);
    QCOMPARE(dateiInhalt(pfad(StandardKassenbuch + u".protokoll"_qs)), protokoll);
}

// Another ledger opened in the dialog, its log broken: opened quickly as
// well, and checked after the dialog's command.
void WindowLogCheckTest::oeffnenImDialog()
{
    std::int64_t nr = 0;
    const QByteArray protokoll = gebrochen(lang_, nr);
    QVERIFY(QFile::rename(pfad(), pfad(u"ALT.SLV"_qs)));
    QVERIFY(QFile::remove(pfad(StandardKassenbuch + u".protokoll"_qs)));
    QVERIFY(dateiSchreiben(pfad(u"ALT.SLV.protokoll"_qs), protokoll));
    AntwortendeMeldungen meldungen;
    Selvar &f = fenster(meldungen);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_VERIFY(!ausstehend());
    meldungen.gezeigt.clear();
    f.editor().global().Dateiname = u"ALT.SLV"_qs;
    wennModalesFensterOffen(
        [](QWidget &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("Befehl1"))->click(); });
    f.findChild<QAction *>(QStringLiteral("MNU_Open"))->trigger();
    QCOMPARE(zeigt(f, false, u"ALT.SLV"_qs), QString());
    QVERIFY(ausstehend());
    QTRY_VERIFY(!ausstehend());
    QTRY_COMPARE(meldungen.gezeigt.size(), 1);
    QCOMPARE(gebrochenGemeldet(meldungen.gezeigt, nr, u"ALT.SLV"_qs), QString());
    QCOMPARE(zeigt(f, true, u"ALT.SLV"_qs), QString());
}

QTEST_MAIN(WindowLogCheckTest)
#include "window_log_check_test.moc"
