"""The command line of the real program: --help and --version in German,
both exports and the book of a year without a display, the history of a
ledger and its state at a moment from change logs made here, the hash the
book prints checked by --anker and by the README's script, all of them
and the window in little memory beside a log that a hole follows, refused
ledgers, logs, moments, years and options, a ledger that may not be written and one that the window has
open; the window on a ledger named as the argument under Xvfb, and a German
word where no display is; Qt's GUI libraries loaded for the window and the report alone, and a German
word where their module is missing.

    command_line_test.py PFAD/ZU/selvar PFAD/ZU/selvar_gui.so VERSION
"""

import hashlib
import itertools
import os
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAMM = ""
MODUL = ""
VERSION = ""
# nobody/nogroup: as root the tests run the program as this user, to whom a
# file's modes apply; any other user runs it as himself.
NIEMAND = 65534

# The exports must not need a display: with these a QApplication would end
# the program at once, since the X display does not exist.
OHNE_DISPLAY = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
OHNE_DISPLAY.update(QT_QPA_PLATFORM="xcb", DISPLAY=":4711", LC_ALL="C.UTF-8")
# The history gives its times in the local time zone.
OHNE_DISPLAY["TZ"] = "Europe/Berlin"


def satz(datum, zehntausendstel, beschreibung):
    return datum.ljust(10, b" ") + struct.pack("<q", zehntausendstel) + beschreibung.ljust(1000, b" ")


KASSENBUCH = (satz(b"03.01.2024", 12345000, b"Honorar Januar")
              + satz(b"Januar", -899900, b"Papier f\xfcr Drucker; Toner")
              + satz(b"16.01.2024", 0, b"Notiz"))

CSV = ("Nr;Datum;Einnahme;Ausgabe;Beschreibung\r\n"
       "1;03.01.2024;1234,50;;Honorar Januar\r\n"
       '2;Januar;;89,99;"Papier für Drucker; Toner"\r\n'
       "3;16.01.2024;;;Notiz\r\n").encode()


# Kinds of entries of a change log.
AUSGANGSSTAND, ANGEFUEGT, GEAENDERT, AUSSERHALB_ANGEFUEGT, AUSSERHALB_GEAENDERT, AUSSERHALB_ENTFERNT = range(6)


def protokoll(eintraege):
    """A change log of these entries (ms, record, kind, entries that follow, length after, old bytes, new
    bytes), numbered and chained as the program writes them."""
    kopf = b"SLVPROT1" + struct.pack("<I", 1) + bytes(20)
    kopf += hashlib.sha256(kopf).digest()
    daten, summe = kopf, kopf[32:]
    for nr, (ms, nummer, art, folgen, nachher, alt, neu) in enumerate(eintraege, 1):
        eintrag = struct.pack("<IqqiB3xiqII", 48 + len(alt) + len(neu) + 32, nr, ms, nummer, art, folgen, nachher,
                              len(alt), len(neu)) + alt + neu
        summe = hashlib.sha256(summe + eintrag).digest()
        daten += eintrag + summe
    return daten


def mit_kennung(log, kennung):
    """The log with a write header of no entries after it that records the ledger file's identity, within one
    sector as the program puts it."""
    stelle = len(log)
    kopf_ab = stelle if stelle % 512 + 64 <= 512 else stelle - stelle % 512 + 512
    kopf = b"VORGANG1" + struct.pack("<IIQQ", 0, 0, 0, kennung)
    return log + bytes(kopf_ab - stelle) + kopf + hashlib.sha256(kopf).digest()


# 2026-12-01 09:00, 12-24 18:30:15 and 12-26 08:00 in Berlin.
BEGINN, GESPEICHERT, AUSSERHALB = 1796112000000, 1798133415000, 1798268400000
NEU_2 = satz(b"24.12.2026", -500000, b"Geschenk \"Buch\"")
GESCHICHTE = protokoll([
    (BEGINN, 1, AUSGANGSSTAND, 1, 1018, b"", KASSENBUCH[:1018]),
    (BEGINN, 2, AUSGANGSSTAND, 0, 2036, b"", KASSENBUCH[1018:2036]),
    (GESPEICHERT, 2, GEAENDERT, 0, 2036, KASSENBUCH[1018:2036], NEU_2),
    (AUSSERHALB, 3, AUSSERHALB_ANGEFUEGT, 0, 3054, b"", KASSENBUCH[2036:]),
])
GESCHICHTE_CSV = ("Nr;Zeit;Satz;Art;Datum alt;Datum neu;Betrag alt;Betrag neu;Beschreibung alt;Beschreibung neu\r\n"
                  "1;2026-12-01T09:00:00+01:00;1;Ausgangsstand;;03.01.2024;;1234,50;;Honorar Januar\r\n"
                  "2;2026-12-01T09:00:00+01:00;2;Ausgangsstand;;Januar;;-89,99;;\"Papier für Drucker; Toner\"\r\n"
                  "3;2026-12-24T18:30:15+01:00;2;geändert;Januar;24.12.2026;-89,99;-50,00;"
                  "\"Papier für Drucker; Toner\";\"Geschenk \"\"Buch\"\"\"\r\n"
                  "4;2026-12-26T08:00:00+01:00;3;außerhalb angefügt;;16.01.2024;;0,00;;Notiz\r\n").encode()


def ausfuehren(*argumente, cwd=None, als_niemand=False, stdout=subprocess.PIPE):
    befehl = [PROGRAMM, *argumente]
    if als_niemand and os.geteuid() == 0:
        befehl = ["setpriv", f"--reuid={NIEMAND}", f"--regid={NIEMAND}", "--clear-groups", *befehl]
    return subprocess.run(befehl, cwd=cwd, env=OHNE_DISPLAY, stdout=stdout, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=60)


def inhalt(ordner):
    return sorted(os.listdir(ordner))


def mit_spitze(*argumente, cwd):
    """The program run as ausfuehren runs it, and its peak resident memory in bytes."""
    with tempfile.TemporaryFile() as aus, tempfile.TemporaryFile() as fehler:
        prozess = subprocess.Popen([PROGRAMM, *argumente], cwd=cwd, env=OHNE_DISPLAY, stdout=aus, stderr=fehler,
                                   stdin=subprocess.DEVNULL)
        _, status, nutzung = os.wait4(prozess.pid, 0)
        prozess.returncode = os.waitstatus_to_exitcode(status)
        aus.seek(0)
        fehler.seek(0)
        return subprocess.CompletedProcess(prozess.args, prozess.returncode, aus.read(), fehler.read()), \
            nutzung.ru_maxrss * 1024


# A log of up to 1 GiB, most of it a hole (zeros kept ahead that take no
# room), is read in far less memory than its length.
PROTOKOLL_GROESSTE = 1 << 30
SPEICHER_GRENZE = 200 * 1024 * 1024


# The libraries of Qt that paint, which the commands that paint nothing do without.
QT_MALEN = ("libQt6Gui.so", "libQt6Widgets.so")


def mit_bibliotheken(*argumente, cwd):
    """The program run as ausfuehren runs it, and the files of the shared objects the loader loaded into
    it, as its debug output names them ("file=libQt6Core.so.6 [0];  needed by ...")."""
    with tempfile.TemporaryDirectory() as protokolle:
        umgebung = dict(OHNE_DISPLAY, LD_DEBUG="files", LD_DEBUG_OUTPUT=os.path.join(protokolle, "ld"))
        ergebnis = subprocess.run([PROGRAMM, *argumente], cwd=cwd, env=umgebung, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)
        dateien = set()
        for name in os.listdir(protokolle):
            with open(os.path.join(protokolle, name), encoding="utf-8", errors="replace") as f:
                dateien.update(os.path.basename(d) for d in re.findall(r"\bfile=(\S+) \[", f.read()))
        return ergebnis, dateien


def malt(dateien):
    """Which of QT_MALEN are among the files (libQt6Gui.so.6, or libQt6Gui.so.6.4.2 as /proc's maps name it)."""
    return [name for name in QT_MALEN if any(d.startswith(name) for d in dateien)]


def pdf_text(pdf):
    return subprocess.run(["pdftotext", "-layout", "-", "-"], input=pdf, stdout=subprocess.PIPE, check=True,
                          timeout=60).stdout.decode()


def schlussmarke_ab(stelle):
    """Where the closing mark goes after a log's bytes up to stelle: within one sector, zeros before it."""
    return stelle if stelle % 512 + 216 <= 512 else stelle - stelle % 512 + 512


def schlussmarke(log, stelle, summe, nr, stand):
    """The closing mark after the log's bytes up to stelle, where the entry of that hash and number precedes
    it and the ledger holds stand, as the layout has it: what a reader of the layout finds wrong, or None."""
    ab = schlussmarke_ab(stelle)
    marke = log[ab:ab + 216]
    if log[stelle:ab].strip(b"\0") or len(marke) != 216 or marke[:8] != b"SLVENDE2" or marke[208:] != b"SLVMARKE":
        return "keine Schlussmarke bei %d" % ab
    if hashlib.sha256(marke[:176]).digest() != marke[176:208]:
        return "die Prüfsumme der Schlussmarke stimmt nicht"
    felder = (marke[8:40], struct.unpack_from("<qqq", marke, 40), marke[64:96])
    erwartet = (summe, (ab, nr + 1, len(stand)), hashlib.sha256(stand).digest())
    return None if felder == erwartet else "die Schlussmarke hält %r statt %r" % (felder, erwartet)


def anker_skript():
    """The README's script that checks a printed hash without the program, as it stands there."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md"),
              encoding="utf-8") as f:
        zeilen = f.read().splitlines()
    anfang = next(i for i, z in enumerate(zeilen) if z.startswith("    # anker.sh PROTOKOLL PRÜFSUMME"))
    skript = []
    for zeile in zeilen[anfang:]:
        if zeile and not zeile.startswith("    "):
            break
        skript.append(zeile[4:])
    return "\n".join(skript).strip() + "\n"


def lesbar(ausgabe):
    """The text of a PDF, whose bytes differ from run to run, without the minute it was made in; any other
    output as it is."""
    if not ausgabe.startswith(b"%PDF"):
        return ausgabe
    text = subprocess.run(["pdftotext", "-layout", "-", "-"], input=ausgabe, stdout=subprocess.PIPE,
                          check=True, timeout=60).stdout
    return re.sub(rb"erstellt am [0-9.]+ um [0-9:]+", b"", text)


class Befehlszeile(unittest.TestCase):
    def setUp(self):
        self.ordner = tempfile.mkdtemp()
        os.chmod(self.ordner, 0o755)
        self.addCleanup(self.aufraeumen)

    def aufraeumen(self):
        for wurzel, ordner, _ in os.walk(self.ordner):
            for o in ordner:
                os.chmod(os.path.join(wurzel, o), 0o755)
        os.chmod(self.ordner, 0o755)
        shutil.rmtree(self.ordner)

    def pfad(self, name):
        return os.path.join(self.ordner, name)

    def fenster(self, name):
        """The real window on the ledger of that name, on Qt's offscreen platform; ended at the test's end."""
        fenster = subprocess.Popen([PROGRAMM, name], cwd=self.ordner, stdin=subprocess.DEVNULL,
                                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        self.addCleanup(lambda: (fenster.kill(), fenster.wait(timeout=10)))
        return fenster

    def kassenbuch(self, name="K.SLV", daten=KASSENBUCH):
        with open(self.pfad(name), "wb") as f:
            f.write(daten)
        return self.pfad(name)

    def test_hilfe_deutsch(self):
        """--help-all shows the same: none of Qt's options, which the program does not take."""
        hilfe = ausfuehren("--help")
        for aufruf in ("--help", "-h", "--help-all"):
            with self.subTest(aufruf=aufruf):
                ergebnis = ausfuehren(aufruf)
                self.assertEqual((ergebnis.returncode, ergebnis.stderr), (0, b""))
                self.assertEqual(ergebnis.stdout, hilfe.stdout)
        text = hilfe.stdout.decode()
        for teil in ("Aufruf:", "[Optionen] [Kassenbuch]", "Optionen:", "Zeigt Hilfe", "--csv <Kassenbuch>",
                     "--journal <Kassenbuch>", "--bericht <Jahr>", "--datev <Jahr>", "--pruefdaten <Jahr>",
                     "--protokoll <Kassenbuch>", "--pruefen <Kassenbuch>", "--anker <Prüfsumme>", "--inhaber <Text>",
                     "--stand <Zeitpunkt>", "Ohne Argumente öffnet Selvar sein Fenster",
                     "ohne grafischen Bildschirm", "Argumente:"):
            self.assertIn(teil, text)
        for teil in ("help-all", "platform", "qmljsdebugger", "Qt"):
            self.assertNotIn(teil, text)

    def test_version_aus_dem_projekt(self):
        ergebnis = ausfuehren("--version")
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (0, f"selvar {VERSION}\n".encode()))

    def test_falsche_aufrufe(self):
        """Refused before anything is opened: nothing is made in the folder."""
        faelle = [
            (["--bla"], "Unbekannte Option 'bla'"),
            (["-x", "K.SLV"], "Unbekannte Option 'x'"),
            (["-platform", "offscreen"], "Unbekannte Option 'platform'"),
            (["--csv"], "Nach '--csv' fehlt der Wert"),
            (["A.SLV", "B.SLV"], "Unerwartetes Argument „B.SLV“. Das Fenster öffnet ein Kassenbuch."),
            (["--csv", "K.SLV", "mehr"], "Unerwartetes Argument „mehr“"),
            (["A.SLV", "--journal", "K.SLV"], "Unerwartetes Argument „A.SLV“"),
            (["--csv", "K.SLV", "--journal", "K.SLV"], "Bitte nur eine Ausgabe wählen, und nur einmal: "
                                                       "--csv KASSENBUCH, --journal KASSENBUCH, --protokoll KASSENBUCH, "
                                                       "--pruefen KASSENBUCH, --bericht JAHR KASSENBUCH, --datev JAHR "
                                                       "KASSENBUCH oder --pruefdaten JAHR KASSENBUCH ORDNER."),
            (["--csv", "K.SLV", "--csv", "K.SLV"], "nur eine Ausgabe"),
            (["--bericht", "2024", "K.SLV", "--csv", "K.SLV"], "nur eine Ausgabe"),
            (["--bericht", "2024"], "Nach --bericht 2024 fehlt das Kassenbuch"),
            (["--bericht", "2024", "K.SLV", "mehr"], "Unerwartetes Argument „mehr“"),
            (["--datev", "2024"], "Nach --datev 2024 fehlt das Kassenbuch"),
            (["--datev", "2024", "K.SLV", "mehr"], "Unerwartetes Argument „mehr“"),
            (["--pruefdaten", "2024"], "Nach --pruefdaten 2024 fehlen das Kassenbuch und der neue Ordner"),
            (["--pruefdaten", "2024", "K.SLV"], "Nach --pruefdaten 2024 K.SLV fehlt der neue Ordner"),
            (["--pruefdaten", "2024", "K.SLV", "P", "mehr"], "Unerwartetes Argument „mehr“"),
            (["--datev", "2024", "K.SLV", "--pruefdaten", "2024", "K.SLV", "P"], "nur eine Ausgabe"),
            (["--stand", "2026-12-24", "--datev", "2024", "K.SLV"], "gilt nur zusammen mit"),
            (["--protokoll"], "Nach '--protokoll' fehlt der Wert"),
            (["--protokoll", "K.SLV", "mehr"], "Unerwartetes Argument „mehr“"),
            (["--protokoll", "K.SLV", "--csv", "K.SLV"], "nur eine Ausgabe"),
            (["--stand"], "Nach '--stand' fehlt der Wert"),
            (["--stand", "2026-12-24"], "--stand ZEITPUNKT gilt nur zusammen mit --csv KASSENBUCH oder "
                                        "--journal KASSENBUCH."),
            (["--stand", "2026-12-24", "K.SLV"], "gilt nur zusammen mit"),
            (["--stand", "2026-12-24", "--bericht", "2024", "K.SLV"], "gilt nur zusammen mit"),
            (["--stand", "2026-12-24", "--protokoll", "K.SLV"], "gilt nur zusammen mit"),
            (["--stand", "2026-12-24", "--stand", "2026-12-25", "--csv", "K.SLV"],
             "Bitte nur einen Zeitpunkt wählen: --stand ZEITPUNKT."),
            (["--stand", "2026-12-24", "--csv", "K.SLV", "mehr"], "Unerwartetes Argument „mehr“"),
            (["--anker", "12ab"], "--anker PRÜFSUMME gilt nur zusammen mit --pruefen KASSENBUCH, und nur einmal."),
            (["--anker", "12ab", "--bericht", "2024", "K.SLV"], "--anker PRÜFSUMME gilt nur zusammen mit"),
            (["--pruefen", "K.SLV", "--anker", "1", "--anker", "2"], "--anker PRÜFSUMME gilt nur zusammen mit"),
            (["--inhaber", "Erika", "--pruefen", "K.SLV"],
             "--inhaber TEXT gilt nur zusammen mit --bericht JAHR KASSENBUCH, und nur einmal."),
            (["--inhaber", "Erika", "--datev", "2024", "K.SLV"], "--inhaber TEXT gilt nur zusammen mit --bericht"),
        ]
        self.kassenbuch()
        vorher = inhalt(self.ordner)
        for argumente, meldung in faelle:
            with self.subTest(argumente=argumente):
                ergebnis = ausfuehren(*argumente, cwd=self.ordner)
                self.assertEqual(ergebnis.returncode, 1)
                fehler = ergebnis.stderr.decode()
                self.assertTrue(fehler.startswith("selvar: "), fehler)
                self.assertIn(meldung, fehler)
                self.assertIn("„selvar --help“", fehler)
                self.assertEqual(ergebnis.stdout, b"")
                self.assertEqual(inhalt(self.ordner), vorher)

    def test_ohne_bildschirm(self):
        """No display that the platform can reach: a German word and exit status 1, no abort, nothing made."""
        ohne_jedes_display = {k: v for k, v in OHNE_DISPLAY.items() if k != "DISPLAY"}
        faelle = [("DISPLAY fehlt", [], ohne_jedes_display),
                  ("DISPLAY ohne Server", [], OHNE_DISPLAY),
                  ("mit Kassenbuch", ["K.SLV"], OHNE_DISPLAY)]
        for name, argumente, umgebung in faelle:
            with self.subTest(name):
                ergebnis = subprocess.run([PROGRAMM, *argumente], cwd=self.ordner, env=umgebung,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          stdin=subprocess.DEVNULL, timeout=60)
                self.assertEqual(ergebnis.returncode, 1)
                self.assertEqual(ergebnis.stderr.decode(),
                                 "selvar: Kein grafischer Bildschirm erreichbar, das Fenster kann nicht geöffnet "
                                 "werden.\nWas ohne Bildschirm geht, zeigt „selvar --help“.\n")
                self.assertEqual(inhalt(self.ordner), [])

    def test_ohne_display_variable_auf_anderer_plattform(self):
        """An unset DISPLAY alone is no missing display: Qt's offscreen platform needs none."""
        umgebung = {k: v for k, v in OHNE_DISPLAY.items() if k != "DISPLAY"}
        umgebung["QT_QPA_PLATFORM"] = "offscreen"
        fenster = subprocess.Popen([PROGRAMM, "K.SLV"], cwd=self.ordner, env=umgebung, stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: (fenster.terminate(), fenster.wait(timeout=10)))
        self.assertTrue(self.warten_bis_offen(fenster, self.pfad("K.SLV")))

    def test_ohne_qt_gui(self):
        """Every command that paints nothing, and every refused call, runs with QtCore alone: neither QtGui
        nor QtWidgets is loaded."""
        self.kassenbuch(daten=KASSENBUCH[:1018] + NEU_2 + KASSENBUCH[2036:])
        self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
        self.kassenbuch("K.SLV.einstellungen", b"Kassenbuch = ja\nKontenrahmen = SKR03\nEinnahmen = 8400\n"
                                               b"Ausgaben = 4980\n")
        faelle = [  # arguments, exit status, something on standard output
            (["--help"], 0, True),
            (["--version"], 0, True),
            (["--csv", "K.SLV"], 0, True),
            (["--journal", "K.SLV"], 0, True),
            (["--stand", "2026-12-25", "--csv", "K.SLV"], 0, True),
            (["--stand", "2026-12-25", "--journal", "K.SLV"], 0, True),
            (["--protokoll", "K.SLV"], 0, True),
            (["--pruefen", "K.SLV"], 0, True),
            (["--pruefen", "K.SLV", "--anker", "ab" * 32], 1, True),
            (["--datev", "2024", "K.SLV"], 0, True),
            (["--pruefdaten", "2024", "K.SLV", "P"], 0, False),
            (["--csv", "FEHLT.SLV"], 1, False),
            (["--bla"], 1, False),
            (["A.SLV", "B.SLV"], 1, False),
            (["--bericht", "2024"], 1, False),
        ]
        for argumente, status, ausgabe in faelle:
            with self.subTest(argumente=argumente):
                ergebnis, dateien = mit_bibliotheken(*argumente, cwd=self.ordner)
                self.assertEqual(ergebnis.returncode, status, ergebnis.stderr.decode())
                self.assertEqual(bool(ergebnis.stdout), ausgabe)
                self.assertIn("libQt6Core.so.6", dateien)
                self.assertEqual(malt(dateien), [])

    def test_fenster_und_bericht_mit_qt_gui(self):
        """The window and the report load their module, and Qt's GUI libraries with it."""
        pfad = self.kassenbuch()
        ergebnis, dateien = mit_bibliotheken("--bericht", "2024", "K.SLV", cwd=self.ordner)
        self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
        self.assertTrue(ergebnis.stdout.startswith(b"%PDF-"))
        self.assertIn(os.path.basename(MODUL), dateien)
        self.assertIn("libQt6Gui.so", malt(dateien))
        fenster = self.fenster("K.SLV")
        self.assertTrue(self.warten_bis_offen(fenster, pfad))
        with open(f"/proc/{fenster.pid}/maps", encoding="utf-8") as f:
            dateien = {os.path.basename(zeile.split()[-1]) for zeile in f if "/" in zeile}
        self.assertEqual(malt(dateien), list(QT_MALEN))

    def test_modul_fehlt(self):
        """The program without its module: the commands that paint nothing still run, the window and the
        report end with a German word and exit status 1, as a window without a display does."""
        allein = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, allein)
        programm = shutil.copy(PROGRAMM, allein)
        modul = os.path.normpath(os.path.join(allein, os.path.relpath(MODUL, os.path.dirname(PROGRAMM))))
        self.kassenbuch()
        vorher = inhalt(self.ordner)
        ergebnis = subprocess.run([programm, "--csv", "K.SLV"], cwd=self.ordner, env=OHNE_DISPLAY,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout, ergebnis.stderr), (0, CSV, b""))
        for argumente, was in (([], "Das Fenster kann nicht geöffnet werden"),
                               (["K.SLV"], "Das Fenster kann nicht geöffnet werden"),
                               (["--bericht", "2024", "K.SLV"], "Der Bericht kann nicht geschrieben werden")):
            with self.subTest(argumente=argumente):
                ergebnis = subprocess.run([programm, *argumente], cwd=self.ordner,
                                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual((ergebnis.returncode, ergebnis.stdout), (1, b""))
                self.assertEqual(ergebnis.stderr.decode(),
                                 f"selvar: {was}: das Modul „{modul}“ lässt sich nicht laden (Datei oder "
                                 "Verzeichnis nicht gefunden).\nSelvar ist wohl nicht vollständig installiert.\n")
                self.assertEqual(inhalt(self.ordner), vorher)

    def test_csv_ohne_display(self):
        ergebnis = ausfuehren("--csv", self.kassenbuch())
        self.assertEqual((ergebnis.returncode, ergebnis.stderr), (0, b""))
        self.assertEqual(ergebnis.stdout, CSV)

    def test_journal_mit_datum_vom_satz_davor(self):
        ergebnis = ausfuehren("--journal", self.kassenbuch())
        self.assertEqual(ergebnis.returncode, 0)
        journal = ergebnis.stdout.decode()
        self.assertIn("2024-01-03 (1) Honorar Januar\n", journal)
        self.assertIn("2024-01-03 (2) Papier für Drucker, Toner\n    ; Datum: Januar\n", journal)
        self.assertIn("; Satz 3 ohne Betrag\n", journal)
        fehler = ergebnis.stderr.decode()
        # Record 2 has none: the note gives their count, in words that are not read as a record's number.
        self.assertIn("K.SLV“ hat 1 Datensatz kein gültiges Datum (TT.MM.JJJJ).", fehler)

    def test_bericht_ohne_display(self):
        pfad = self.kassenbuch()
        vorher = inhalt(self.ordner)
        for argumente in (["--bericht", "2024", pfad], ["--bericht=2024", pfad], [pfad, "--bericht", "2024"]):
            with self.subTest(argumente=argumente):
                ergebnis = ausfuehren(*argumente)
                self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
                self.assertTrue(ergebnis.stdout.startswith(b"%PDF-"))
                self.assertTrue(ergebnis.stdout.rstrip().endswith(b"%%EOF"))
        self.assertEqual(inhalt(self.ordner), vorher)
        with open(pfad, "rb") as f:
            self.assertEqual(f.read(), KASSENBUCH)

    def test_bericht_kein_jahr(self):
        self.kassenbuch()
        for jahr in ("24", "20245", "abcd", "0999", "", "2024 "):
            with self.subTest(jahr=jahr):
                ergebnis = ausfuehren("--bericht", jahr, "K.SLV", cwd=self.ordner)
                self.assertEqual(ergebnis.returncode, 1)
                # "0999" has four digits: the note names the years that are taken.
                self.assertIn(f"„{jahr}“ ist kein Jahr: bitte ein Jahr von 1000 bis 9999 angeben", ergebnis.stderr.decode())
                self.assertEqual(ergebnis.stdout, b"")

    def test_bericht_ueberlauf(self):
        groesster = 2**63 - 1
        self.kassenbuch(daten=satz(b"01.01.2024", groesster, b"") + satz(b"02.01.2024", 1, b""))
        ergebnis = ausfuehren("--bericht", "2024", "K.SLV", cwd=self.ordner)
        self.assertEqual(ergebnis.returncode, 1)
        self.assertIn("Die Summen von „K.SLV“ sind zu groß", ergebnis.stderr.decode())
        self.assertEqual(ergebnis.stdout, b"")

    def test_nicht_zu_lesen(self):
        """Refused with the file's name, nothing on standard output, nothing created."""
        os.mkdir(self.pfad("ORDNER.SLV"))
        os.mkfifo(self.pfad("FIFO.SLV"))
        with open(self.pfad("RIESIG.SLV"), "wb") as f:
            f.truncate(32768 * 1018)
        self.kassenbuch("GESPERRT.SLV")
        os.chmod(self.pfad("GESPERRT.SLV"), 0)
        faelle = [
            ("FEHLT.SLV", "nicht gefunden", False),
            ("ORDNER.SLV", "keine gewöhnliche Datei", False),
            ("FIFO.SLV", "keine gewöhnliche Datei", False),
            ("/dev/null", "keine gewöhnliche Datei", False),
            ("RIESIG.SLV", "zu viele Datensätze", False),
            ("GESPERRT.SLV", "Zugriff verweigert", True),
        ]
        vorher = inhalt(self.ordner)
        for export in (["--csv"], ["--journal"], ["--bericht", "2024"], ["--datev", "2024"]):
            for name, grund, als_niemand in faelle:
                with self.subTest(export=export, name=name):
                    ergebnis = ausfuehren(*export, name, cwd=self.ordner, als_niemand=als_niemand)
                    self.assertEqual(ergebnis.returncode, 1)
                    fehler = ergebnis.stderr.decode()
                    self.assertIn(f"„{name}“", fehler)
                    self.assertIn(grund, fehler)
                    self.assertEqual(ergebnis.stdout, b"")
                    self.assertEqual(inhalt(self.ordner), vorher)

    def test_ausgabe_nicht_zu_schreiben(self):
        self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
        for export in (["--csv"], ["--bericht", "2024"], ["--protokoll"], ["--stand", "2026-12-31", "--journal"]):
            with self.subTest(export=export):
                with open("/dev/full", "wb") as voll:
                    ergebnis = ausfuehren(*export, self.kassenbuch(), stdout=voll)
                self.assertEqual(ergebnis.returncode, 1)
                self.assertIn("Die Ausgabe konnte nicht geschrieben werden", ergebnis.stderr.decode())

    def test_kassenbuch_nur_zum_lesen(self):
        """A ledger and its log that their reader may not write, in a folder in which nothing may be created."""
        pfad = self.kassenbuch()
        os.chmod(self.kassenbuch("K.SLV.protokoll", GESCHICHTE), 0o444)
        os.chmod(pfad, 0o444)
        os.chmod(self.ordner, 0o555)
        vorher = inhalt(self.ordner)
        for export in (["--csv"], ["--journal"], ["--bericht", "2024"], ["--protokoll"], ["--stand", "2026-12-25", "--csv"]):
            with self.subTest(export=export):
                ergebnis = ausfuehren(*export, pfad, cwd=self.ordner, als_niemand=True)
                self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
                self.assertTrue(ergebnis.stdout.startswith(b"%PDF-") or b"Honorar Januar" in ergebnis.stdout)
        self.assertEqual(inhalt(self.ordner), vorher)
        with open(pfad, "rb") as f:
            self.assertEqual(f.read(), KASSENBUCH)

    def test_kassenbuch_im_offenen_fenster(self):
        pfad = self.kassenbuch("SELVAR.SLV")
        fenster = subprocess.Popen([PROGRAMM], cwd=self.ordner, stdin=subprocess.DEVNULL,
                                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        self.addCleanup(lambda: (fenster.terminate(), fenster.wait(timeout=10)))
        self.assertTrue(self.warten_bis_offen(fenster, pfad), "das Fenster öffnet SELVAR.SLV nicht")
        vorher = inhalt(self.ordner)
        for export, erwartet in ((["--csv"], b"Honorar Januar"), (["--journal"], b"(2) Papier"),
                                 (["--bericht", "2024"], b"%PDF-")):
            with self.subTest(export=export):
                ergebnis = ausfuehren(*export, "SELVAR.SLV", cwd=self.ordner)
                self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
                self.assertIn(erwartet, ergebnis.stdout)
        self.assertEqual(inhalt(self.ordner), vorher)
        self.assertIsNone(fenster.poll())

    def test_ende_auf_signal(self):
        """A logout's SIGTERM (or SIGHUP, SIGINT) ends the window as closing it does: the ledger is closed,
        its change log gets its closing mark after the last entry, the ledger stays as it is."""
        gespeichert = KASSENBUCH[:1018] + NEU_2 + KASSENBUCH[2036:]
        for signal_nummer in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signal_nummer):
                pfad = self.kassenbuch(daten=gespeichert)
                self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
                fenster = self.fenster("K.SLV")
                self.assertTrue(self.warten_bis_offen(fenster, pfad + ".protokoll"))
                fenster.send_signal(signal_nummer)
                self.assertEqual(fenster.wait(timeout=10), 0)
                # Then the zeros the window keeps ahead of the next stores.
                with open(pfad + ".protokoll", "rb") as f:
                    protokoll = f.read()
                self.assertEqual(protokoll[:len(GESCHICHTE)], GESCHICHTE)
                # After its four entries.
                self.assertIsNone(schlussmarke(protokoll, len(GESCHICHTE), GESCHICHTE[-32:], 4, gespeichert))
                self.assertEqual(protokoll[schlussmarke_ab(len(GESCHICHTE)) + 216:].strip(b"\0"), b"")
                with open(pfad, "rb") as f:
                    self.assertEqual(f.read(), gespeichert)

    def test_ausserhalb_vor_dem_abschluss(self):
        """Another program changes record 1 in place while the window has the ledger open: closing the window
        logs the change before the closing mark, and the history shows it as its last entry."""
        gespeichert = KASSENBUCH[:1018] + NEU_2 + KASSENBUCH[2036:]
        pfad = self.kassenbuch(daten=gespeichert)
        self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
        fenster = self.fenster("K.SLV")
        self.assertTrue(self.warten_bis_offen(fenster, pfad + ".protokoll"))
        with open(pfad, "r+b") as f:
            f.write(satz(b"05.01.2024", 10000, b"von au\xdferhalb"))
        fenster.send_signal(signal.SIGTERM)
        self.assertEqual(fenster.wait(timeout=10), 0)
        with open(pfad + ".protokoll", "rb") as f:
            log = f.read()
        self.assertTrue(log.startswith(GESCHICHTE))
        # The entries that follow, up to the closing mark with the last one's hash.
        stelle, summe, neue = len(GESCHICHTE), GESCHICHTE[-32:], []
        while log[schlussmarke_ab(stelle):schlussmarke_ab(stelle) + 8] != b"SLVENDE2":
            # A write of entries found outside begins with its write header, within one sector.
            kopf = stelle if stelle % 512 + 64 <= 512 else stelle - stelle % 512 + 512
            if log[kopf:kopf + 8] == b"VORGANG1":
                stelle = kopf + 64
                continue
            laenge, = struct.unpack_from("<I", log, stelle)
            self.assertGreater(laenge, 0, "kein Schlusszeichen nach den Einträgen")
            neue.append(struct.unpack_from("<iB", log, stelle + 20))
            nr, = struct.unpack_from("<q", log, stelle + 4)
            summe = log[stelle + laenge - 32:stelle + laenge]
            stelle += laenge
        with open(pfad, "rb") as f:
            self.assertIsNone(schlussmarke(log, stelle, summe, nr, f.read()))
        # One entry; two only where the open read the ledger in the middle of that write.
        self.assertIn(len(neue), (1, 2))
        self.assertEqual(set(neue), {(1, AUSSERHALB_GEAENDERT)})
        ergebnis = ausfuehren("--protokoll", "K.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stderr.decode()), (0, ""))
        letzte = ergebnis.stdout.decode().splitlines()[-1].split(";")
        self.assertEqual(letzte[2:4] + letzte[5:6] + letzte[7:8] + letzte[9:],
                         ["1", "außerhalb geändert", "05.01.2024", "1,00", "von außerhalb"])

    def test_journal_daneben(self):
        """A journal of an interrupted store beside the ledger: said on standard error, by the report too;
        the export shows the records as its rollback leaves them where it fits the ledger, and the file as
        it lies where it does not; the ledger and the journal stay as they are. A reader of another user
        takes the journal of the ledger's owner as the program's own as well."""
        neu = satz(b"24.12.2026", 10000, b"halb gespeichert")
        fremd = satz(b"01.02.2025", 20000, b"aus der Sicherung")
        alt = KASSENBUCH[1018:2036]
        kopf = struct.pack("<qqii", 1018, len(KASSENBUCH), len(alt), len(neu))
        journal = b"SLVJRNL2" + kopf + alt + neu
        journal += hashlib.sha256(journal).digest()
        for name, kassenbuch, erwartet, hinweis in (
                ("passt", KASSENBUCH[:1018] + neu[:600] + KASSENBUCH[1618:], "Papier für Drucker", "nach deren Rücknahme"),
                ("passt nicht", KASSENBUCH[:1018] + fremd + KASSENBUCH[2036:], "aus der Sicherung", "passt nicht dazu")):
            for export, als_niemand in itertools.product((["--csv"], ["--journal"], ["--bericht", "2024"]),
                                                         (False, True)):
                with self.subTest(journal=name, export=export, als_niemand=als_niemand):
                    pfad = self.kassenbuch("KASSE.SLV")
                    with open(pfad, "wb") as f:
                        f.write(kassenbuch)
                    with open(pfad + "-journal", "wb") as f:
                        f.write(journal)
                    ergebnis = ausfuehren(*export, "KASSE.SLV", cwd=self.ordner, als_niemand=als_niemand)
                    self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
                    if export[0] != "--bericht":  # the PDF's text is compressed
                        self.assertIn(erwartet, ergebnis.stdout.decode())
                    self.assertIn("„KASSE.SLV-journal“", ergebnis.stderr.decode())
                    self.assertIn(hinweis, ergebnis.stderr.decode())
                    with open(pfad, "rb") as f:
                        self.assertEqual(f.read(), kassenbuch)
                    with open(pfad + "-journal", "rb") as f:
                        self.assertEqual(f.read(), journal)

    def test_protokoll(self):
        """The history as CSV, from the log alone; nothing made, nothing changed."""
        self.kassenbuch(daten=KASSENBUCH[:1018] + NEU_2 + KASSENBUCH[2036:])
        self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
        vorher = inhalt(self.ordner)
        ergebnis = ausfuehren("--protokoll", "K.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stderr.decode()), (0, ""))
        self.assertEqual(ergebnis.stdout, GESCHICHTE_CSV)
        os.remove(self.pfad("K.SLV"))
        self.assertEqual(ausfuehren("--protokoll", "K.SLV", cwd=self.ordner).stdout, GESCHICHTE_CSV)
        self.assertEqual(sorted(inhalt(self.ordner) + ["K.SLV"]), vorher)
        with open(self.pfad("K.SLV.protokoll"), "rb") as f:
            self.assertEqual(f.read(), GESCHICHTE)

    def test_pruefen(self):
        """The auditor's check without a display, reading only: 0 without findings, 1 with, 2 for a ledger it
        cannot check."""
        self.kassenbuch(daten=KASSENBUCH[:1018] + NEU_2 + KASSENBUCH[2036:])
        self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
        vorher = inhalt(self.ordner)
        ergebnis = ausfuehren("--pruefen", "K.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stderr.decode()), (0, ""))
        self.assertEqual(ergebnis.stdout.decode(),
                         "Geprüft: „K.SLV“ als Aufzeichnung der Einnahmen und Ausgaben, 3 Datensätze, mit seinem "
                         "Änderungsprotokoll (4 Einträge).\nKeine Befunde.\n")
        # A cash book, by its settings, below zero on the 24th of December.
        self.kassenbuch("K.SLV", KASSENBUCH[:1018] + satz(b"24.12.2026", -20000000, b"Bank") + KASSENBUCH[2036:])
        self.kassenbuch("K.SLV.einstellungen", "# die Ladenkasse\nKassenbuch = ja\n".encode())
        ergebnis = ausfuehren("--pruefen", "K.SLV", cwd=self.ordner)
        self.assertEqual(ergebnis.returncode, 1, ergebnis.stderr)
        self.assertEqual(ergebnis.stdout.decode().splitlines(),
                         ["24.12.2026  Kassenminus: Kassenbestand am Tagesende -765,50 €",
                          "24.12.2026  höchster Fehlbetrag: Kassenbestand -765,50 €",
                          "Geprüft: „K.SLV“ als Kassenbuch, 3 Datensätze, mit seinem Änderungsprotokoll (4 Einträge).",
                          "2 Befunde."])
        self.assertEqual(sorted(inhalt(self.ordner)), sorted(vorher + ["K.SLV.einstellungen"]))
        self.kassenbuch("K.SLV.einstellungen", b"Kassenbuch: ja\n")
        ergebnis = ausfuehren("--pruefen", "K.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (2, b""))
        self.assertIn("K.SLV.einstellungen“ ist Zeile 1 fehlerhaft", ergebnis.stderr.decode())
        ergebnis = ausfuehren("--pruefen", "FEHLT.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (2, b""))
        self.assertIn("„FEHLT.SLV“", ergebnis.stderr.decode())

    def aussen_aendern(self, nummer, neu):
        """Another program changes a record while the real window has the ledger open; the window logs it at
        its end, as it writes the log: a write header, the entry, a closing mark, zeros kept ahead."""
        pfad = self.pfad("K.SLV")
        fenster = self.fenster("K.SLV")
        self.assertTrue(self.warten_bis_offen(fenster, pfad + ".protokoll"))
        with open(pfad, "r+b") as f:
            f.seek((nummer - 1) * 1018)
            f.write(neu)
        fenster.send_signal(signal.SIGTERM)
        self.assertEqual(fenster.wait(timeout=10), 0)

    def test_anker(self):
        """The hash at the foot of the book, checked by --anker and by the README's script: confirmed as it
        is, without its blanks, and after a later change; not after a byte of an earlier entry was changed,
        nor after the log was moved away and a new one begun."""
        self.kassenbuch(daten=KASSENBUCH[:1018] + NEU_2 + KASSENBUCH[2036:])
        self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
        self.aussen_aendern(1, satz(b"05.01.2024", 10000, b"von au\xdferhalb"))
        ergebnis = ausfuehren("--bericht", "2024", "K.SLV", cwd=self.ordner)
        self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
        fuss = re.search(r"Stand des Änderungsprotokolls beim Druck: Eintrag (\d+), Prüfsumme\n\s*([0-9a-f ]{79})\n",
                         pdf_text(ergebnis.stdout))
        self.assertIsNotNone(fuss)
        nr, anker = fuss.group(1), fuss.group(2)
        skript = self.pfad("anker.sh")
        with open(skript, "w", encoding="utf-8") as f:
            f.write(anker_skript())
        log = self.pfad("K.SLV.protokoll")

        def pruefen(summe=anker, erwartet=0):
            ohne = ausfuehren("--pruefen", "K.SLV", cwd=self.ordner)
            mit = ausfuehren("--pruefen", "K.SLV", "--anker", summe, cwd=self.ordner)
            von_hand = subprocess.run(["sh", skript, log, summe], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      timeout=120)
            self.assertEqual((mit.returncode, von_hand.returncode), (erwartet, erwartet), von_hand.stderr.decode())
            # The findings as without the anchor, its line last.
            self.assertEqual(mit.stdout.decode().splitlines()[:-1], ohne.stdout.decode().splitlines())
            return mit.stdout.decode().splitlines()[-1], von_hand.stdout.decode().strip()

        self.assertEqual(pruefen(), (f"Anker bestätigt: Eintrag {nr} des Änderungsprotokolls hat die Prüfsumme "
                                     f"{anker}, und die Kette der Prüfsummen stimmt bis zu ihm. Die Geschichte bis "
                                     "zu diesem Eintrag ist unverändert.",
                                     f"Eintrag {nr} hat diese Prüfsumme, die Kette stimmt bis zu ihm."))
        pruefen(anker.replace(" ", "").upper())
        self.aussen_aendern(2, satz(b"06.01.2024", 20000, b"noch einmal"))
        pruefen()

        with open(log, "rb") as f:
            echt = f.read()
        with open(log, "r+b") as f:
            f.seek(64 + 100)  # in the first entry
            f.write(bytes([echt[64 + 100] ^ 1]))
        zeile, von_hand = pruefen(erwartet=1)
        self.assertTrue(zeile.startswith("Anker nicht bestätigt: ") and "ab Eintrag 1 beschädigt" in zeile, zeile)
        self.assertEqual(von_hand, "Die Kette bricht bei Eintrag 1.")
        with open(log, "wb") as f:
            f.write(echt)
        pruefen()

        # Begun anew as a first store begins a log: the ledger's starting state, then the store.
        os.mkdir(self.pfad("alt"))
        os.rename(log, self.pfad("alt/K.SLV.protokoll"))
        with open(self.pfad("K.SLV"), "rb") as f:
            stand = f.read()
        neu = satz(b"07.01.2024", 30000, b"nach dem neuen Beginn")
        self.kassenbuch("K.SLV.protokoll", protokoll(
            [(AUSSERHALB + i, i + 1, AUSGANGSSTAND, 2 - i, (i + 1) * 1018, b"", stand[i * 1018:(i + 1) * 1018])
             for i in range(3)] + [(AUSSERHALB + 10, 2, GEAENDERT, 0, 3054, stand[1018:2036], neu)]))
        self.kassenbuch("K.SLV", stand[:1018] + neu + stand[2036:])
        zeile, von_hand = pruefen(erwartet=1)
        self.assertIn("neu begonnen", zeile)
        self.assertEqual(von_hand, "Kein Eintrag hat diese Prüfsumme.")
        ergebnis = ausfuehren("--pruefen", "K.SLV", "--anker", anker[:-1], cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (2, b""))
        self.assertIn("ist keine Prüfsumme", ergebnis.stderr.decode())

    def test_bericht_mit_inhaber(self):
        """The owner from the command line over the settings file's; without either, a dash."""
        self.kassenbuch()
        for einstellungen, argumente, erwartet in (
                (None, [], "Inhaber: –"),
                ("Inhaber = Erika Muster, Weg 1\n", [], "Inhaber: Erika Muster, Weg 1"),
                ("Inhaber = Erika Muster, Weg 1\n", ["--inhaber", "Jörg Anders\nMarkt 2"], "Inhaber: Jörg Anders, Markt 2")):
            with self.subTest(einstellungen=einstellungen, argumente=argumente):
                if einstellungen:
                    self.kassenbuch("K.SLV.einstellungen", einstellungen.encode())
                ergebnis = ausfuehren("--bericht", "2024", "K.SLV", *argumente, cwd=self.ordner)
                self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
                self.assertIn(erwartet + "\n", pdf_text(ergebnis.stdout))
        ergebnis = ausfuehren("--bericht", "2024", "K.SLV", "--inhaber", " ", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (1, b""))
        self.assertIn("Nach --inhaber fehlt der Inhaber", ergebnis.stderr.decode())

    def test_umbenanntes_kassenbuch(self):
        """The year's end: the ledger renamed. Its history goes with it, found under the old name before any
        open and then given the new one; a new ledger at the old name has no history of its own, in the history
        and in the real window."""
        pfad = self.kassenbuch(daten=KASSENBUCH[:1018] + NEU_2 + KASSENBUCH[2036:])
        self.kassenbuch("K.SLV.protokoll", mit_kennung(GESCHICHTE, os.stat(pfad).st_ino))
        os.rename(pfad, self.pfad("2026.SLV"))
        ergebnis = ausfuehren("--protokoll", "2026.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (0, GESCHICHTE_CSV))
        self.assertIn("steht noch unter ihrem früheren Namen als „K.SLV.protokoll“", ergebnis.stderr.decode())
        self.kassenbuch("K.SLV", b"")
        ergebnis = ausfuehren("--protokoll", "K.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (1, b""))
        self.assertIn("„K.SLV“ hat noch kein eigenes Änderungsprotokoll", ergebnis.stderr.decode())
        self.assertIn("„2026.SLV“", ergebnis.stderr.decode())

        fenster = self.fenster("K.SLV")
        self.assertTrue(self.warten_bis_offen(fenster, self.pfad("K.SLV")))
        for _ in range(200):
            if os.path.exists(self.pfad("2026.SLV.protokoll")):
                break
            time.sleep(0.05)
        fenster.send_signal(signal.SIGTERM)
        self.assertEqual(fenster.wait(timeout=10), 0)
        self.assertEqual(inhalt(self.ordner), ["2026.SLV", "2026.SLV.protokoll", "K.SLV"])
        ergebnis = ausfuehren("--protokoll", "2026.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout, ergebnis.stderr), (0, GESCHICHTE_CSV, b""))

    def test_protokoll_gebrochen(self):
        """The lines before the break, then the entry that fails on standard error."""
        gebrochen = bytearray(GESCHICHTE)
        gebrochen[64 + 2 * (48 + 1018 + 32) + 48 + 100] ^= 1  # the old bytes of entry 3
        self.kassenbuch("K.SLV.protokoll", bytes(gebrochen))
        ergebnis = ausfuehren("--protokoll", "K.SLV", cwd=self.ordner)
        self.assertEqual(ergebnis.returncode, 1)
        self.assertEqual(ergebnis.stdout, b"".join(GESCHICHTE_CSV.split(b"\r\n")[i] + b"\r\n" for i in range(3)))
        self.assertEqual(ergebnis.stderr.decode(),
                         "selvar: Das Änderungsprotokoll „K.SLV.protokoll“ ist ab Eintrag 3 beschädigt oder "
                         "nachträglich verändert worden: dort bricht die Kette seiner Prüfsummen ab. Ausgegeben sind "
                         "nur die Einträge davor.\n")

    def test_protokoll_abgerissen(self):
        """A write cut short at the end (a crash): no break, but a note."""
        self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
        ganz = ausfuehren("--stand", "2026-12-31", "--csv", "K.SLV", cwd=self.ordner)
        self.kassenbuch("K.SLV.protokoll", GESCHICHTE + GESCHICHTE[64:64 + 30])
        ergebnis = ausfuehren("--protokoll", "K.SLV", cwd=self.ordner)
        self.assertEqual(ergebnis.returncode, 0)
        self.assertEqual(ergebnis.stdout, GESCHICHTE_CSV)
        self.assertIn("endet mit einem Schreibvorgang, der nicht fertig wurde", ergebnis.stderr.decode())
        # The state at a moment, on the log as it was before the write.
        ergebnis = ausfuehren("--stand", "2026-12-31", "--csv", "K.SLV", cwd=self.ordner)
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (0, ganz.stdout))
        self.assertIn("Notiz", ergebnis.stdout.decode())

    def test_protokoll_mit_loch(self):
        """Every reader of the ledger and its log gives what it gives without the hole after the log."""
        self.kassenbuch(daten=KASSENBUCH[:1018] + NEU_2 + KASSENBUCH[2036:])
        log = self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
        aufrufe = [["--protokoll"], ["--csv"], ["--journal"], ["--bericht", "2024"], ["--stand", "2026-12-25", "--csv"]]
        ohne_loch = [ausfuehren(*aufruf, "K.SLV", cwd=self.ordner) for aufruf in aufrufe]
        os.truncate(log, PROTOKOLL_GROESSTE)
        for aufruf, vorher in zip(aufrufe, ohne_loch):
            with self.subTest(aufruf=aufruf):
                ergebnis, spitze = mit_spitze(*aufruf, "K.SLV", cwd=self.ordner)
                self.assertEqual((ergebnis.returncode, ergebnis.stderr.decode()), (0, vorher.stderr.decode()))
                self.assertEqual(lesbar(ergebnis.stdout), lesbar(vorher.stdout))
                self.assertLess(spitze, SPEICHER_GRENZE)
        self.assertEqual(os.path.getsize(log), PROTOKOLL_GROESSTE)

    def test_stand(self):
        """The exports as the ledger stood, whatever the ledger holds now (here: nothing)."""
        self.kassenbuch(daten=b"")
        self.kassenbuch("K.SLV.protokoll", GESCHICHTE)
        kopf = "Nr;Datum;Einnahme;Ausgabe;Beschreibung\r\n1;03.01.2024;1234,50;;Honorar Januar\r\n"
        faelle = [
            ("2026-12-01", '2;Januar;;89,99;"Papier für Drucker; Toner"\r\n'),
            ("2026-12-24T18:29", '2;Januar;;89,99;"Papier für Drucker; Toner"\r\n'),
            ("2026-12-24T18:30", '2;24.12.2026;;50,00;"Geschenk ""Buch"""\r\n'),  # the end of the minute
            ("2026-12-24T18:30:14", '2;Januar;;89,99;"Papier für Drucker; Toner"\r\n'),
            ("2026-12-24T18:30:15", '2;24.12.2026;;50,00;"Geschenk ""Buch"""\r\n'),
            ("2026-12-26T07:59:59", '2;24.12.2026;;50,00;"Geschenk ""Buch"""\r\n'),
            ("2026-12-26T08:00", '2;24.12.2026;;50,00;"Geschenk ""Buch"""\r\n3;16.01.2024;;;Notiz\r\n'),
        ]
        for zeitpunkt, saetze in faelle:
            with self.subTest(zeitpunkt=zeitpunkt):
                for argumente in (["--stand", zeitpunkt, "--csv", "K.SLV"], ["--csv", "K.SLV", f"--stand={zeitpunkt}"]):
                    ergebnis = ausfuehren(*argumente, cwd=self.ordner)
                    self.assertEqual((ergebnis.returncode, ergebnis.stderr.decode()), (0, ""))
                    self.assertEqual(ergebnis.stdout.decode(), kopf + saetze)
        ergebnis = ausfuehren("--stand", "2026-12-23", "--journal", "K.SLV", cwd=self.ordner)
        self.assertEqual(ergebnis.returncode, 0)
        self.assertIn("2024-01-03 (2) Papier für Drucker, Toner\n    ; Datum: Januar\n", ergebnis.stdout.decode())
        self.assertIn("K.SLV“ hat 1 Datensatz kein gültiges Datum", ergebnis.stderr.decode())

    def test_stand_doppelte_stunde(self):
        """The hour the clocks go back: a local time is its first occurrence, an offset names either."""
        # 2026-10-25 02:00 and 02:45 in Berlin, both still at +02:00.
        beginn, geaendert = 1792886400000, 1792889100000
        neu = satz(b"25.10.2026", 100000, b"Zeitumstellung")
        self.kassenbuch(daten=b"")
        self.kassenbuch("K.SLV.protokoll", protokoll([
            (beginn, 1, AUSGANGSSTAND, 0, 1018, b"", KASSENBUCH[:1018]),
            (geaendert, 1, GEAENDERT, 0, 1018, KASSENBUCH[:1018], neu),
        ]))
        ergebnis = ausfuehren("--protokoll", "K.SLV", cwd=self.ordner)
        self.assertIn("\r\n2;2026-10-25T02:45:00+02:00;1;geändert;", ergebnis.stdout.decode())
        kopf = "Nr;Datum;Einnahme;Ausgabe;Beschreibung\r\n"
        vorher, nachher = "1;03.01.2024;1234,50;;Honorar Januar\r\n", "1;25.10.2026;10,00;;Zeitumstellung\r\n"
        faelle = [
            ("2026-10-25T02:30:15", vorher),
            ("2026-10-25T02:44:59", vorher),
            ("2026-10-25T02:45", nachher),
            ("2026-10-25T02:30:15+02:00", vorher),
            ("2026-10-25T02:30:15+01:00", nachher),
            ("2026-10-25T00:44:59Z", vorher),
            ("2026-10-25T00:45:00Z", nachher),
            ("2026-10-24T19:44:59-05:00", vorher),
        ]
        for zeitpunkt, saetze in faelle:
            with self.subTest(zeitpunkt=zeitpunkt):
                ergebnis = ausfuehren("--stand", zeitpunkt, "--csv", "K.SLV", cwd=self.ordner)
                self.assertEqual((ergebnis.returncode, ergebnis.stderr.decode()), (0, ""))
                self.assertEqual(ergebnis.stdout.decode(), kopf + saetze)

    def test_stand_nicht_herzustellen(self):
        """A German message, exit status 1 and nothing on standard output."""
        gebrochen = GESCHICHTE[:-1] + bytes([GESCHICHTE[-1] ^ 1]) + b"mehr"
        faelle = [
            ("2026-12-01T08:59:59", GESCHICHTE, "Der erste Eintrag des Änderungsprotokolls „K.SLV.protokoll“ ist "
                                                "von 2026-12-01T09:00:00+01:00; einen früheren Stand kennt es nicht."),
            ("2026-12-31", gebrochen, "ab Eintrag 4 beschädigt"),
            ("2026-12-24T18:61", GESCHICHTE, "„2026-12-24T18:61“ ist kein Zeitpunkt: bitte JJJJ-MM-TT oder "
                                             "JJJJ-MM-TTTHH:MM[:SS] in der Ortszeit angeben"),
            ("24.12.2026", GESCHICHTE, "„24.12.2026“ ist kein Zeitpunkt"),
            ("2027-03-28T02:30", GESCHICHTE, "ist kein Zeitpunkt"),  # the hour the clocks skip
        ]
        self.kassenbuch()
        for zeitpunkt, log, meldung in faelle:
            self.kassenbuch("K.SLV.protokoll", log)
            for export in ("--csv", "--journal"):
                with self.subTest(zeitpunkt=zeitpunkt, export=export):
                    ergebnis = ausfuehren("--stand", zeitpunkt, export, "K.SLV", cwd=self.ordner)
                    self.assertEqual((ergebnis.returncode, ergebnis.stdout), (1, b""))
                    self.assertTrue(ergebnis.stderr.decode().startswith("selvar: "))
                    self.assertIn(meldung, ergebnis.stderr.decode())

    def test_protokoll_nicht_zu_lesen(self):
        """No log, or none of the program's at its name: refused at once, a FIFO without a writer too."""
        faelle = [
            ("FEHLT", None, "Zu „FEHLT.SLV“ gibt es kein Änderungsprotokoll: „FEHLT.SLV.protokoll“ fehlt."),
            ("ORDNER", "ordner", "Die Datei „ORDNER.SLV.protokoll“ konnte nicht geöffnet werden: keine gewöhnliche Datei."),
            ("FIFO", "fifo", "Die Datei „FIFO.SLV.protokoll“ konnte nicht geöffnet werden: keine gewöhnliche Datei."),
            ("FREMD", KASSENBUCH, "„FREMD.SLV.protokoll“ ist kein Änderungsprotokoll von Selvar."),
        ]
        for name, art, _ in faelle:
            self.kassenbuch(name + ".SLV")
            log = self.pfad(name + ".SLV.protokoll")
            if art == "ordner":
                os.mkdir(log)
            elif art == "fifo":
                os.mkfifo(log)
            elif art is not None:
                self.kassenbuch(name + ".SLV.protokoll", art)
        vorher = inhalt(self.ordner)
        for name, _, meldung in faelle:
            for aufruf in (["--protokoll"], ["--stand", "2026-12-31", "--csv"], ["--stand", "2026-12-31", "--journal"]):
                with self.subTest(name=name, aufruf=aufruf):
                    ergebnis = ausfuehren(*aufruf, name + ".SLV", cwd=self.ordner)
                    self.assertEqual((ergebnis.returncode, ergebnis.stdout), (1, b""))
                    self.assertEqual(ergebnis.stderr.decode(), f"selvar: {meldung}\n")
        self.assertEqual(inhalt(self.ordner), vorher)

    @staticmethod
    def warten_bis_offen(fenster, pfad):
        # /proc/PID/fd can refuse to be read for a moment while the program
        # is still being started (exec); only an ended program is an answer.
        ziel = os.path.realpath(pfad)
        for _ in range(200):
            if fenster.poll() is not None:
                return False
            try:
                for fd in os.listdir(f"/proc/{fenster.pid}/fd"):
                    if os.path.realpath(f"/proc/{fenster.pid}/fd/{fd}") == ziel:
                        return True
            except OSError:
                pass
            time.sleep(0.05)
        return False


class FensterAufKassenbuch(unittest.TestCase):
    """selvar KASSENBUCH under an X server of this test's own."""

    @classmethod
    def setUpClass(cls):
        if shutil.which("Xvfb") is None or shutil.which("xdotool") is None:
            raise unittest.SkipTest("Xvfb oder xdotool fehlt (tools/install-deps.sh installiert sie)")
        lesen, schreiben = os.pipe()
        cls.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(schreiben), "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp", "-noreset"], pass_fds=(schreiben,),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(schreiben)
        with os.fdopen(lesen) as nummer:
            cls.display = ":" + nummer.readline().strip()
        if cls.display == ":":
            cls.xvfb.kill()
            raise unittest.SkipTest("Xvfb startet nicht")

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.terminate()
        cls.xvfb.wait(timeout=10)

    def setUp(self):
        self.wurzel = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.wurzel)
        self.arbeit = os.path.join(self.wurzel, "arbeit")
        os.mkdir(self.arbeit)

    def starten(self, kassenbuch):
        umgebung = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        fenster = subprocess.Popen([PROGRAMM, kassenbuch], cwd=self.arbeit, env=umgebung, stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: (fenster.terminate(), fenster.wait(timeout=10)))
        gefunden = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(fenster.pid),
                                   "--name", "^Selvar - "], env=umgebung, stdout=subprocess.PIPE, timeout=30)
        self.assertEqual(gefunden.returncode, 0, "kein Fenster erschienen")
        return fenster

    def test_vorhandenes_kassenbuch(self):
        """The window opens the named ledger, in another folder; the working folder stays empty."""
        pfad = os.path.join(self.wurzel, "K.SLV")
        with open(pfad, "wb") as f:
            f.write(KASSENBUCH)
        fenster = self.starten(pfad)
        self.assertTrue(Befehlszeile.warten_bis_offen(fenster, pfad))
        self.assertEqual(inhalt(self.arbeit), [])
        fenster.terminate()
        fenster.wait(timeout=10)
        with open(pfad, "rb") as f:
            self.assertEqual(f.read(), KASSENBUCH)

    def test_protokoll_mit_loch(self):
        """A ledger whose log a hole follows opens in little memory; the log keeps its length."""
        pfad = os.path.join(self.wurzel, "K.SLV")
        with open(pfad, "wb") as f:
            f.write(KASSENBUCH[:1018] + NEU_2 + KASSENBUCH[2036:])
        with open(pfad + ".protokoll", "wb") as f:
            f.write(GESCHICHTE)
        os.truncate(pfad + ".protokoll", PROTOKOLL_GROESSTE)
        fenster = self.starten(pfad)
        with open(f"/proc/{fenster.pid}/status") as status:
            spitze = next(int(zeile.split()[1]) * 1024 for zeile in status if zeile.startswith("VmHWM:"))
        self.assertLess(spitze, SPEICHER_GRENZE)
        fenster.terminate()
        fenster.wait(timeout=10)
        self.assertEqual(os.path.getsize(pfad + ".protokoll"), PROTOKOLL_GROESSTE)

    def test_fehlendes_kassenbuch_wird_angelegt(self):
        """A missing ledger is made, as SELVAR.SLV would be, and SELVAR.SLV is not."""
        os.mkdir(os.path.join(self.arbeit, "unter"))
        fenster = self.starten("unter/NEU.SLV")
        pfad = os.path.join(self.arbeit, "unter", "NEU.SLV")
        self.assertTrue(Befehlszeile.warten_bis_offen(fenster, pfad))
        self.assertEqual(os.path.getsize(pfad), 0)
        self.assertEqual(inhalt(self.arbeit), ["unter"])


if __name__ == "__main__":
    PROGRAMM, MODUL, VERSION = sys.argv[1], sys.argv[2], sys.argv[3]
    if os.geteuid() == 0:
        # The program itself must be reachable for nobody, and its module where it looks for it.
        kopie = tempfile.mkdtemp()
        os.chmod(kopie, 0o755)
        programm = os.path.join(kopie, "bin", os.path.basename(PROGRAMM))
        modul = os.path.normpath(os.path.join(kopie, "bin", os.path.relpath(MODUL, os.path.dirname(PROGRAMM))))
        for quelle, ziel in ((PROGRAMM, programm), (MODUL, modul)):
            os.makedirs(os.path.dirname(ziel), mode=0o755, exist_ok=True)
            shutil.copy(quelle, ziel)
        PROGRAMM, MODUL = programm, modul
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        if os.geteuid() == 0:
            shutil.rmtree(kopie)
