/*
 * Pairs ledgers and change logs by the inode number a log records, which a rename leaves
 * unchanged. One search goes from a log's number to the ledger file bearing it, the other from a
 * ledger's number to a log whose own ledger is gone. Each returns the first match in the folder,
 * or an empty string.
 */
#include "store/change_log_owner.h"

#include "store/change_log_file.h"

#include <cerrno>
#include <sys/stat.h>

namespace selvar {

namespace {

const QString Endung = QStringLiteral(".protokoll");

} // namespace

QString andereDateiDesProtokolls(DateiSystem &system, const QString &ordner,
                                 const std::optional<std::uint64_t> &kennung, const struct stat &kassenbuch)
{
    if (!kennung || *kennung == std::uint64_t(kassenbuch.st_ino))
        return {};
    for (const QString &name : system.ordnerNamen(ordner)) {
        const QString pfad = ordner + u'/' + name;
        struct stat st;
        // Inode numbers are unique only within one file system, so the device must match too.
        if (system.linkStatus(pfad, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_ino) == *kennung
            && st.st_dev == kassenbuch.st_dev)
            return pfad;
    }
    return {};
}

QString kassenbuchZumProtokoll(const QString &protokoll)
{
    return protokoll.endsWith(Endung) ? protokoll.chopped(Endung.size()) : QString();
}

QString verlassenesProtokoll(DateiSystem &system, const QString &ordner, std::uint64_t kennung, uid_t besitzer)
{
    for (const QString &name : system.ordnerNamen(ordner)) {
        if (!name.endsWith(Endung) || name.size() == Endung.size())
            continue;
        const QString pfad = ordner + u'/' + name;
        struct stat st;
        // Only ENOENT shows that the ledger is gone; after another error the log is passed over.
        if (system.linkStatus(kassenbuchZumProtokoll(pfad), &st) == 0 || errno != ENOENT)
            continue; // its ledger is still there
        Protokoll protokoll(system, pfad);
        const Protokoll::Fund fund = protokoll.ansehen(besitzer);
        if (fund.art == Protokoll::Fund::Art::Eigen && fund.inhalt.kennung == kennung)
            return pfad;
    }
    return {};
}

int protokollUmbenennen(DateiSystem &system, const QString &von, const QString &nach)
{
    if (system.umbenennen(von, nach) != 0)
        return errno;
    // An errno from this sync comes after the rename has already taken effect.
    return system.verzeichnisSichern(nach) == 0 ? 0 : errno;
}

} // namespace selvar
