"""The year handed over, read back by readers of its own: the DATEV booking batch by a small reader of the
layout DATEV publishes (the header's 31 fields, the 125 columns, every booking's fields against the ledger),
the auditor's package by xmllint against the description standard's content model, every table that
index.xml names read by its description, and the hashes; refusals that write nothing.

    handover_test.py PFAD/ZU/selvar
"""

import csv
import datetime
import hashlib
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zoneinfo

from command_line_test import (AUSGANGSSTAND, ANGEFUEGT, GEAENDERT, BEGINN, GESPEICHERT, AUSSERHALB, OHNE_DISPLAY,
                               protokoll, satz)

PROGRAMM = ""
HIER = os.path.dirname(os.path.abspath(__file__))
# The description standard's content model, written for the tests (the standard's DTD is not shipped).
INHALTSMODELL = os.path.join(HIER, "gdpdu_content_model.dtd")
ABSCHLUSS = 6

EINSTELLUNGEN = """# Kontierung für die Ladenkasse
Kassenbuch = ja
Kontenrahmen = SKR03
Einnahmen = 8400
Ausgaben = 4980
Beraternummer = 29098
Mandantennummer = 55003
"Einzahlung Bank" = 1360 Geldtransit
"Privatentnahme" = 1800 Privat
"Porto" = 4910
"""


def ausfuehren(*argumente, cwd):
    # Without a display, as the command line's exports run.
    return subprocess.run([PROGRAMM, *argumente], cwd=cwd, env=OHNE_DISPLAY, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)


# DATEV's layout, as its format description publishes it.
DATEV_KOPFFELDER = 31
DATEV_SPALTEN = 125
DATEV_SPALTEN_BEI = {1: "Umsatz (ohne Soll/Haben-Kz)", 2: "Soll/Haben-Kennzeichen", 7: "Konto",
                     8: "Gegenkonto (ohne BU-Schlüssel)", 10: "Belegdatum", 11: "Belegfeld 1", 14: "Buchungstext",
                     114: "Festschreibung", 125: "Abw. Skontokonto"}
DATEV_MUSTER = {1: r"\d{1,10},\d{2}", 2: r"S|H", 7: r"\d{1,9}", 8: r"\d{1,9}", 10: r"\d{4}",
                11: r"[A-Za-z0-9_$&%*+\-/]{0,36}", 14: r"[^\x00-\x1f]{0,60}", 114: r"0|1"}
DATEV_TEXTE = {2, 11, 14}


def datev_felder(zeile):
    """The fields of a line as (value, quoted): semicolons between them, a text in double quotes with its inner
    quotes doubled."""
    felder, i = [], 0
    while True:
        if zeile.startswith('"', i):
            teile, j = [], i + 1
            while True:
                k = zeile.index('"', j)
                teile.append(zeile[j:k])
                if not zeile.startswith('"', k + 1):
                    break
                teile.append('"')
                j = k + 2
            felder.append(("".join(teile), True))
            i = k + 1
        else:
            k = zeile.find(";", i)
            k = len(zeile) if k < 0 else k
            felder.append((zeile[i:k], False))
            i = k
        if i == len(zeile):
            return felder
        if zeile[i] != ";":
            raise ValueError(f"nach Feld {len(felder)} folgt kein Semikolon: {zeile!r}")
        i += 1


def datev_lesen(daten):
    """The header, the headings and the bookings of a batch, each booking as {field number: value}; raises
    where the bytes break the published layout."""
    if not daten.endswith(b"\r\n") or b"\n" in daten.replace(b"\r\n", b""):
        raise ValueError("Zeilen enden nicht alle mit CR LF")
    zeilen = daten.decode("cp1252").split("\r\n")[:-1]
    kopf = datev_felder(zeilen[0])
    if len(kopf) != DATEV_KOPFFELDER:
        raise ValueError(f"{len(kopf)} Kopffelder")
    spalten = zeilen[1].split(";")
    buchungen = []
    for zeile in zeilen[2:]:
        felder = datev_felder(zeile)
        if len(felder) != DATEV_SPALTEN:
            raise ValueError(f"{len(felder)} Felder: {zeile!r}")
        buchung = {}
        for nummer, (wert, zitiert) in enumerate(felder, 1):
            if nummer not in DATEV_MUSTER:
                if (wert, zitiert) != ("", False):
                    raise ValueError(f"Feld {nummer} ist nicht leer: {wert!r}")
                continue
            if zitiert != (nummer in DATEV_TEXTE) or not re.fullmatch(DATEV_MUSTER[nummer], wert):
                raise ValueError(f"Feld {nummer} passt nicht: {wert!r}, in Anführungszeichen: {zitiert}")
            buchung[nummer] = wert
        buchungen.append(buchung)
    return kopf, spalten, buchungen


def abschluss(eintraege, tag, saetze, bestand, gezaehlt):
    """A close of tag (yyyymmdd) chained to the log of these entries, as an entry of protokoll()."""
    vorige = protokoll(eintraege)[-32:]
    neu = struct.pack("<iiqqB7x", tag, saetze, bestand, gezaehlt or 0, gezaehlt is not None) + vorige
    return (BEGINN + 10 * 86400000, 0, ABSCHLUSS, 0, saetze * 1018, b"", neu)


class Datev(unittest.TestCase):
    def setUp(self):
        self.ordner = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.ordner)

    def schreiben(self, name, daten):
        with open(os.path.join(self.ordner, name), "wb") as f:
            f.write(daten)

    def test_buchungsstapel(self):
        """Every record of the year with an amount, each field as DATEV's layout has it; the header of a cash book
        in SKR03 with the adviser's numbers; left out counted."""
        saetze = [  # date, amount, description; S/H, counter-account, booking text
            (b"03.01.2024", 12345000, b"Honorar Januar", "S", "8400", "Honorar Januar"),
            (b"05.01.2024", -5000000, b"Einzahlung Bank", "H", "1360", "Einzahlung Bank"),
            (b"6.1.2024", -200000, b'Privatentnahme "bar"; Kasse', "H", "1800", 'Privatentnahme "bar"; Kasse'),
            (b"07.01.2024", -12300, b"  PORTO\tMarken\r\nzweite Zeile", "H", "4910", "PORTO Marken"),
            (b"Januar", -100, b"ohne Datum", None, None, None),
            (b"31.12.2023", 100, b"Vorjahr", None, None, None),
            (b"08.01.2024", 0, b"Notiz", None, None, None),
            (b"09.01.2024", 99999999999900, b"gro\xdf", "S", "8400", "groß"),
            (b"10.01.2024", 10000, b"x" * 70, "S", "8400", "x" * 60),
            (b"11.01.2024", -100, b"\x80 M\xfcnze", "H", "4980", "€ Münze"),
        ]
        self.schreiben("Kasse Müller-2024.SLV", b"".join(satz(d, z, b) for d, z, b, *_ in saetze))
        self.schreiben("Kasse Müller-2024.SLV.einstellungen", EINSTELLUNGEN.encode())
        vorher = datetime.datetime.now(zoneinfo.ZoneInfo(OHNE_DISPLAY["TZ"])).replace(tzinfo=None)
        ergebnis = ausfuehren("--datev", "2024", "Kasse Müller-2024.SLV", cwd=self.ordner)
        self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
        self.assertEqual(ergebnis.stderr.decode(), "selvar: Aus „Kasse Müller-2024.SLV“ ausgelassen: 1 Satz ohne "
                                                   "gültiges Datum, 1 Satz anderer Jahre, 1 Satz ohne Betrag.\n")
        kopf, spalten, buchungen = datev_lesen(ergebnis.stdout)

        erzeugt = datetime.datetime.strptime(kopf[5][0][:14], "%Y%m%d%H%M%S")
        self.assertTrue(re.fullmatch(r"\d{17}", kopf[5][0]) and not kopf[5][1])
        self.assertLess(abs((erzeugt - vorher).total_seconds()), 120)
        erwartet = {1: ("EXTF", True), 2: ("700", False), 3: ("21", False), 4: ("Buchungsstapel", True),
                    5: ("13", False), 7: ("", False), 8: ("RE", True), 11: ("29098", False), 12: ("55003", False),
                    13: ("20240101", False), 14: ("4", False), 15: ("20240101", False), 16: ("20241231", False),
                    17: ("Kasse Mueller_2024.SLV", True), 19: ("1", False), 20: ("0", False), 21: ("0", False),
                    22: ("EUR", True), 27: ("03", True)}
        for nummer, feld in erwartet.items():
            self.assertEqual(kopf[nummer - 1], feld, f"Kopffeld {nummer}")
        self.assertRegex(kopf[16][0], r"^[A-Za-z0-9_./ ]{0,30}$")

        self.assertEqual(len(spalten), DATEV_SPALTEN)
        for nummer, name in DATEV_SPALTEN_BEI.items():
            self.assertEqual(spalten[nummer - 1], name)
        gebucht = [(nr, s) for nr, s in enumerate(saetze, 1) if s[3] is not None]
        self.assertEqual(len(buchungen), len(gebucht))
        for buchung, (nr, (datum, zahl, _, soll_haben, gegenkonto, text)) in zip(buchungen, gebucht):
            with self.subTest(satz=nr):
                tag, monat, _ = datum.decode().split(".")
                self.assertEqual(buchung, {1: f"{abs(zahl) // 10000},{abs(zahl) // 100 % 100:02}", 2: soll_haben,
                                           7: "1000", 8: gegenkonto, 10: f"{int(tag):02}{int(monat):02}",
                                           11: str(nr), 14: text, 114: "0"})

    def test_zahlungskonto_nach_art(self):
        """The payment account of both kinds, in SKR03 and SKR04: named, the chart's cash account of a cash book
        by its settings or by a counted close; the header's chart and the adviser's numbers as far as set."""
        kassenbuch = satz(b"03.01.2024", 10000, b"Honorar") + satz(b"04.01.2024", -10000, b"Papier")
        eintraege = [(BEGINN, 1, AUSGANGSSTAND, 1, 1018, b"", kassenbuch[:1018]),
                     (BEGINN, 2, AUSGANGSSTAND, 0, 2036, b"", kassenbuch[1018:])]
        gezaehlt = protokoll(eintraege + [abschluss(eintraege, 20240131, 2, 0, 0)])
        faelle = [
            ("Aufzeichnung mit Bankkonto", "Zahlungskonto = 1200\nEinnahmen = 8400\nAusgaben = 4980\n", None,
             "1200", "", ("", False)),
            ("Kassenbuch in SKR04", "Kassenbuch = ja\nKontenrahmen = SKR04\nEinnahmen = 4400\nAusgaben = 6815\n"
                                    "Beraternummer = 29098\n", None, "1600", "04", ("29098", False)),
            ("Kassenbuch nach gezähltem Abschluss", "Kontenrahmen = SKR03\nEinnahmen = 84000\nAusgaben = 49800\n",
             gezaehlt, "10000", "03", ("", False)),
        ]
        for name, einstellungen, log, konto, rahmen, berater in faelle:
            with self.subTest(name):
                self.schreiben("K.SLV", kassenbuch)
                self.schreiben("K.SLV.einstellungen", einstellungen.encode())
                if log:
                    self.schreiben("K.SLV.protokoll", log)
                elif os.path.exists(os.path.join(self.ordner, "K.SLV.protokoll")):
                    os.remove(os.path.join(self.ordner, "K.SLV.protokoll"))
                ergebnis = ausfuehren("--datev", "2024", "K.SLV", cwd=self.ordner)
                self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
                kopf, _, buchungen = datev_lesen(ergebnis.stdout)
                self.assertEqual((kopf[13], kopf[26], kopf[10], kopf[11][0]),
                                 ((str(len(konto)), False), (rahmen, True), berater, ""))
                self.assertEqual([(b[2], b[7]) for b in buchungen], [("S", konto), ("H", konto)])
                self.assertIn("fehlen die Berater- oder die Mandantennummer", ergebnis.stderr.decode())

    def test_abgelehnt(self):
        """Refused with the records by reason, exit status 1, nothing on standard output."""
        drei = satz(b"03.01.2024", 12345, b"drei Stellen")
        faelle = [
            ("drei Nachkommastellen", EINSTELLUNGEN, satz(b"01.01.2024", 10000, b"gut") + drei,
             "Satz 2: der Betrag hat mehr als zwei Nachkommastellen."),
            ("viele", EINSTELLUNGEN, drei * 25, "Sätze 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, "
                                                "19, 20 und 5 weitere: der Betrag hat mehr als zwei"),
            ("zu groß", EINSTELLUNGEN, satz(b"01.01.2024", -100000000000000, b"zu viel"),
             "Satz 1: der Betrag hat mehr als zehn Stellen vor dem Komma."),
            ("kein Gegenkonto", "Zahlungskonto = 1200\nAusgaben = 4980\n",
             satz(b"01.01.2024", 10000, b"Honorar") + satz(b"02.01.2024", -1, b"Papier") * 2
             + satz(b"03.01.2024", 1, b"Honorar"),
             "Sätze 1 und 4: keine Regel passt, und „Einnahmen“ ist nicht eingestellt."),
            ("kein Zahlungskonto", "Einnahmen = 8400\nAusgaben = 4980\n", satz(b"01.01.2024", 10000, b"x"),
             "In den Einstellungen fehlt das Zahlungskonto"),
            ("Kassenbuch ohne Kontenrahmen", "Kassenbuch = ja\nEinnahmen = 8400\n", satz(b"01.01.2024", 10000, b"x"),
             "fehlt das Zahlungskonto"),
            ("anderes Jahr zählt nicht", "Zahlungskonto = 1200\nEinnahmen = 8400\n",
             satz(b"01.01.2023", 12345, b"x") + satz(b"01.01.2024", -1, b"Papier"),
             "Satz 2: keine Regel passt, und „Ausgaben“ ist nicht eingestellt."),
        ]
        self.schreiben("K.SLV", b"")
        ergebnis = ausfuehren("--datev", "0999", "K.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (1, b""))
        self.assertEqual(ergebnis.stderr.decode(), "selvar: „0999“ ist kein Jahr: bitte ein Jahr von 1000 bis 9999 "
                                                   "angeben, etwa --datev 2024 K.SLV.\n")
        for name, einstellungen, kassenbuch, meldung in faelle:
            with self.subTest(name):
                self.schreiben("K.SLV", kassenbuch)
                self.schreiben("K.SLV.einstellungen", einstellungen.encode())
                ergebnis = ausfuehren("--datev", "2024", "K.SLV", cwd=self.ordner)
                self.assertEqual((ergebnis.returncode, ergebnis.stdout), (1, b""))
                fehler = ergebnis.stderr.decode()
                self.assertTrue(fehler.startswith("selvar: „K.SLV“ lässt sich nicht als DATEV-Buchungsstapel für "
                                                  "2024 ausgeben:\n"), fehler)
                self.assertIn(meldung, fehler)


class Pruefdaten(unittest.TestCase):
    """The auditor's package of 2024 from a ledger whose log changed records of 2024 and of other years and closed
    days of both."""

    KASSENBUCH = (satz(b"03.01.2024", 12345000, b"Honorar Januar")
                  + satz(b"06.01.2024", -500000, b"Porto")
                  + satz(b"15.12.2023", -100000, b"Vorjahr")
                  + satz(b"Januar", 0, b"Notiz")
                  + satz(b"02.01.2025", -5000000, b"Einzahlung Bank"))
    ALT_2 = satz(b"05.01.2024", -899900, b"Papier; \"Toner\"")
    ALT_5 = satz(b"10.01.2024", -5000000, b"Einzahlung Bank")

    def setUp(self):
        self.ordner = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.ordner)
        k = self.KASSENBUCH
        eintraege = [
            (BEGINN, 1, AUSGANGSSTAND, 2, 1018, b"", k[:1018]),
            (BEGINN, 2, AUSGANGSSTAND, 1, 2036, b"", self.ALT_2),
            (BEGINN, 3, AUSGANGSSTAND, 0, 3054, b"", k[2036:3054]),
            (GESPEICHERT, 2, GEAENDERT, 0, 3054, self.ALT_2, k[1018:2036]),
            (GESPEICHERT, 4, ANGEFUEGT, 0, 4072, b"", k[3054:4072]),
            (GESPEICHERT, 5, ANGEFUEGT, 0, 5090, b"", self.ALT_5),
        ]
        eintraege.append(abschluss(eintraege, 20231231, 5, -100000, None))
        eintraege.append(abschluss(eintraege, 20240131, 5, 6245000, 6245000))
        eintraege.append((AUSSERHALB, 5, GEAENDERT, 0, 5090, self.ALT_5, k[4072:]))
        self.log = protokoll(eintraege)
        self.eintraege = len(eintraege)
        self.schreiben("K.SLV", k)
        self.schreiben("K.SLV.protokoll", self.log)
        self.schreiben("K.SLV.einstellungen", EINSTELLUNGEN.encode())

    def schreiben(self, name, daten):
        with open(os.path.join(self.ordner, name), "wb") as f:
            f.write(daten)

    def paket(self, name="PRUEFUNG"):
        ergebnis = ausfuehren("--pruefdaten", "2024", "K.SLV", name, cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (0, b""), ergebnis.stderr.decode())
        return os.path.join(self.ordner, name), ergebnis.stderr.decode()

    def tabellen(self, paket):
        """Every table index.xml names, read by its description: {name: rows}, the header line skipped by its
        bytes and each value checked against its column's type."""
        with open(os.path.join(paket, "index.xml"), "rb") as f:
            index = f.read()
        self.assertIn(b'<!DOCTYPE DataSet SYSTEM "gdpdu-01-09-2004.dtd">', index)
        tabellen = {}
        for tabelle in ET.fromstring(index).iter("Table"):
            url = tabelle.findtext("URL")
            with self.subTest(tabelle=url):
                self.assertIsNotNone(tabelle.find("UTF8"))
                self.assertEqual((tabelle.findtext("DecimalSymbol"), tabelle.findtext("DigitGroupingSymbol")),
                                 (",", "."))
                laenge = tabelle.find("VariableLength")
                self.assertEqual([laenge.findtext(e) for e in ("ColumnDelimiter", "RecordDelimiter", "TextEncapsulator")],
                                 [";", "\r\n", '"'])
                spalten = [s for s in laenge if s.tag in ("VariablePrimaryKey", "VariableColumn")]
                with open(os.path.join(paket, url), "rb") as f:
                    daten = f.read()
                kopf = daten[:int(tabelle.findtext("SkipNumBytes"))]
                self.assertEqual(kopf.decode().rstrip("\r\n").split(";"), [s.findtext("Name") for s in spalten])
                self.assertTrue(kopf.endswith(b"\r\n"))
                zeilen = list(csv.reader(io.StringIO(daten[len(kopf):].decode(), newline=""), delimiter=";"))
                for zeile in zeilen:
                    self.assertEqual(len(zeile), len(spalten), zeile)
                    for wert, spalte in zip(zeile, spalten):
                        self.assertTrue(wert == "" or self.passt(wert, spalte), (spalte.findtext("Name"), wert))
                tabellen[tabelle.findtext("Name")] = zeilen
        return tabellen

    @staticmethod
    def passt(wert, spalte):
        if spalte.find("Date") is not None:
            self_format = spalte.findtext("Date/Format")
            return self_format == "DD.MM.YYYY" and datetime.datetime.strptime(wert, "%d.%m.%Y") is not None
        if spalte.find("Numeric") is not None:
            stellen = int(spalte.findtext("Numeric/Accuracy") or 0)
            muster = r"-?\d+" + (rf",\d{{2,{stellen}}}" if stellen else "")
            return re.fullmatch(muster, wert) is not None
        return spalte.find("AlphaNumeric") is not None

    def test_paket(self):
        paket, hinweise = self.paket()
        self.assertEqual(hinweise, "selvar: Aus „K.SLV“ ausgelassen: 1 Satz ohne gültiges Datum, 2 Sätze anderer "
                                   "Jahre.\n")
        self.assertEqual(sorted(os.listdir(paket)), ["abschluesse.csv", "aenderungen.csv", "buchungen.csv",
                                                     "index.xml", "pruefsummen.sha256"])
        gueltig = subprocess.run(["xmllint", "--noout", "--dtdvalid", INHALTSMODELL, os.path.join(paket, "index.xml")],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(gueltig.returncode, 0, gueltig.stderr.decode())
        standard = os.environ.get("SELVAR_GDPDU_DTD")  # the standard's own DTD, where it is at hand
        if standard:
            gueltig = subprocess.run(["xmllint", "--noout", "--dtdvalid", standard, os.path.join(paket, "index.xml")],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            self.assertEqual(gueltig.returncode, 0, gueltig.stderr.decode())

        tabellen = self.tabellen(paket)
        self.assertEqual(sorted(tabellen), ["Abschlüsse", "Buchungen", "Änderungen"])
        self.assertEqual(tabellen["Buchungen"], [
            ["1", "03.01.2024", "1234,50", "Betrieb", "8400", "Honorar Januar", "2026-12-01T09:00:00+01:00", "0"],
            ["2", "06.01.2024", "-50,00", "Betrieb", "4910", "Porto", "2026-12-01T09:00:00+01:00", "1"],
        ])
        geschichte = ausfuehren("--protokoll", "K.SLV", cwd=self.ordner)
        zeilen = list(csv.reader(io.StringIO(geschichte.stdout.decode(), newline=""), delimiter=";"))[1:]
        # Records of 2024 before or after the change, and the close of a day of 2024.
        self.assertEqual(tabellen["Änderungen"], [z for z in zeilen if z[0] in ("1", "2", "4", "6", "8", "9")])
        self.assertEqual(tabellen["Abschlüsse"], [["8", "2026-12-11T09:00:00+01:00", "31.01.2024", "5", "624,50",
                                                   "624,50"]])

        pruefen = subprocess.run(["sha256sum", "--strict", "-c", "pruefsummen.sha256"], cwd=paket,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(pruefen.returncode, 0, pruefen.stderr.decode())
        with open(os.path.join(paket, "pruefsummen.sha256"), encoding="utf-8") as f:
            summen = f.read()
        for name in ("index.xml", "buchungen.csv", "aenderungen.csv", "abschluesse.csv"):
            with open(os.path.join(paket, name), "rb") as f:
                self.assertIn(f"{hashlib.sha256(f.read()).hexdigest()}  {name}\n", summen)
        self.assertIn(f"# Änderungsprotokoll „K.SLV.protokoll“ bei der Ausgabe: {self.eintraege} Einträge, der letzte "
                      f"vom 2026-12-26T08:00:00+01:00; SHA-256 am Ende seiner Kette: {self.log[-32:].hex()}\n", summen)

    def test_vier_nachkommastellen(self):
        """An amount with more decimals gives its table's amounts four."""
        self.schreiben("K.SLV", self.KASSENBUCH[:1018] + satz(b"06.01.2024", -12345, b"Porto")
                       + self.KASSENBUCH[2036:])
        os.remove(os.path.join(self.ordner, "K.SLV.protokoll"))
        paket, hinweise = self.paket()
        self.assertIn("„K.SLV“ hat kein Änderungsprotokoll", hinweise)
        tabellen = self.tabellen(paket)
        self.assertEqual([z[2] for z in tabellen["Buchungen"]], ["1234,50", "-1,2345"])
        self.assertEqual([z[6:] for z in tabellen["Buchungen"]], [["", ""], ["", ""]])
        self.assertEqual((tabellen["Änderungen"], tabellen["Abschlüsse"]), ([], []))
        index = ET.parse(os.path.join(paket, "index.xml"))
        self.assertEqual([t.findtext(".//Accuracy") for t in index.iter("Table")], ["4", "2", "2"])

    def test_abgelehnt(self):
        """Refused, exit status 1, and no folder made (an existing one untouched)."""
        gebrochen = bytearray(self.log)
        gebrochen[64 + 48 + 100] ^= 1
        faelle = [
            ("Ordner vorhanden", None, ["2024", "K.SLV", "PRUEFUNG"],
             "„PRUEFUNG“ gibt es schon: die Prüfdaten kommen in einen neuen Ordner."),
            ("Kassenbuch fehlt", None, ["2024", "FEHLT.SLV", "NEU"], "„FEHLT.SLV“ konnte nicht geöffnet werden"),
            ("kein Jahr", None, ["24", "K.SLV", "NEU"], "„24“ ist kein Jahr: bitte ein Jahr von 1000 bis 9999 angeben, "
                                                        "etwa --pruefdaten 2024 K.SLV NEU."),
            ("Kette gebrochen", ("K.SLV.protokoll", bytes(gebrochen)), ["2024", "K.SLV", "NEU"],
             "ab Eintrag 1 beschädigt"),
            ("Einstellungen fehlerhaft", ("K.SLV.einstellungen", b"Kassenbuch = ja\n\"Porto\" = 491\n"),
             ["2024", "K.SLV", "NEU"], "K.SLV.einstellungen“ ist Zeile 2 fehlerhaft"),
        ]
        os.mkdir(os.path.join(self.ordner, "PRUEFUNG"))
        for name, datei, argumente, meldung in faelle:
            with self.subTest(name):
                if datei:
                    self.schreiben(*datei)
                vorher = sorted(os.listdir(self.ordner))
                ergebnis = ausfuehren("--pruefdaten", *argumente, cwd=self.ordner)
                self.assertEqual((ergebnis.returncode, ergebnis.stdout), (1, b""))
                self.assertIn(meldung, ergebnis.stderr.decode())
                self.assertEqual(sorted(os.listdir(self.ordner)), vorher)
        self.assertEqual(os.listdir(os.path.join(self.ordner, "PRUEFUNG")), [])


class Einstellungen(unittest.TestCase):
    def test_fehlerhaft(self):
        """Every command that needs the settings ends with exit status 1 and writes nothing; the message names the
        file and the line."""
        ordner = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, ordner)
        kassenbuch = satz(b"03.01.2024", 10000, b"Honorar")
        for name, daten in (("K.SLV", kassenbuch),
                            ("K.SLV.protokoll", protokoll([(BEGINN, 1, AUSGANGSSTAND, 0, 1018, b"", kassenbuch)]))):
            with open(os.path.join(ordner, name), "wb") as f:
                f.write(daten)
        with open(os.path.join(ordner, "K.SLV.einstellungen"), "wb") as f:
            f.write(b"# Kasse\nKontenrahmen = SKR03\n\nEinnahmen = 84000\nAusgaben = 4980\n")
        vorher = sorted(os.listdir(ordner))
        for aufruf in (["--journal", "K.SLV"], ["--stand", "2030-01-01", "--journal", "K.SLV"],
                       ["--datev", "2024", "K.SLV"], ["--pruefdaten", "2024", "K.SLV", "P"]):
            with self.subTest(aufruf=aufruf):
                ergebnis = ausfuehren(*aufruf, cwd=ordner)
                self.assertEqual((ergebnis.returncode, ergebnis.stdout), (1, b""))
                self.assertEqual(ergebnis.stderr.decode(),
                                 f"selvar: In der Einstellungsdatei „{ordner}/K.SLV.einstellungen“ ist Zeile 5 "
                                 "fehlerhaft: das Konto „4980“ hat 4 Ziffern, die Konten davor 5; alle Konten haben "
                                 "gleich viele Ziffern.\n")
                self.assertEqual(sorted(os.listdir(ordner)), vorher)


if __name__ == "__main__":
    PROGRAMM = sys.argv[1]
    if shutil.which("xmllint") is None:
        sys.exit("xmllint fehlt (tools/install-deps.sh installiert libxml2-utils)")
    unittest.main(argv=sys.argv[:1], verbosity=2)
