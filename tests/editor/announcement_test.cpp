// The words a screen reader hears and the hint at a field that was given
// characters the ledger cannot hold.

#include "editor/announcement.h"

#include <QTest>

using namespace selvar;

class AnnouncementTest : public QObject {
    Q_OBJECT

private slots:
    // The count is not checked against the position: on an empty ledger the editor stands on
    // record 1 while the count is still 0.
    void position() { QCOMPARE(positionsAnsage(1, 0), QStringLiteral("Datensatz 1 von 0")); }
    void zeichenHinweise_data();
    void zeichenHinweise();
};

void AnnouncementTest::zeichenHinweise_data()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("hinweis");
    // The umlaut, the ß and the euro sign all exist in Windows-1252, so nothing is replaced and
    // the hint stays empty.
    QTest::newRow("nichts") << QStringLiteral("Grüße €") << QString();
    QTest::newRow("ein Pfeil") << QStringLiteral("a→b")
                               << QStringLiteral("„→“ kann in der Kassenbuchdatei nicht gespeichert werden.");
    QTest::newRow("ein Buchstabe") << QStringLiteral("ź")
                                   << QStringLiteral("„ź“ kann in der Kassenbuchdatei nicht gespeichert werden; "
                                                     "für „ź“ steht „z“.");
    // Three characters are lost, but the arrow has no letter to stand for it, so the second clause
    // lists two. The ó is in Windows-1252 and is not named.
    QTest::newRow("drei, zwei davon Buchstaben")
        << QStringLiteral("Łódź →")
        << QStringLiteral("„Ł“, „ź“ und „→“ können in der Kassenbuchdatei nicht gespeichert werden; "
                          "für „Ł“ steht „L“ und für „ź“ steht „z“.");
    // Six arrows go in and five are named; the ellipsis stands for the sixth, ↕.
    QTest::newRow("mehr als fünf") << QStringLiteral("→←↑↓↔↕")
                                   << QStringLiteral("„→“, „←“, „↑“, „↓“ und „↔“ … können in der Kassenbuchdatei "
                                                     "nicht gespeichert werden.");
}

void AnnouncementTest::zeichenHinweise()
{
    QFETCH(QString, eingabe);
    // The hint is built from the list of replacements the conversion reports, so a row checks both
    // functions together.
    QTEST(zeichenHinweis(fuerWindows1252(eingabe).wechsel), "hinweis");
}

QTEST_APPLESS_MAIN(AnnouncementTest)
#include "announcement_test.moc"
