"""The close of a day in the real program under Xvfb, driven by the keyboard
alone (Alt+D, S, typing, Tab, Enter) and read over AT-SPI: the dialog and
its names, a close without a count, a count without and with a difference
(the booked record byte for byte), the close in --protokoll, the fixed
record's read-only fields, a refused back-dated new record that keeps what
was typed, the box when the cash falls below zero, and the refusals of a
read-only ledger and of one without a log of its own. Runs inside the
D-Bus session of xvfb-accessibility-test.sh.

    day_close_checks.py PFAD/ZU/selvar
"""

import datetime
import fcntl
import os
import struct
import subprocess
import sys
import tempfile
import time

import pyatspi

# The checker beside this one is imported without leaving its bytecode in the
# source tree.
sys.dont_write_bytecode = True
from accessible_names import element, fenster_finden, finden, tasten, x_fenster_fokussieren  # noqa: E402

HEUTE = datetime.date.today()
TAG = HEUTE.strftime("%d.%m.%Y")
MORGEN = (HEUTE + datetime.timedelta(days=1)).strftime("%d.%m.%Y")
GESTERN = (HEUTE - datetime.timedelta(days=1)).strftime("%d.%m.%Y")
FEST = f"festgeschrieben durch den Abschluss vom {TAG}"


class Fehlschlag(Exception):
    pass


def satz(datum, zehntausendstel, beschreibung):
    """A record's 1018 bytes, put together apart from the program."""
    return (datum.encode().ljust(10, b" ") + struct.pack("<q", zehntausendstel)
            + beschreibung.encode("cp1252").ljust(1000, b" "))


# Two days before today 40 €, yesterday -15 €, today 35 €: 60 € at today's end.
SAETZE = (satz((HEUTE - datetime.timedelta(days=2)).strftime("%d.%m.%Y"), 400000, "Wechselgeld")
          + satz(GESTERN, -150000, "Einkauf") + satz(TAG, 350000, "Verkauf"))


def tippen(text):
    subprocess.run(["xdotool", "type", "--delay", "60", "--", text], check=True)
    time.sleep(0.3)


def fokus(muster, sekunden=5):
    """The name of the X window with the keyboard once it starts with muster."""
    ende = time.time() + sekunden
    name = ""
    while time.time() < ende:
        name = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True,
                              text=True, check=False).stdout.strip()
        if name.startswith(muster):
            return name
        time.sleep(0.2)
    raise Fehlschlag(f"die Tastatur ist nicht bei „{muster}“, sondern bei „{name}“")


def warten(bedingung, was, sekunden=5):
    ende = time.time() + sekunden
    while time.time() < ende:
        wert = bedingung()
        if wert:
            return wert
        time.sleep(0.2)
    raise Fehlschlag(f"nach {sekunden} s nicht: {was}")


def texte(acc):
    """The names of the labels below acc, in tree order."""
    return [kind.name for kind in finden(acc, "label")]


class Programm:
    """The program in a folder of its own on SELVAR.SLV, its window on the bus."""

    def __init__(self, programm, ordner, startmeldung=None):
        """startmeldung: the title and a part of the text of the box the start
        shows over the window."""
        self.ordner = ordner
        self.prozess = subprocess.Popen([programm], cwd=ordner)
        self.frame = fenster_finden(self.prozess.pid)
        if self.frame is None:
            raise Fehlschlag("das Fenster erscheint nicht auf dem AT-SPI-Bus")
        if startmeldung:
            self.box(*startmeldung)
        x_fenster_fokussieren("^Selvar - ")
        fokus("Selvar - ")

    def fenster(self, name, rolle="dialog"):
        """The program's top-level window of that name and role: a dialog,
        or a box, which a screen reader finds as an alert."""
        gefunden = fenster_finden(self.prozess.pid, lambda f: f.name == name and f.getRoleName() == rolle)
        if gefunden is None:
            raise Fehlschlag(f"kein Fenster „{name}“ ({rolle})")
        return gefunden

    def offen(self, name):
        """Whether a window of that name is open."""
        return any(kind is not None and kind.name == name for kind in self.anwendung())

    def anwendung(self):
        """The program's top-level windows on the bus."""
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.prozess.pid:
                return [app.getChildAtIndex(j) for j in range(app.childCount)]
        return []

    def box(self, titel, teil):
        """A box of that title whose text holds teil, with the keyboard;
        closed with Enter."""
        box = self.fenster(titel, "alert")
        alles = " ".join(texte(box))
        if teil not in alles:
            raise Fehlschlag(f"„{titel}“ sagt nicht „{teil}“, sondern „{alles}“")
        fokus(titel)
        tasten("Return")
        time.sleep(0.5)

    def feld(self, name):
        return element(self.frame, "text", name)

    def datei(self):
        with open(os.path.join(self.ordner, "SELVAR.SLV"), "rb") as datei:
            return datei.read()

    def beenden(self):
        self.prozess.terminate()
        self.prozess.wait(timeout=10)


def abschluss_oeffnen(p):
    """Alt+D, S: the dialog, with the keyboard, on the bus."""
    fokus("Selvar - ")
    tasten("alt+d", "s")
    dialog = p.fenster("Abschluss")
    fokus("Abschluss")
    return dialog


def dialog_pruefen(dialog):
    """Its controls named for a screen reader."""
    namen = {(kind.getRoleName(), kind.name) for rolle in ("text", "spin button", "push button", "label")
             for kind in finden(dialog, rolle)}
    for erwartet in (("text", "Gezählter Bestand"), ("spin button", "Anzahl der Scheine zu 500 €"),
                     ("spin button", "Anzahl der Münzen zu 1 Cent"), ("push button", "Abschließen"),
                     ("push button", "Abbrechen"), ("label", "Sollbestand: 60,00\u00A0€")):
        if erwartet not in namen:
            raise Fehlschlag(f"im Dialog fehlt {erwartet}; da sind {sorted(namen)}")
    if ("spin button", "Tag") not in namen:
        raise Fehlschlag(f"der Tag ist nicht benannt; da sind {sorted(namen)}")


def protokoll_abschluss(programm, ordner):
    """The rows of kind Abschluss in --protokoll, without their number and time."""
    ausgabe = subprocess.run([programm, "--protokoll", "SELVAR.SLV"], cwd=ordner, capture_output=True,
                             check=True).stdout.decode()
    return [";".join(zeile.split(";")[2:]) for zeile in ausgabe.splitlines() if ";Abschluss;" in zeile]


def festgeschrieben_pruefen(p):
    """The record shown takes no typing; the file label says why; a move
    writes nothing."""
    vorher = p.datei()
    ein = p.feld("Einnahme")
    # Qt's bridge reports a text box that takes no typing as read-only (and
    # editable besides, as every text box).
    warten(lambda: ein.getState().contains(pyatspi.STATE_READ_ONLY), "die Einnahme ist nur zu lesen")
    wert = ein.queryText().getText(0, -1)
    fokus("Selvar - ")
    tasten("Return")  # the focus from the date field to the income
    tippen("7")
    if ein.queryText().getText(0, -1) != wert:
        raise Fehlschlag("in die Einnahme des festgeschriebenen Satzes lässt sich tippen")
    datei = [kind for kind in finden(p.frame, "label") if FEST in (kind.description or "")]
    if not datei:
        raise Fehlschlag(f"kein Etikett sagt „{FEST}“")
    # From the income over the expense, the description, "+", "+10" and
    # "Pos1" to "-", which moves.
    tasten("Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space")
    warten(lambda: element(p.frame, "label", "2 / 3") is not None, "„-“ geht zu Satz 2")
    if p.datei() != vorher:
        raise Fehlschlag("der festgeschriebene Satz wurde geschrieben")


def ohne_zaehlung(programm, ordner):
    with open(os.path.join(ordner, "SELVAR.SLV"), "wb") as datei:
        datei.write(SAETZE)
    p = Programm(programm, ordner)
    try:
        dialog = abschluss_oeffnen(p)
        dialog_pruefen(dialog)
        tasten("Return")
        warten(lambda: not p.offen("Abschluss"), "der Dialog geht zu")
        fokus("Selvar - ")
        festgeschrieben_pruefen(p)
        if p.datei() != SAETZE:
            raise Fehlschlag("der Abschluss ohne Zählung hat das Kassenbuch geändert")
    finally:
        p.beenden()
    zeilen = protokoll_abschluss(programm, ordner)
    if zeilen != [f";Abschluss;;{TAG};60,00;;;"]:
        raise Fehlschlag(f"--protokoll zeigt {zeilen}")


def mit_zaehlung(programm, ordner):
    """A cash book, its till counted: without a difference, and with one,
    booked; after that a back-dated new record is refused and one that puts
    tomorrow below zero is stored with its box."""
    for unterordner, gezaehlt, gebucht in (("gleich", "60,00", b""),
                                           ("anders", "61.5", satz(TAG, 15000, "Kassendifferenz"))):
        pfad = os.path.join(ordner, unterordner)
        os.mkdir(pfad)
        with open(os.path.join(pfad, "SELVAR.SLV"), "wb") as datei:
            datei.write(SAETZE)
        with open(os.path.join(pfad, "SELVAR.SLV.einstellungen"), "w", encoding="utf-8") as datei:
            datei.write("# die Ladenkasse\nKassenbuch = ja\n")
        p = Programm(programm, pfad)
        try:
            abschluss_oeffnen(p)
            tippen(gezaehlt)
            tasten("Tab", "Return")
            if gebucht:
                p.box("Abschluss", "eine Differenz von 1,50\u00A0€")
            warten(lambda: not p.offen("Abschluss"), "der Dialog geht zu")
            if p.datei() != SAETZE + gebucht:
                raise Fehlschlag(f"nach der Zählung „{gezaehlt}“ steht im Kassenbuch nicht, was es soll")
            if gebucht:
                zurueckdatiert_pruefen(p, SAETZE + gebucht)
        finally:
            p.beenden()
        bestand = "61,50" if gebucht else "60,00"
        zeilen = protokoll_abschluss(programm, pfad)
        if zeilen != [f";Abschluss;;{TAG};{bestand};{bestand};;"]:
            raise Fehlschlag(f"--protokoll zeigt {zeilen}")


def zurueckdatiert_pruefen(p, datei):
    """From the date field: four Tabs to "+" and Space append a record of
    today, a closed day; yesterday typed in, an income, "+" refused with the
    typing kept; tomorrow and an expense below zero are stored, with the box."""
    fokus("Selvar - ")
    # "+" to the booked record, then "+" on the last one.
    tasten("Tab", "Tab", "Tab", "Tab", "space", "space")
    tasten("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "ctrl+a")
    tippen(GESTERN)
    tasten("Return", "ctrl+a")
    tippen("5")
    tasten("Return", "Return", "Tab", "space")
    p.box("Fehler", f"Der {GESTERN} ist festgeschrieben")
    if p.datei() != datei:
        raise Fehlschlag("der zurückdatierte Satz wurde gespeichert")
    if p.feld("Einnahme").queryText().getText(0, -1) != "5" or p.feld("Datum").queryText().getText(0, -1) != GESTERN:
        raise Fehlschlag("das Getippte ist nach der Abweisung nicht mehr da")
    fokus("Selvar - ")
    tasten("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "ctrl+a")
    tippen(MORGEN)
    tasten("Return", "ctrl+a")
    tippen("0")
    tasten("Return", "ctrl+a")
    tippen("100")
    tasten("Return", "Tab", "space")
    p.box("Hinweis", f"am Ende des {MORGEN} unter null gefallen: -38,50\u00A0€")
    if p.datei()[len(datei):len(datei) + 18] != satz(MORGEN, -1000000, "")[:18]:
        raise Fehlschlag("die Ausgabe von morgen steht nicht im Kassenbuch")


def abgewiesen(programm, ordner):
    """Read-only (another program holds the lock) and without a log of its
    own (a foreign file at its name): the dialog does not open; a box says why."""
    for unterordner, meldung in (("gesperrt", "ist nur zum Lesen geöffnet"),
                                 ("fremd", "kein eigenes Änderungsprotokoll")):
        pfad = os.path.join(ordner, unterordner)
        os.mkdir(pfad)
        kassenbuch = os.path.join(pfad, "SELVAR.SLV")
        with open(kassenbuch, "wb") as datei:
            datei.write(SAETZE)
        sperre = None
        if unterordner == "gesperrt":
            sperre = open(kassenbuch, "rb")
            fcntl.flock(sperre, fcntl.LOCK_EX)
        else:
            with open(kassenbuch + ".protokoll", "wb") as datei:
                datei.write(b"fremd")
        # The open says it first.
        p = Programm(programm, pfad, ("Hinweis", "wird gerade von einem anderen Programm bearbeitet") if sperre
                     else ("Hinweis", "kann kein Protokoll „SELVAR.SLV.protokoll“ geführt werden"))
        try:
            tasten("alt+d", "s")
            p.box("Fehler", meldung)
            if p.offen("Abschluss"):
                raise Fehlschlag("der Dialog ist offen")
            if p.datei() != SAETZE:
                raise Fehlschlag("das Kassenbuch wurde geändert")
        finally:
            p.beenden()
            if sperre:
                sperre.close()


def main():
    programm = sys.argv[1]
    fehler = []
    for pruefung in (ohne_zaehlung, mit_zaehlung, abgewiesen):
        with tempfile.TemporaryDirectory() as ordner:
            try:
                pruefung(programm, ordner)
                print(f"ok: {pruefung.__name__}")
            except Fehlschlag as f:
                fehler.append(f"{pruefung.__name__}: {f}")
    for f in fehler:
        print("FEHLER:", f)
    if fehler:
        return 1
    print("OK: Abschluss über die Tastatur, mit und ohne Zählung und Differenz, im Protokoll, festgeschriebene "
          "Felder, abgewiesene Speicherungen, Kassenminus, schreibgeschützt und ohne eigenes Protokoll")
    return 0


if __name__ == "__main__":
    sys.exit(main())
