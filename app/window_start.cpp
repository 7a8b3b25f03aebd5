#include "app/window_start.h"

#include "app/standard_streams.h"
#include "app/termination.h"
#include "program/translations.h"
#include "store/file_system.h"
#include "ui/main_window.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <cstdlib>
#include <string>
#include <vector>

namespace selvar {

namespace {

// What Qt said while the application was being made, held back: on a
// failed start the German message stands alone, on a good one the messages
// go on to the handler that was installed before.
struct Nachricht {
    QtMsgType art;
    std::string kategorie;
    QString text;
};
std::vector<Nachricht> zurueckgehalten;

void waehrendDesStarts(QtMsgType art, const QMessageLogContext &kontext, const QString &text)
{
    if (art == QtFatalMsg) {
        // Qt aborts once this handler returns; the half-made application is
        // left behind as it is.
        fehlschlagen(QStringLiteral("Kein grafischer Bildschirm erreichbar, das Fenster kann nicht geöffnet "
                                    "werden.\nWas ohne Bildschirm geht, zeigt „selvar --help“."));
        std::_Exit(Fehlschlag);
    }
    zurueckgehalten.push_back({art, kontext.category ? kontext.category : "", text});
}

} // namespace

int fensterAusfuehren(char *programm, const QString &kassenbuch)
{
    // Qt's own options (-platform, -style …) are none of the program's: the
    // application sees the program's name alone.
    static int argc = 1;
    static char *argv[] = {programm, nullptr};

    const QtMessageHandler vorher = qInstallMessageHandler(waehrendDesStarts);
    QApplication app(argc, argv);
    qInstallMessageHandler(vorher);
    for (const Nachricht &n : zurueckgehalten) {
        const QMessageLogContext kontext(nullptr, 0, nullptr, n.kategorie.c_str());
        vorher(n.art, kontext, n.text);
    }
    zurueckgehalten.clear();

    qtUebersetzungLaden(app);
    beiBeendigungssignalBeenden(app);
    Meldungen meldungen;
    const Umgebung umgebung{
        posixDateiSystem(), QDir::currentPath(), meldungen, QLocale::system(), [] { return QDate::currentDate(); },
        kassenbuch};
    Selvar fenster(umgebung);
    fenster.show();
    return app.exec();
}

} // namespace selvar
