// Selvar: starts on the ledger SELVAR.SLV in the working directory; with
// arguments it runs the command line instead (app/command_line.h).

#include "app/command_line.h"
#include "app/report_command.h"
#include "ledger/file_system.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/translations.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <memory>

int main(int argc, char *argv[])
{
    if (argc > 1) {
        // The report paints, so it needs a GUI application (offscreen, without a display).
        const std::unique_ptr<QCoreApplication> app = selvar::berichtVerlangt(argc, argv)
                                                          ? selvar::berichtsAnwendung(argc, argv)
                                                          : std::make_unique<QCoreApplication>(argc, argv);
        return selvar::befehlszeileAusfuehren(*app);
    }

    QApplication app(argc, argv);
    selvar::qtUebersetzungLaden(app);

    selvar::Meldungen meldungen;
    const selvar::Umgebung umgebung{selvar::posixDateiSystem(), QDir::currentPath(), meldungen, QLocale::system(),
                                    [] { return QDate::currentDate(); }};
    selvar::Selvar fenster(umgebung);
    fenster.show();
    return app.exec();
}
