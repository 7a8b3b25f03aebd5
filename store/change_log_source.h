#pragma once

// Where the change log's reader (protokollLesen, store/change_log.h) takes a
// log's bytes from: a block at a time, so that it holds no more of a long
// log than one block and what it must keep beyond one, and never the zeros
// of a hole or of a long run of zeros.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace selvar {

class DateiSystem;

// The bytes of a log's file the reader holds at a time: it asks for a block
// where the entry, mark or write header it reads next begins, once the
// block it holds ends before it, so that the first block begins at the
// log's first byte and each next one at the entry that the block before
// cut.
constexpr qsizetype ProtokollBlockLaenge = qsizetype(4) << 20;

// What the reader reads a log from.
class Protokollquelle {
public:
    virtual ~Protokollquelle() = default;

    // The log's length, as it was found before the first read.
    std::int64_t laenge() const { return laenge_; }
    // The bytes from ab on, at least ProtokollBlockLaenge of them where the
    // log is that long, fewer at its end; valid until the next call.
    virtual QByteArrayView block(std::int64_t ab) = 0;
    // Where the first byte other than zero lies from ab on; laenge() where
    // nothing but zeros follows.
    virtual std::int64_t nichtNullAb(std::int64_t ab) = 0;
    // Where muster (bytes, none of them zero) first stands from ab on;
    // laenge() where nowhere.
    virtual std::int64_t finden(QByteArrayView muster, std::int64_t ab) = 0;

protected:
    explicit Protokollquelle(std::int64_t laenge) : laenge_(laenge) {}
    const std::int64_t laenge_;
};

// A log's bytes in memory. They are there already: a block is all of them
// from where it begins, a view without a copy, so that their hashes are
// checked in one go.
class Protokollbytes : public Protokollquelle {
public:
    explicit Protokollbytes(QByteArrayView bytes) : Protokollquelle(bytes.size()), bytes_(bytes) {}
    QByteArrayView block(std::int64_t ab) override;
    std::int64_t nichtNullAb(std::int64_t ab) override;
    std::int64_t finden(QByteArrayView muster, std::int64_t ab) override;

private:
    QByteArrayView bytes_;
};

// A log's file, read a block at a time into a buffer of one block; zeros
// are looked for past the block, and bytes searched for anywhere, in a
// small buffer of their own, and the holes of a sparse file are passed over
// without being read.
class Dateiquelle : public Protokollquelle {
public:
    QByteArrayView block(std::int64_t ab) override;
    std::int64_t nichtNullAb(std::int64_t ab) override;
    std::int64_t finden(QByteArrayView muster, std::int64_t ab) override;

protected:
    explicit Dateiquelle(std::int64_t laenge) : Protokollquelle(laenge) {}
    // Up to laenge bytes from ab on into ziel, fewer only where the file
    // ends; throws where the read fails.
    virtual std::size_t lesen(std::int64_t ab, char *ziel, std::size_t laenge) = 0;
    // Where the file's data go on from ab, past a hole (datenAb in
    // store/file_system.h).
    virtual std::int64_t datenAb(std::int64_t ab) = 0;

private:
    // anzahl bytes into ziel; a file cut meanwhile reads as zeros past its
    // new end, as a hole does.
    void einlesen(std::int64_t ab, char *ziel, qsizetype anzahl);
    // The small buffer, made at its first use.
    char *kleinerPuffer();

    QByteArray puffer_;
    std::int64_t blockAb_ = 0;
    qsizetype blockLaenge_ = 0;
    QByteArray kleinerPuffer_;
    // An answer of nichtNullAb: nothing but zeros from nullenAb_ up to
    // nichtNull_.
    std::int64_t nullenAb_ = -1;
    std::int64_t nichtNull_ = -1;
};

// A read of a log's file that failed, with its errno.
struct Lesefehler {
    int errnoWert;
};

// A log's file read through its descriptor; a read that fails throws
// Lesefehler.
class Deskriptorquelle : public Dateiquelle {
public:
    Deskriptorquelle(DateiSystem &system, int fd, std::int64_t laenge) : Dateiquelle(laenge), system_(system), fd_(fd)
    {
    }

protected:
    std::size_t lesen(std::int64_t ab, char *ziel, std::size_t laenge) override;
    std::int64_t datenAb(std::int64_t ab) override;

private:
    DateiSystem &system_;
    int fd_;
};

} // namespace selvar
