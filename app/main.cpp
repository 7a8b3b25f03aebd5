// Selvar: starts on the ledger SELVAR.SLV in the working directory; with
// arguments it runs the command line instead (app/command_line.h).

#include "app/command_line.h"
#include "ledger/file_system.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "program/translations.h"

#include <QApplication>
#include <QDate>
#include <QDir>

int main(int argc, char *argv[])
{
    if (argc > 1)
        return selvar::befehlszeileAusfuehren(argc, argv);

    QApplication app(argc, argv);
    selvar::qtUebersetzungLaden(app);

    selvar::Meldungen meldungen;
    const selvar::Umgebung umgebung{selvar::posixDateiSystem(), QDir::currentPath(), meldungen, QLocale::system(),
                                    [] { return QDate::currentDate(); }};
    selvar::Selvar fenster(umgebung);
    fenster.show();
    return app.exec();
}
