"""The command line of the real program: --help and --version in German,
both exports without a display, refused ledgers and options, a ledger that
may not be written and one that the window has open.

    command_line_test.py PFAD/ZU/selvar VERSION
"""

import hashlib
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAMM = ""
VERSION = ""
# nobody/nogroup: as root the tests run the program as this user, to whom a
# file's modes apply; any other user runs it as himself.
NIEMAND = 65534

# The exports must not need a display: with these a QApplication would end
# the program at once, since the X display does not exist.
OHNE_DISPLAY = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
OHNE_DISPLAY.update(QT_QPA_PLATFORM="xcb", DISPLAY=":4711", LC_ALL="C.UTF-8")


def satz(datum, zehntausendstel, beschreibung):
    return datum.ljust(10, b" ") + struct.pack("<q", zehntausendstel) + beschreibung.ljust(1000, b" ")


KASSENBUCH = (satz(b"03.01.2024", 12345000, b"Honorar Januar")
              + satz(b"Januar", -899900, b"Papier f\xfcr Drucker; Toner")
              + satz(b"16.01.2024", 0, b"Notiz"))

CSV = ("Nr;Datum;Einnahme;Ausgabe;Beschreibung\r\n"
       "1;03.01.2024;1234,50;;Honorar Januar\r\n"
       '2;Januar;;89,99;"Papier für Drucker; Toner"\r\n'
       "3;16.01.2024;;;Notiz\r\n").encode()


def ausfuehren(*argumente, cwd=None, als_niemand=False, stdout=subprocess.PIPE):
    befehl = [PROGRAMM, *argumente]
    if als_niemand and os.geteuid() == 0:
        befehl = ["setpriv", f"--reuid={NIEMAND}", f"--regid={NIEMAND}", "--clear-groups", *befehl]
    return subprocess.run(befehl, cwd=cwd, env=OHNE_DISPLAY, stdout=stdout, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=60)


def inhalt(ordner):
    return sorted(os.listdir(ordner))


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

    def kassenbuch(self, name="K.SLV", daten=KASSENBUCH):
        with open(self.pfad(name), "wb") as f:
            f.write(daten)
        return self.pfad(name)

    def test_hilfe_deutsch(self):
        ergebnis = ausfuehren("--help")
        self.assertEqual(ergebnis.returncode, 0)
        text = ergebnis.stdout.decode()
        for teil in ("Aufruf:", "Optionen:", "Zeigt Hilfe", "--csv <Kassenbuch>", "--journal <Kassenbuch>",
                     "Ohne Argumente öffnet Selvar sein Fenster"):
            self.assertIn(teil, text)
        self.assertEqual(ergebnis.stderr, b"")

    def test_version_aus_dem_projekt(self):
        ergebnis = ausfuehren("--version")
        self.assertEqual((ergebnis.returncode, ergebnis.stdout), (0, f"selvar {VERSION}\n".encode()))

    def test_falsche_aufrufe(self):
        faelle = [
            (["--bla"], "Unbekannte Option 'bla'"),
            (["-x", "K.SLV"], "Unbekannte Option 'x'"),
            (["--csv"], "Nach '--csv' fehlt der Wert"),
            (["K.SLV"], "Unerwartetes Argument „K.SLV“"),
            (["--csv", "K.SLV", "mehr"], "Unerwartetes Argument „mehr“"),
            (["--csv", "K.SLV", "--journal", "K.SLV"], "genau eine Ausgabe"),
            (["--csv", "K.SLV", "--csv", "K.SLV"], "genau eine Ausgabe"),
            (["--"], "genau eine Ausgabe"),
        ]
        self.kassenbuch()
        for argumente, meldung in faelle:
            with self.subTest(argumente=argumente):
                ergebnis = ausfuehren(*argumente, cwd=self.ordner)
                self.assertEqual(ergebnis.returncode, 1)
                fehler = ergebnis.stderr.decode()
                self.assertTrue(fehler.startswith("selvar: "), fehler)
                self.assertIn(meldung, fehler)
                self.assertIn("„selvar --help“", fehler)
                self.assertEqual(ergebnis.stdout, b"")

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
        self.assertIn("Datensätze ohne gültiges Datum (TT.MM.JJJJ) in „", fehler)
        self.assertIn("K.SLV“: 1.", fehler)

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
        for export in ("--csv", "--journal"):
            for name, grund, als_niemand in faelle:
                with self.subTest(export=export, name=name):
                    ergebnis = ausfuehren(export, name, cwd=self.ordner, als_niemand=als_niemand)
                    self.assertEqual(ergebnis.returncode, 1)
                    fehler = ergebnis.stderr.decode()
                    self.assertIn(f"„{name}“", fehler)
                    self.assertIn(grund, fehler)
                    self.assertEqual(ergebnis.stdout, b"")
                    self.assertEqual(inhalt(self.ordner), vorher)

    def test_ausgabe_nicht_zu_schreiben(self):
        with open("/dev/full", "wb") as voll:
            ergebnis = ausfuehren("--csv", self.kassenbuch(), stdout=voll)
        self.assertEqual(ergebnis.returncode, 1)
        self.assertIn("Die Ausgabe konnte nicht geschrieben werden", ergebnis.stderr.decode())

    def test_kassenbuch_nur_zum_lesen(self):
        """A ledger that its reader may not write, in a folder in which nothing may be created."""
        pfad = self.kassenbuch()
        os.chmod(pfad, 0o444)
        os.chmod(self.ordner, 0o555)
        vorher = inhalt(self.ordner)
        for export in ("--csv", "--journal"):
            with self.subTest(export=export):
                ergebnis = ausfuehren(export, pfad, cwd=self.ordner, als_niemand=True)
                self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
                self.assertIn("Honorar Januar", ergebnis.stdout.decode())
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
        for export, erwartet in (("--csv", "Honorar Januar"), ("--journal", "(2) Papier")):
            with self.subTest(export=export):
                ergebnis = ausfuehren(export, "SELVAR.SLV", cwd=self.ordner)
                self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
                self.assertIn(erwartet, ergebnis.stdout.decode())
        self.assertEqual(inhalt(self.ordner), vorher)
        self.assertIsNone(fenster.poll())

    def test_journal_daneben(self):
        """A journal of an interrupted store beside the ledger: said on standard error; the export shows
        the records as its rollback leaves them where it fits the ledger, and the file as it lies where it
        does not; the ledger and the journal stay as they are."""
        neu = satz(b"24.12.2026", 10000, b"halb gespeichert")
        fremd = satz(b"01.02.2025", 20000, b"aus der Sicherung")
        alt = KASSENBUCH[1018:2036]
        kopf = struct.pack("<qqii", 1018, len(KASSENBUCH), len(alt), len(neu))
        journal = b"SLVJRNL2" + kopf + alt + neu
        journal += hashlib.sha256(journal).digest()
        for name, kassenbuch, erwartet, hinweis in (
                ("passt", KASSENBUCH[:1018] + neu[:600] + KASSENBUCH[1618:], "Papier für Drucker", "nach deren Rücknahme"),
                ("passt nicht", KASSENBUCH[:1018] + fremd + KASSENBUCH[2036:], "aus der Sicherung", "passt nicht dazu")):
            for export in ("--csv", "--journal"):
                with self.subTest(journal=name, export=export):
                    pfad = self.kassenbuch("KASSE.SLV")
                    with open(pfad, "wb") as f:
                        f.write(kassenbuch)
                    with open(pfad + "-journal", "wb") as f:
                        f.write(journal)
                    ergebnis = ausfuehren(export, "KASSE.SLV", cwd=self.ordner)
                    self.assertEqual(ergebnis.returncode, 0, ergebnis.stderr.decode())
                    self.assertIn(erwartet, ergebnis.stdout.decode())
                    self.assertIn("„KASSE.SLV-journal“", ergebnis.stderr.decode())
                    self.assertIn(hinweis, ergebnis.stderr.decode())
                    with open(pfad, "rb") as f:
                        self.assertEqual(f.read(), kassenbuch)
                    with open(pfad + "-journal", "rb") as f:
                        self.assertEqual(f.read(), journal)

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


if __name__ == "__main__":
    PROGRAMM, VERSION = sys.argv[1], sys.argv[2]
    if os.geteuid() == 0:
        # The program itself must be reachable for nobody.
        kopie = tempfile.mkdtemp()
        os.chmod(kopie, 0o755)
        shutil.copy(PROGRAMM, kopie)
        PROGRAMM = os.path.join(kopie, os.path.basename(PROGRAMM))
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        if os.geteuid() == 0:
            shutil.rmtree(os.path.dirname(PROGRAMM))
