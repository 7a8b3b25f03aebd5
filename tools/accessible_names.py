"""Starts the program and checks the accessible names of its main window
over AT-SPI. Runs inside the D-Bus session of xvfb-accessibility-test.sh."""

import subprocess
import sys
import time

import pyatspi

EINGABEN = ["Datum", "Einnahme", "Ausgabe", "Beschreibung"]
LISTEN = ["Einnahmen", "Ausgaben"]
KNOEPFE = ["Nächster Datensatz", "Zehn Datensätze vor", "Erster Datensatz",
           "Vorheriger Datensatz", "Zehn Datensätze zurück", "Letzter Datensatz",
           "Auswertung"]
BEZEICHNUNGEN = ["+", "-", "Datensatznummer.:", "Datum.................:",
                 "Einnahme............:", "Ausgabe.............:", "Beschreibung......:",
                 "aktuelle Datei...........:", "Anzahl Datensätze....:",
                 "Summe Einnahme......:", "Summe Ausgaben......:", "Saldo/Haben............:"]


def fenster_finden(pid):
    """The program's frame on the bus, once all its controls are there."""
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(150):
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != pid:
                continue
            for j in range(app.childCount):
                frame = app.getChildAtIndex(j)
                if frame is not None and frame.getRoleName() == "frame" and frame.childCount > 0:
                    return frame
        time.sleep(0.2)
    return None


def alle(acc, tiefe=0):
    """(role, name, depth below the frame) of every element, in tree order."""
    yield acc.getRoleName(), acc.name, tiefe
    for i in range(acc.childCount):
        kind = acc.getChildAtIndex(i)
        if kind is not None:
            yield from alle(kind, tiefe + 1)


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
    prozess = subprocess.Popen([programm])
    try:
        frame = fenster_finden(prozess.pid)
        if frame is None:
            print("FEHLER: das Fenster erscheint nicht auf dem AT-SPI-Bus")
            return 1
        fehler = pruefen(frame)
        for f in fehler:
            print("FEHLER:", f)
        if fehler:
            for rolle, name, _ in alle(frame):
                print(f"  {rolle}: {name!r}")
            return 1
        print("OK: Eingabefelder, Listen, Rollbalken und Knöpfe tragen ihre Namen, "
              "die Bezeichnungen ihre Beschriftung")
        return 0
    finally:
        prozess.terminate()
        prozess.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
