/*
 * Hands out a file beside the ledger only when two looks at it agree: eigeneArt judges what lstat
 * finds at the path, then judges the opened descriptor again, together with device and inode.
 * eigeneDateiLesen builds on eigeneDateiOeffnen and adds the content. A descriptor leaves here
 * only with Art::Offen; on the other ways out it was closed or never opened.
 */
#include "store/own_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace selvar {

namespace {

bool eigeneArt(const struct stat &st, uid_t auchVon, off_t groesste)
{
    return S_ISREG(st.st_mode) && (st.st_uid == ::geteuid() || st.st_uid == auchVon) && st.st_nlink == 1
        && st.st_size <= groesste;
}

using Art = EigeneDatei::Art;

EigeneDatei unlesbar(int fehler)
{
    EigeneDatei datei;
    datei.art = Art::Unlesbar;
    datei.lesefehler = fehler;
    return datei;
}

} // namespace

EigeneDatei eigeneDateiOeffnen(DateiSystem &system, const QString &pfad, bool zumSchreiben, uid_t auchVon,
                               off_t groesste)
{
    EigeneDatei datei;
    struct stat amPfad;
    if (system.linkStatus(pfad, &amPfad) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            datei = unlesbar(errno);
        return datei;
    }
    datei.art = Art::Fremd;
    if (!eigeneArt(amPfad, auchVon, groesste))
        return datei;

    // If a FIFO took the path since the lstat, O_NONBLOCK keeps the open from waiting for its
    // other end; a link fails with ELOOP.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = zumSchreiben ? system.oeffnen(pfad, O_RDWR | flags, 0) : -1;
    const bool schreibbar = fd >= 0;
    // Only a refusal of write access leads to the second try; after another error errno stays as
    // it is for the cases below.
    if (fd < 0 && (!zumSchreiben || errno == EACCES || errno == EPERM || errno == EROFS))
        fd = system.oeffnen(pfad, O_RDONLY | flags, 0);
    if (fd < 0) {
        if (errno == ENOENT)
            datei.art = Art::Keins; // gone meanwhile
        else if (errno != ELOOP)    // a link put there meanwhile stays foreign
            datei = unlesbar(errno);
        return datei;
    }
    // Still the file looked at, and it is read through the descriptor only.
    struct stat offen;
    const int fehler = system.status(fd, &offen) != 0 ? errno : 0;
    // art is still Fremd, so a file swapped in between is reported as foreign.
    const bool dasselbe = fehler == 0 && eigeneArt(offen, auchVon, groesste) && offen.st_dev == amPfad.st_dev
                       && offen.st_ino == amPfad.st_ino;
    if (!dasselbe) {
        system.schliessen(fd);
        if (fehler != 0)
            datei = unlesbar(fehler);
        return datei;
    }
    return EigeneDatei{Art::Offen, fd, schreibbar, 0, offen, {}};
}

EigeneDatei eigeneDateiLesen(DateiSystem &system, const QString &pfad, bool zumSchreiben, uid_t auchVon, off_t groesste)
{
    EigeneDatei datei = eigeneDateiOeffnen(system, pfad, zumSchreiben, auchVon, groesste);
    if (datei.art != Art::Offen)
        return datei;
    datei.inhalt = QByteArray(qsizetype(datei.st.st_size), Qt::Uninitialized);
    std::size_t gelesen = 0;
    if (const int fehler = ganzLesen(system, datei.fd, datei.inhalt.data(), std::size_t(datei.inhalt.size()), 0,
                                     gelesen)) {
        system.schliessen(datei.fd);
        return unlesbar(fehler);
    }
    // A file that shrank since its size was taken gives fewer bytes; the uninitialised rest is cut
    // off.
    datei.inhalt.truncate(qsizetype(gelesen));
    return datei;
}

} // namespace selvar
