#include "app/report_command.h"

#include "app/standard_streams.h"
#include "ledger/errors.h"
#include "report/report.h"
#include "report/report_format.h"
#include "store/file_system.h"

#include <QDir>
#include <QGuiApplication>
#include <QIODevice>
#include <exception>

namespace selvar {

namespace {

// The output as a device for the PDF writer. An error must not unwind
// through Qt's painting code, and the writer does not look at the results
// of its writes: the first error is kept and thrown once the report is
// through.
class Ausgabegeraet : public QIODevice {
public:
    explicit Ausgabegeraet(const std::function<void(const QByteArray &)> &ausgabe) : ausgabe_(ausgabe)
    {
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    void fehlerWerfen() const
    {
        if (fehler_)
            std::rethrow_exception(fehler_);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *daten, qint64 laenge) override
    {
        if (fehler_)
            return -1;
        try {
            ausgabe_(QByteArray::fromRawData(daten, qsizetype(laenge)));
        } catch (...) {
            fehler_ = std::current_exception();
            return -1;
        }
        return laenge;
    }

private:
    const std::function<void(const QByteArray &)> &ausgabe_;
    std::exception_ptr fehler_;
};

} // namespace

void berichtAusgeben(const QString &jahr, const QString &kassenbuch, const QString &ordner,
                     const std::optional<QString> &inhaber, const std::function<void(const QByteArray &)> &ausgabe,
                     const std::function<void(const QString &)> &hinweise)
{
    const std::optional<int> berichtsJahr = berichtsjahr(jahr);
    if (!berichtsJahr)
        throw Fehler(
            QStringLiteral("„%1“ ist kein Jahr: bitte ein Jahr von 1000 bis 9999 angeben, etwa --bericht 2024 %2.")
                .arg(jahr, kassenbuch));
    if (inhaber && inhaber->trimmed().isEmpty())
        throw Fehler(QStringLiteral("Nach --inhaber fehlt der Inhaber: sein Name und seine Anschrift, etwa "
                                    "--inhaber \"Erika Muster, Hauptstraße 1, 12345 Musterstadt\"."));
    Ausgabegeraet geraet(ausgabe);
    try {
        jahresbuchSchreiben(posixDateiSystem(), ordner, kassenbuch,
                            Berichtsauftrag{*berichtsJahr, QDateTime::currentDateTime(), inhaber}, geraet, hinweise);
    } catch (const UeberlaufFehler &fehler) {
        throw Fehler(QStringLiteral("Die Summen von „%1“ sind zu groß für einen Bericht (%2).")
                         .arg(kassenbuch, fehler.meldung()));
    }
    geraet.fehlerWerfen();
}

int berichtAusfuehren(char *programm, const QString &jahr, const QString &kassenbuch,
                      const std::optional<QString> &inhaber)
{
    // Qt's own options are none of the program's: the application sees the
    // program's name alone.
    int argc = 1;
    char *argv[] = {programm, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Starting up, the platform looks for a session (XDG_RUNTIME_DIR, which
    // a root shell or a cron job lacks) that the report does not need; its
    // warnings about it are kept off standard error, all else passes.
    static QtMessageHandler frueher = nullptr;
    frueher = qInstallMessageHandler([](QtMsgType art, const QMessageLogContext &ort, const QString &text) {
        if (art == QtCriticalMsg || art == QtFatalMsg)
            frueher(art, ort, text);
    });
    const QGuiApplication anwendung(argc, argv);
    qInstallMessageHandler(frueher);
    return ausgeben(
        [&] { berichtAusgeben(jahr, kassenbuch, QDir::currentPath(), inhaber, aufStandardausgabe, hinweisen); });
}

} // namespace selvar
