// The amount key filter, the one-amount rule, the focus keys and the date
// fill of a record the count does not include yet.

#include "editor/entry_rules.h"
#include "tests/support/editor_fixture.h"

#include <QTest>

using namespace selvar;

// Makes the enumeration storable in a QVariant, which the test table columns of type Feld need. It
// has to stand outside any namespace.
Q_DECLARE_METATYPE(selvar::Feld)

class EntryRulesTest : public QObject {
    Q_OBJECT

private slots:
    void zifferFilter_data();
    void zifferFilter();
    void tippfolgen_data();
    void tippfolgen();
    void einBetragJeSatz_data();
    void einBetragJeSatz();
    void fokusZiel_data();
    void fokusZiel();
    void datumFuellen_data();
    void datumFuellen();
    void fokusWechsel_data();
    void fokusWechsel();
};

// The result is the character code to insert, and 0 means that the key is dropped. The text column
// is what the field holds before the key.
void EntryRulesTest::zifferFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("ergebnis");
    QTest::newRow("Ziffer") << "" << int('7') << int('7');
    QTest::newRow("Punkt in leeres Feld") << "" << 46 << 46;
    QTest::newRow("Komma wird Punkt") << "1" << 44 << 46;
    // The comma would become a second point, so it is dropped instead of converted.
    QTest::newRow("Komma bei Punkt") << "1.5" << 44 << 0;
    QTest::newRow("zweiter Punkt") << "1.5" << 46 << 0;
    // The whole text decides, also where a selection would replace the point.
    QTest::newRow("Punkt nach Punkt am Ende") << "12." << 46 << 0;
    // Signs are refused at the keyboard, and so is the exponent letter below, although both can
    // occur in a written number.
    QTest::newRow("Minus") << "" << int('-') << 0;
    QTest::newRow("Plus") << "" << int('+') << 0;
    QTest::newRow("e") << "1" << int('e') << 0;
    QTest::newRow("Buchstabe") << "" << int('A') << 0;
    QTest::newRow("Schraegstrich") << "" << int('/') << 0;
    // Space and the control codes 8, 13 and 22 pass unchanged, even with a point in the text;
    // otherwise deleting and pasting would stop working in the field.
    QTest::newRow("Leerzeichen") << "1" << 32 << 32;
    QTest::newRow("Rueckschritt") << "1.5" << 8 << 8;
    QTest::newRow("Strg+V") << "1.5" << 22 << 22;
    QTest::newRow("Eingabe") << "" << 13 << 13;
    // The upper edge of the filter: 126 and the code above it that is tried here pass, while 125
    // is dropped.
    QTest::newRow("Tilde") << "" << 126 << 126;
    QTest::newRow("ae") << "" << 0xE4 << 0xE4;
    QTest::newRow("unter Tilde") << "" << 125 << 0;
    // The colon is the code right after '9', as the slash above is the one right before '0'; an
    // off-by-one in the digit range would let one of them in.
    QTest::newRow("Doppelpunkt") << "" << int(':') << 0;
}

void EntryRulesTest::zifferFilter()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QTEST(ZifferFilter(text, code), "ergebnis");
}

// vorher is the whole text of the field, bleibt what is left of it once the selection is gone, and
// eingefuegt the characters that get in, not the resulting text of the field.
void EntryRulesTest::tippfolgen_data()
{
    QTest::addColumn<QString>("vorher");
    QTest::addColumn<QString>("bleibt"); // without the selection
    QTest::addColumn<QString>("tasten");
    QTest::addColumn<QString>("eingefuegt");
    QTest::newRow("1,5") << ""
                         << ""
                         << "1,5"
                         << "1.5";
    // The first comma becomes a point. The second is judged with that point already there and is
    // dropped, while the 3 after it still gets in.
    QTest::newRow("12,5,3") << ""
                            << ""
                            << "12,5,3"
                            << "12.53";
    QTest::newRow("Komma in 1.5") << "1.5"
                                  << "1.5"
                                  << ","
                                  << "";
    // The letters and the minus fall out, the first point stays and the second is dropped, which
    // leaves 12.34.
    QTest::newRow("gemischt") << ""
                              << ""
                              << "a1-2.3.4e"
                              << "12.34";
    // Pasted text is not filtered; the filter then judges what is there.
    QTest::newRow("nach abc") << "abc"
                              << "abc"
                              << "1."
                              << "1.";
    // The first character is judged by the whole text, a further one by the
    // text once the selection is replaced.
    QTest::newRow("Punkt markiert") << "1.5"
                                    << ""
                                    << ".5"
                                    << "5";
    // The 5 is judged by 1.5 and passes as a digit. The point is then judged by what remains, the
    // 5 alone, and passes too; in the row above the point comes first, meets 1.5 and is lost.
    QTest::newRow("Punkt markiert, Ziffer zuerst") << "1.5"
                                                   << ""
                                                   << "5."
                                                   << "5.";
    // Here the selection covers just the 5, so the old point survives in "1." and the new one is
    // dropped.
    QTest::newRow("Punkt nicht markiert") << "1.5"
                                          << "1."
                                          << "5."
                                          << "5";
}

// Several characters typed at once, as a key or an input method gives them.
void EntryRulesTest::tippfolgen()
{
    QFETCH(QString, vorher);
    QFETCH(QString, bleibt);
    QFETCH(QString, tasten);
    QTEST(ziffernGefiltert(vorher, bleibt, tasten), "eingefuegt");
}

// ein and aus are the two amounts before a field is left, einVerlassen says which one is left. If
// both are above zero, the field left keeps its text and the other is reset to 0.00.
void EntryRulesTest::einBetragJeSatz_data()
{
    QTest::addColumn<QString>("ein");
    QTest::addColumn<QString>("aus");
    QTest::addColumn<bool>("einVerlassen");
    QTest::addColumn<QString>("einDanach");
    QTest::addColumn<QString>("ausDanach");
    QTest::newRow("Ein verlassen, beide positiv") << "5"
                                                  << "3" << true << "5"
                                                  << "0.00";
    QTest::newRow("Aus verlassen, beide positiv") << "5"
                                                  << "3" << false << "0.00"
                                                  << "3";
    QTest::newRow("nur Ein") << "5"
                             << "0.00" << true << "5"
                             << "0.00";
    QTest::newRow("nur Ein, Aus verlassen") << "5"
                                            << "0.00" << false << "5"
                                            << "0.00";
    // One ten-thousandth is the smallest step of an amount and already counts as positive; a
    // comparison rounded to two decimals would miss it.
    QTest::newRow("kleinste Betraege") << "0.0001"
                                       << "0.0001" << true << "0.0001"
                                       << "0.00";
    // A negative amount is not above zero, so the pair does not count as two amounts and both
    // texts stay.
    QTest::newRow("negativ zaehlt nicht") << "5"
                                          << "-3" << true << "5"
                                          << "-3";
    // A text with no number at its start counts as zero, so Ein is not cleared although Aus holds
    // 3.
    QTest::newRow("Text zaehlt nicht") << "abc"
                                       << "3" << false << "abc"
                                       << "3";
    // The number is read from the start of the text: the blank before the 2 is skipped and the x
    // after the 3 ends the reading. Both are positive, and Aus is cleared.
    QTest::newRow("Leerzeichen vor der Zahl") << " 2"
                                              << "3x" << true << " 2"
                                              << "0.00";
}

void EntryRulesTest::einBetragJeSatz()
{
    Editorprobe probe;
    Editor &editor = probe.editor;
    QFETCH(QString, ein);
    QFETCH(QString, aus);
    QFETCH(bool, einVerlassen);
    // Set directly, past the key filter, so that texts such as "-3" and "abc" reach the rule at
    // all.
    editor.felder().CtlEin = ein;
    editor.felder().CtlAus = aus;
    if (einVerlassen)
        editor.einVerlassen();
    else
        editor.ausVerlassen();
    QTEST(editor.felder().CtlEin, "einDanach");
    QTEST(editor.felder().CtlAus, "ausDanach");
}

void EntryRulesTest::fokusZiel_data()
{
    QTest::addColumn<Feld>("von");
    QTest::addColumn<int>("taste");
    // An empty target means that the key does not move the focus.
    QTest::addColumn<std::optional<Feld>>("ziel");
    // The typed parameter turns a plain Feld into the optional the column holds; Qt Test insists
    // on the exact column type and would refuse a bare Feld.
    const auto zeile = [](const char *name, Feld von, int taste, std::optional<Feld> ziel) {
        QTest::newRow(name) << von << taste << ziel;
    };
    zeile("Datum Enter", Feld::Datum, TasteEnter, Feld::Ein);
    zeile("Ein Enter", Feld::Ein, TasteEnter, Feld::Aus);
    zeile("Aus Enter", Feld::Aus, TasteEnter, Feld::Beschreibung);
    // Enter ends at the last field, while the down key wraps from there to the date.
    zeile("Beschreibung Enter", Feld::Beschreibung, TasteEnter, std::nullopt);
    zeile("Datum runter", Feld::Datum, TasteRunter, Feld::Ein);
    zeile("Ein runter", Feld::Ein, TasteRunter, Feld::Aus);
    zeile("Aus runter", Feld::Aus, TasteRunter, Feld::Beschreibung);
    zeile("Beschreibung runter", Feld::Beschreibung, TasteRunter, Feld::Datum);
    // The up key wraps as well, from the first field to the last.
    zeile("Datum hoch", Feld::Datum, TasteHoch, Feld::Beschreibung);
    zeile("Ein hoch", Feld::Ein, TasteHoch, Feld::Datum);
    zeile("Aus hoch", Feld::Aus, TasteHoch, Feld::Ein);
    zeile("Beschreibung hoch", Feld::Beschreibung, TasteHoch, Feld::Aus);
    // Codes other than Enter, up and down give no target, so these keys are left to their usual
    // handling.
    zeile("andere Taste", Feld::Ein, 9, std::nullopt);
    zeile("links", Feld::Datum, 37, std::nullopt);
}

void EntryRulesTest::fokusZiel()
{
    QFETCH(Feld, von);
    QFETCH(int, taste);
    // The qualification is needed: inside the class the plain name finds this test method and not
    // the function under test.
    QTEST(selvar::fokusZiel(von, taste), "ziel");
}

// The date is filled when the record number is above the count, as with 1 of 0 or 7 of 6. An
// appended record is already counted, 7 of 7, and keeps its date.
void EntryRulesTest::datumFuellen_data()
{
    QTest::addColumn<int>("satz");
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<QString>("datum");
    QTest::newRow("neuer Satz eines leeren Kassenbuchs") << 1 << 0 << "05.03.2024";
    QTest::newRow("Satz hinter der Anzahl") << 7 << 6 << "05.03.2024";
    QTest::newRow("angehaengter Satz") << 7 << 7 << "01.01.2024";
    QTest::newRow("gespeicherter Satz") << 3 << 7 << "01.01.2024";
}

void EntryRulesTest::datumFuellen()
{
    Editorprobe probe;
    Editor &editor = probe.editor;
    QFETCH(int, satz);
    QFETCH(int, anzahl);
    // No ledger is started here; the two numbers alone decide whether the date is filled.
    editor.global().Satz = SatzNr(satz);
    editor.global().Anzahl = SatzNr(anzahl);
    editor.felder().CtlDatum = QStringLiteral("01.01.2024");
    editor.datumBetreten();
    QTEST(editor.felder().CtlDatum, "datum");
    // Again on every entry: a date typed meanwhile is replaced as well.
    editor.felder().CtlDatum = QStringLiteral("01.01.2024");
    editor.datumBetreten();
    QTEST(editor.felder().CtlDatum, "datum");
}

// The last three columns are the field texts after the change of focus. They start as 5, 3 and
// 01.01.2024, so a differing value shows which of the two rules ran.
void EntryRulesTest::fokusWechsel_data()
{
    QTest::addColumn<std::optional<Feld>>("von");
    QTest::addColumn<std::optional<Feld>>("nach");
    QTest::addColumn<QString>("ein");
    QTest::addColumn<QString>("aus");
    QTest::addColumn<QString>("datum");
    // Empty stands for a place outside the four fields, such as a button.
    const std::optional<Feld> anderes;
    const auto zeile = [](const char *name, std::optional<Feld> von, std::optional<Feld> nach, const char *ein,
                          const char *aus, const char *datum) {
        QTest::newRow(name) << von << nach << QString::fromLatin1(ein) << QString::fromLatin1(aus)
                            << QString::fromLatin1(datum);
    };
    zeile("Ein zu Aus", Feld::Ein, Feld::Aus, "5", "0.00", "01.01.2024");
    zeile("Aus zum Knopf", Feld::Aus, anderes, "0.00", "3", "01.01.2024");
    // Both rules act in one change: leaving Aus clears Ein, and entering the date fills in the
    // fixed day.
    zeile("Aus zum Datum", Feld::Aus, Feld::Datum, "0.00", "3", "05.03.2024");
    zeile("Knopf zum Datum", anderes, Feld::Datum, "5", "3", "05.03.2024");
    zeile("Beschreibung zum Datum", Feld::Beschreibung, Feld::Datum, "5", "3", "05.03.2024");
    // Leaving the date starts neither rule, since neither an amount is left nor the date entered.
    zeile("Datum zu Ein", Feld::Datum, Feld::Ein, "5", "3", "01.01.2024");
    zeile("Knopf zu Knopf", anderes, anderes, "5", "3", "01.01.2024");
    // Back in the field it left: from the menu bar, a menu, a box.
    zeile("zurueck in Aus", Feld::Aus, Feld::Aus, "5", "3", "01.01.2024");
    zeile("zurueck ins Datum", Feld::Datum, Feld::Datum, "5", "3", "01.01.2024");
}

// On a record the count does not include yet, with both amounts positive.
void EntryRulesTest::fokusWechsel()
{
    QFETCH(std::optional<Feld>, von);
    QFETCH(std::optional<Feld>, nach);
    Editorprobe probe;
    Editor &editor = probe.editor;
    // With record 1 of 0 an entry into the date must fill it, so a date that stays shows that no
    // entry was seen.
    editor.global().Satz = 1;
    editor.global().Anzahl = 0;
    editor.felder().CtlDatum = QStringLiteral("01.01.2024");
    editor.felder().CtlEin = QStringLiteral("5");
    editor.felder().CtlAus = QStringLiteral("3");
    editor.fokusWechsel(von, nach);
    QTEST(editor.felder().CtlEin, "ein");
    QTEST(editor.felder().CtlAus, "aus");
    QTEST(editor.felder().CtlDatum, "datum");
}

QTEST_GUILESS_MAIN(EntryRulesTest)
#include "entry_rules_test.moc"
