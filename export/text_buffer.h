#pragma once

// An export's text put together as bytes, straight from the records' bytes,
// and handed to its Ausgabe in large pieces rather than line by line.

#include "export/export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace selvar {

class Textpuffer {
public:
    explicit Textpuffer(const Ausgabe &ausgabe);

    // Room for n bytes at the end of the text: the caller writes there and
    // hands the end of what it wrote to geschrieben().
    char *platz(qsizetype n);
    void geschrieben(const char *ende);
    void anhaengen(QByteArrayView bytes);
    // Hands the text gathered so far to the Ausgabe.
    void leeren();

private:
    const Ausgabe &ausgabe_;
    QByteArray text_;
};

// Runs schreiben over a Textpuffer and hands all it wrote to ausgabe. Where
// schreiben throws, what it wrote before goes out first, as it would have
// line by line.
void gepuffertSchreiben(const Ausgabe &ausgabe, const std::function<void(Textpuffer &)> &schreiben);

// The pieces a line is written from, at ziel; each gives the end of what it
// wrote.
inline char *bytesSchreiben(char *ziel, std::string_view bytes)
{
    std::memcpy(ziel, bytes.data(), bytes.size());
    return ziel + bytes.size();
}
// At most 20 digits.
char *ganzzahlSchreiben(char *ziel, std::uint64_t zahl);

} // namespace selvar
