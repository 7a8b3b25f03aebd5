/*
 * Builds the XMP packet of an archival PDF and sets a QPdfWriter up to carry it.
 * archivierbarMachen gives the writer its version, title and creator, then reads the clock and
 * hands that moment, with the same title, to pdfaMetadaten, which formats it through xmpZeit.
 * Programm feeds both the writer's creator and the packet's CreatorTool, so the two cannot differ.
 */
#include "report/pdf_archive.h"

#include <chrono>
#include <thread>

namespace selvar {

namespace {

const QString Programm = QStringLiteral("Selvar");

// A moment as XMP writes it, with its offset as Qt gives its own.
QString xmpZeit(const QDateTime &zeit)
{
    // Qt gives the offset in seconds, negative west of UTC. Sign and magnitude are taken apart, so
    // that hours and minutes come from a positive number: -12600 gives 210 minutes, written
    // "-03:30".
    const int versatz = zeit.offsetFromUtc();
    const int minuten = std::abs(versatz) / 60;
    const QString abstand = versatz == 0 ? QStringLiteral("Z")
                                         : QStringLiteral("%1%2:%3")
                                               .arg(QChar(versatz < 0 ? u'-' : u'+'))
                                               .arg(minuten / 60, 2, 10, QLatin1Char('0'))
                                               .arg(minuten % 60, 2, 10, QLatin1Char('0'));
    return zeit.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + abstand;
}

} // namespace

QByteArray pdfaMetadaten(const QString &titel, const QString &autor, const QDateTime &erstellt)
{
    const QString zeit = xmpZeit(erstellt);
    // Without an author the whole element is left out, not written empty. Author and title are
    // escaped, since a bare "&" or "<" would break the XML.
    const QString autorText = autor.isEmpty()
                                ? QString()
                                : QStringLiteral("   <dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                                      .arg(autor.toHtmlEscaped());
    // All five texts go in with one call of arg, which replaces in a single pass: a title that
    // itself contains "%2" stays as it is.
    return QStringLiteral("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                          " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                          "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                          "   <dc:format>application/pdf</dc:format>\n"
                          "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                          "%2"
                          "  </rdf:Description>\n"
                          "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                          "   <xmp:CreatorTool>%3</xmp:CreatorTool>\n"
                          "   <xmp:CreateDate>%4</xmp:CreateDate>\n"
                          "  </rdf:Description>\n"
                          "  <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                          "   <pdf:Producer>Qt %5</pdf:Producer>\n"
                          "  </rdf:Description>\n"
                          "  <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                          "   <pdfaid:part>1</pdfaid:part>\n"
                          "   <pdfaid:conformance>B</pdfaid:conformance>\n"
                          "  </rdf:Description>\n"
                          " </rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end=\"w\"?>")
        .arg(titel.toHtmlEscaped(), autorText, Programm, zeit, QString::fromLatin1(qVersion()))
        .toUtf8();
}

void archivierbarMachen(QPdfWriter &schreiber, const QString &titel, const QString &autor)
{
    schreiber.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    schreiber.setTitle(titel);
    schreiber.setCreator(Programm);
    // Qt's own moment follows within microseconds; waited for where the
    // second is about to turn, so that both name the same one.
    QDateTime jetzt = QDateTime::currentDateTime();
    // At 995 ms this sleeps 6 ms, which ends past the turn of the second. The clock must then be
    // read again, as the first reading still names the old second.
    if (const int ms = jetzt.time().msec(); ms >= 990) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1001 - ms));
        jetzt = QDateTime::currentDateTime();
    }
    schreiber.setDocumentXmpMetadata(pdfaMetadaten(titel, autor, jetzt));
}

} // namespace selvar
