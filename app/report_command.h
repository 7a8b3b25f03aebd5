#pragma once

// selvar --bericht JAHR KASSENBUCH [--inhaber TEXT]: the book of one year
// as an archival PDF on standard output, painted on Qt's offscreen
// platform, so that it needs no display. Part of the module of the window
// and the report (app/gui_module.h).

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace selvar {

// Writes the book of jahr (four digits) of the ledger, piece by piece, to
// ausgabe, which throws Fehler where it cannot write; a relative name means
// the file in ordner; inhaber, where given, names the owner in place of the
// settings file. The ledger's notes (a journal beside it) go to hinweise, as
// the exports give them. Throws Fehler with a German message for a year that
// is none, an owner's text that is empty and a ledger that cannot be read,
// before anything is written, and the error of the output once the report
// is through.
void berichtAusgeben(const QString &jahr, const QString &kassenbuch, const QString &ordner,
                     const std::optional<QString> &inhaber, const std::function<void(const QByteArray &)> &ausgabe,
                     const std::function<void(const QString &)> &hinweise);

// The report of the command line: the book on standard output under a
// QGuiApplication on the offscreen platform, whatever QT_QPA_PLATFORM said,
// the ledger in the working directory where its name is relative; gives the
// exit status.
int berichtAusfuehren(char *programm, const QString &jahr, const QString &kassenbuch,
                      const std::optional<QString> &inhaber);

} // namespace selvar
