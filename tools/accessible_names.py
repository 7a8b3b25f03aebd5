"""Starts the program on a ledger of 24 records and checks over AT-SPI the
accessible names of its main window, of its lists after a pick and of its
two dialogs, what the start, a move, a list jump, an evaluation, an open
and an append tell a screen reader, that the open dialog's file list marks
its current entry and that the focus is in the date field after an open.
Runs inside the D-Bus session of xvfb-accessibility-test.sh."""

import struct
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

SAETZE = 24

EINGABEN = ["Datum", "Einnahme", "Ausgabe", "Beschreibung"]
LISTEN = ["Einnahmen", "Ausgaben"]
KNOEPFE = ["Nächster Datensatz", "Zehn Datensätze vor", "Erster Datensatz",
           "Vorheriger Datensatz", "Zehn Datensätze zurück", "Letzter Datensatz",
           "Auswertung"]
BEZEICHNUNGEN = ["+", "-", "Datensatznummer.:", "Datum.................:",
                 "Einnahme............:", "Ausgabe.............:", "Beschreibung......:",
                 "aktuelle Datei...........:", "Anzahl Datensätze....:",
                 "Summe Einnahme......:", "Summe Ausgaben......:", "Saldo/Haben............:"]


def kassenbuch_schreiben(pfad, saetze=SAETZE):
    """Record i of the 2nd of January, income i euros; record 7 an expense
    of 7 euros."""
    with open(pfad, "wb") as datei:
        for i in range(1, saetze + 1):
            betrag = (-i if i == 7 else i) * 10000
            beschreibung = f"Satz {i}".encode("cp1252").ljust(1000, b" ")
            datei.write(b"02.01.2024" + struct.pack("<q", betrag) + beschreibung)


def fenster_finden(pid, passt=lambda fenster: fenster.getRoleName() == "frame"):
    """The program's first window on the bus that passt, once all its
    controls are there (the main window unless told otherwise)."""
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(150):
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != pid:
                continue
            for j in range(app.childCount):
                fenster = app.getChildAtIndex(j)
                if fenster is not None and passt(fenster) and fenster.childCount > 0:
                    return fenster
        time.sleep(0.2)
    return None


def alle(acc, tiefe=0):
    """(role, name, depth below the frame) of every element, in tree order."""
    yield acc.getRoleName(), acc.name, tiefe
    for i in range(acc.childCount):
        kind = acc.getChildAtIndex(i)
        if kind is not None:
            yield from alle(kind, tiefe + 1)


def element(wurzel, rolle, name):
    for kind in finden(wurzel, rolle):
        if kind.name == name:
            return kind
    return None


def finden(acc, rolle):
    """The elements of that role below acc, not counting the popup lists of
    combo boxes."""
    if acc.getRoleName() == rolle:
        yield acc
    if acc.getRoleName() == "combo box" and rolle != "combo box":
        return
    for i in range(acc.childCount):
        kind = acc.getChildAtIndex(i)
        if kind is not None:
            yield from finden(kind, rolle)


class Ansagen:
    """What the program announces: the names of the notifications that
    appear, which Orca speaks at once."""

    def __init__(self):
        self.gehoert = []
        pyatspi.Registry.registerEventListener(self._ereignis, "object:state-changed:showing")
        # The program learns of the listener over the bus, not at once.
        self.warten(None, sekunden=1)

    def _ereignis(self, ereignis):
        if ereignis.detail1 and ereignis.source.getRoleName() == "notification":
            self.gehoert.append(ereignis.source.name)

    def warten(self, *texte, sekunden=5):
        """True once one of texte was announced since the last call."""
        ende = time.time() + sekunden
        kontext = GLib.MainContext.default()
        while time.time() < ende:
            while kontext.iteration(False):
                pass
            if any(text in self.gehoert for text in texte):
                self.gehoert.clear()
                return True
            time.sleep(0.05)
        return False


def tasten(*folge):
    subprocess.run(["xdotool", "key", "--delay", "100", *folge], check=True)


def x_fenster_fokussieren(titel):
    fenster = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", titel],
                             capture_output=True, text=True, timeout=20, check=True).stdout.split()
    subprocess.run(["xdotool", "windowfocus", "--sync", fenster[0]], check=False)


def start_pruefen(ansagen):
    """The start names the ledger and the position once the window is active."""
    x_fenster_fokussieren("^Selvar - ")
    if not ansagen.warten(f"SELVAR.SLV, Datensatz {SAETZE} von {SAETZE}"):
        return [f"nach dem Start keine Ansage des Kassenbuchs, gehört: {ansagen.gehoert}"]
    return []


def ereignisse_pruefen(frame, ansagen):
    """A move, an evaluation and a list jump are announced, and the lists
    keep their names after a pick."""
    fehler = []
    knopf = lambda name: element(frame, "push button", name)

    knopf("Vorheriger Datensatz").queryAction().doAction(0)
    if not ansagen.warten(f"Datensatz {SAETZE - 1} von {SAETZE}"):
        fehler.append(f"nach „-“ keine Ansage der Position, gehört: {ansagen.gehoert}")
    knopf("Auswertung").queryAction().doAction(0)
    # The decimal separator is the locale's.
    summen = [f"Anzahl Datensätze {SAETZE}, Summe Einnahme 293{z}00 €, Summe Ausgaben 7{z}00 €, "
              f"Saldo 286{z}00 €" for z in ",."]
    if not ansagen.warten(*summen):
        fehler.append(f"nach der Auswertung nicht „{summen[0]}“, gehört: {ansagen.gehoert}")

    # From the date field, which has kept the focus, Tab goes to the
    # income list last but one and to the expense list last.
    x_fenster_fokussieren("^Selvar - ")
    tasten(*["Tab"] * 12)
    for name, erster in (("Einnahmen", 1), ("Ausgaben", 7)):
        liste = element(frame, "combo box", name)
        tasten("Down", "Tab")
        if not ansagen.warten(f"Datensatz {erster} von {SAETZE}"):
            fehler.append(f"nach der Wahl in „{name}“ keine Ansage, gehört: {ansagen.gehoert}")
        if liste.name != name:
            fehler.append(f"die Liste „{name}“ heißt nach der Wahl „{liste.name}“")
    namen = [acc.name for acc in finden(frame, "combo box")]
    if namen != LISTEN:
        fehler.append(f"Listen nach der Wahl: {namen} statt {LISTEN}")
    return fehler


def dialoge_pruefen(frame, pid):
    """The open-ledger dialog's lists and the new-ledger dialog's field are
    named."""
    fehler = []
    for taste, titel, erwartet in (
            ("f", "Datei öffnen...", {"combo box": ["Laufwerk"], "list": ["Verzeichnisse", "Dateien"]}),
            ("a", "Lw:\\Pfad\\Dateiname der anzulegenden Datei", {"text": ["Dateiname"]})):
        x_fenster_fokussieren("^Selvar - ")
        tasten("alt+d", taste)
        dialog = fenster_finden(pid, lambda fenster: fenster.name == titel)
        if dialog is None:
            fehler.append(f"der Dialog „{titel}“ erscheint nicht")
            continue
        for rolle, namen in erwartet.items():
            gefunden = [acc.name for acc in finden(dialog, rolle)]
            if gefunden != namen:
                fehler.append(f"{titel}: {rolle} {gefunden} statt {namen}")
        x_fenster_fokussieren("^" + titel.replace("\\", "\\\\").replace(".", "\\."))
        tasten("Escape")
        time.sleep(0.5)
    return fehler


def oeffnen_pruefen(frame, pid, ansagen):
    """By the keyboard alone: the open dialog's file list marks its first
    file, Enter chooses it and Enter on OK opens it; the open is announced
    and leaves the focus in the date field; then "+" appends a record."""
    fehler = []
    x_fenster_fokussieren("^Selvar - ")
    tasten("alt+d", "f")
    dialog = fenster_finden(pid, lambda fenster: fenster.name == "Datei öffnen...")
    if dialog is None:
        return ["der Dialog „Datei öffnen...“ erscheint nicht"]
    x_fenster_fokussieren("^Datei öffnen\\.\\.\\.")
    tasten("Tab", "Tab")
    liste = element(dialog, "list", "Dateien")
    time.sleep(0.5)
    markiert = [(liste.getChildAtIndex(i).name, liste.getChildAtIndex(i).getState().contains(pyatspi.STATE_FOCUSED))
                for i in range(liste.childCount)
                if liste.getChildAtIndex(i).getState().contains(pyatspi.STATE_SELECTED)]
    if markiert != [("KASSE.SLV", True)]:
        fehler.append(f"in der Dateiliste markiert und im Fokus: {markiert} statt KASSE.SLV")
    tasten("Return", "Tab", "Return")
    if not ansagen.warten("KASSE.SLV, Datensatz 3 von 3"):
        fehler.append(f"nach dem Öffnen keine Ansage des Kassenbuchs, gehört: {ansagen.gehoert}")
    if not element(frame, "text", "Datum").getState().contains(pyatspi.STATE_FOCUSED):
        fehler.append("nach dem Öffnen ist der Fokus nicht im Datum")
    # Record 3 has an amount: from the date field over the income, the
    # expense and the description to "+", which Enter presses.
    tasten("Tab", "Tab", "Tab", "Tab", "Return")
    if not ansagen.warten("neuer Datensatz 4 von 4"):
        fehler.append(f"nach „+“ auf dem letzten Satz nicht „neuer Datensatz 4 von 4“, gehört: {ansagen.gehoert}")
    return fehler


def pruefen(frame):
    elemente = list(alle(frame))
    fehler = []

    def erwarten(was, gefunden, erwartet):
        if gefunden != erwartet:
            fehler.append(f"{was}: {gefunden} statt {erwartet}")

    erwarten("Eingabefelder", [n for r, n, _ in elemente if r == "text"], EINGABEN)
    erwarten("Listen", [n for r, n, _ in elemente if r == "combo box"], LISTEN)
    erwarten("Knöpfe", [n for r, n, _ in elemente if r == "push button"], KNOEPFE)
    # The record scroll bar sits right in the window's area, below the frame
    # and its filler; the description's own scroll bars lie deeper.
    erwarten("Rollbalken", [n for r, n, t in elemente if r == "scroll bar" and t == 2], ["Datensatz"])
    beschriftet = [n for r, n, _ in elemente if r == "label" and n in BEZEICHNUNGEN]
    erwarten("Bezeichnungen", beschriftet, BEZEICHNUNGEN)
    return fehler


def main():
    programm = sys.argv[1]
    kassenbuch_schreiben("SELVAR.SLV")
    kassenbuch_schreiben("KASSE.SLV", 3)
    # Listening from before the start, which announces the ledger.
    ansagen = Ansagen()
    prozess = subprocess.Popen([programm])
    try:
        frame = fenster_finden(prozess.pid)
        if frame is None:
            print("FEHLER: das Fenster erscheint nicht auf dem AT-SPI-Bus")
            return 1
        fehler = pruefen(frame)
        if not fehler:
            fehler = (start_pruefen(ansagen) + ereignisse_pruefen(frame, ansagen) + dialoge_pruefen(frame, prozess.pid)
                      + oeffnen_pruefen(frame, prozess.pid, ansagen))
        for f in fehler:
            print("FEHLER:", f)
        if fehler:
            for rolle, name, _ in alle(frame):
                print(f"  {rolle}: {name!r}")
            return 1
        print("OK: Eingabefelder, Listen, Rollbalken und Knöpfe tragen ihre Namen, "
              "die Bezeichnungen ihre Beschriftung, die Listen auch nach einer Wahl, die Dialoge "
              "ihre; Start, Bewegung, Sprung, Auswertung, Öffnen und Anhängen werden angesagt, "
              "die Dateiliste markiert ihren Eintrag, nach dem Öffnen steht der Fokus im Datum")
        return 0
    finally:
        prozess.terminate()
        prozess.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
