#include "app/gui_module.h"

#include "app/gui_entry.h"
#include "app/standard_streams.h"
#include "ledger/errors.h"

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace selvar {

namespace {

// SELVAR_GUI_MODUL is the module's path relative to the program's folder,
// the same in the build tree as where it is installed (app/CMakeLists.txt).
std::filesystem::path modulPfad()
{
    std::error_code fehler;
    const std::filesystem::path programm = std::filesystem::read_symlink("/proc/self/exe", fehler);
    return (programm.parent_path() / SELVAR_GUI_MODUL).lexically_normal();
}

// The module's entry point of that name, or null after a German message
// that begins with was. The module stays loaded until the program ends.
void *einstiegLaden(const char *name, const QString &was)
{
    const std::filesystem::path pfad = modulPfad();
    const QString datei = QString::fromStdString(pfad.string());
    void *modul = ::dlopen(pfad.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!modul) {
        // The loader's own text where the file is there but will not load.
        const QString grund = ::access(pfad.c_str(), R_OK) != 0 ? systemGrund(errno)
                                                                : QString::fromLocal8Bit(::dlerror());
        fehlschlagen(QStringLiteral("%1: das Modul „%2“ lässt sich nicht laden (%3).\nSelvar ist wohl nicht "
                                    "vollständig installiert.")
                         .arg(was, datei, grund));
        return nullptr;
    }
    void *einstieg = ::dlsym(modul, name);
    if (!einstieg)
        fehlschlagen(QStringLiteral("%1: das Modul „%2“ passt nicht zu diesem Programm, ihm fehlt %3.\nSelvar ist "
                                    "wohl nicht vollständig installiert.")
                         .arg(was, datei, QString::fromLatin1(name)));
    return einstieg;
}

} // namespace

int fensterImModul(char *programm, const QString &kassenbuch)
{
    void *einstieg = einstiegLaden(FensterEinstieg, QStringLiteral("Das Fenster kann nicht geöffnet werden"));
    if (!einstieg)
        return Fehlschlag;
    return reinterpret_cast<Fensterfunktion>(einstieg)(programm, kassenbuch.toUtf8().constData());
}

int berichtImModul(char *programm, const Berichtsaufruf &bericht)
{
    void *einstieg = einstiegLaden(BerichtEinstieg, QStringLiteral("Der Bericht kann nicht geschrieben werden"));
    if (!einstieg)
        return Fehlschlag;
    const std::optional<QByteArray> inhaber = bericht.inhaber ? std::optional(bericht.inhaber->toUtf8()) : std::nullopt;
    return reinterpret_cast<Berichtfunktion>(einstieg)(programm, bericht.jahr.toUtf8().constData(),
                                                       bericht.kassenbuch.toUtf8().constData(),
                                                       inhaber ? inhaber->constData() : nullptr);
}

} // namespace selvar
