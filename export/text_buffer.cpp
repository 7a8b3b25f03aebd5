/*
 * Gathers an export's bytes in one buffer and passes them on in large pieces. A writer asks platz
 * for room, writes there and reports its end to geschrieben, which cuts off what was not used; the
 * pointer holds only until the buffer is next changed.
 */
#include "export/text_buffer.h"

#include <iterator>

namespace selvar {

namespace {

// The size of the pieces handed to the Ausgabe: few calls, and still in
// the processor's cache.
constexpr qsizetype Stueck = 64 * 1024;

} // namespace

Textpuffer::Textpuffer(const Ausgabe &ausgabe) : ausgabe_(ausgabe)
{
    text_.reserve(2 * Stueck);
}

char *Textpuffer::platz(qsizetype n)
{
    // Flushed before the room is made, so the Ausgabe gets no bytes that are still unwritten.
    if (text_.size() >= Stueck)
        leeren();
    const qsizetype ende = text_.size();
    text_.resize(ende + n);
    return text_.data() + ende;
}

void Textpuffer::geschrieben(const char *ende)
{
    Q_ASSERT(ende >= text_.constData() && ende <= text_.constData() + text_.size());
    text_.resize(ende - text_.constData());
}

void Textpuffer::anhaengen(QByteArrayView bytes)
{
    char *ziel = platz(bytes.size());
    std::memcpy(ziel, bytes.data(), std::size_t(bytes.size()));
    geschrieben(ziel + bytes.size());
}

void Textpuffer::leeren()
{
    if (text_.isEmpty())
        return;
    ausgabe_(text_);
    // Unlike clear(), this keeps the reserved memory for the next piece.
    text_.resize(0);
}

void gepuffertSchreiben(const Ausgabe &ausgabe, const std::function<void(Textpuffer &)> &schreiben)
{
    Textpuffer text(ausgabe);
    try {
        schreiben(text);
    } catch (...) {
        text.leeren();
        throw;
    }
    text.leeren();
}

char *ganzzahlSchreiben(char *ziel, std::uint64_t zahl)
{
    char ziffern[20];
    char *anfang = std::end(ziffern);
    // Fills from the back, 305 as 5, 0, 3; testing at the end lets 0 give one digit.
    do {
        *--anfang = char('0' + zahl % 10);
        zahl /= 10;
    } while (zahl != 0);
    return bytesSchreiben(ziel, std::string_view(anfang, std::size_t(std::end(ziffern) - anfang)));
}

} // namespace selvar
