"""What `cmake --install` puts into a folder: the desktop entry, the AppStream
file and the MIME type of the ledgers pass their validators and agree with
each other, the MIME type takes *.SLV and *.slv, the manual page is set as
German, every command-line option is named wherever the program is
described, the program finds the module of its window and its report where
it is installed, and both carry the distribution's hardening.

    install_test.py PFAD/ZU/cmake BUILD-ORDNER gehaertet|ungehaertet
"""

import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

CMAKE = ""
BUILD = ""
GEHAERTET = False
MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"
SPRACHE = "{http://www.w3.org/XML/1998/namespace}lang"
TYP = "application/x-selvar-kassenbuch"
DESKTOP = "share/applications/selvar.desktop"
METAINFO = "share/metainfo/org.example.selvar.metainfo.xml"
MIME = "share/mime/packages/selvar.xml"
PROGRAMM = "bin/selvar"
HANDBUCH = "share/man/man1/selvar.1.gz"
README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
# The words lintian takes for misspelt English in a manual page.
LINTIAN_SCHREIBFEHLER = "/usr/share/lintian/data/spelling/corrections"


def werkzeug(*befehl, **optionen):
    return subprocess.run(befehl, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120, **optionen)


class Installation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ziel = tempfile.mkdtemp()
        ergebnis = werkzeug(CMAKE, "--install", BUILD, "--prefix", cls.ziel)
        if ergebnis.returncode != 0:
            shutil.rmtree(cls.ziel)
            raise AssertionError(ergebnis.stdout.decode())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.ziel)

    def pfad(self, name):
        return os.path.join(self.ziel, name)

    def modul(self):
        """The module of the window and the report, in the package's own library folder."""
        module = glob.glob(os.path.join(self.ziel, "lib*", "**", "selvar", "selvar_gui.so"), recursive=True)
        self.assertEqual(len(module), 1, module)
        return module[0]

    def desktop_eintrag(self):
        with open(self.pfad(DESKTOP), encoding="utf-8") as f:
            return dict(zeile.rstrip("\n").split("=", 1) for zeile in f if "=" in zeile)

    def test_dateien(self):
        for name in (PROGRAMM, DESKTOP, METAINFO, MIME, "share/man/man1/selvar.1.gz",
                     "share/icons/hicolor/64x64/apps/selvar.png", "share/icons/hicolor/scalable/apps/selvar.svg",
                     "share/doc/selvar/copyright", "share/doc/selvar/changelog.gz",
                     "share/lintian/overrides/selvar"):
            with self.subTest(name):
                self.assertTrue(os.path.isfile(self.pfad(name)))

    def test_bericht_aus_dem_modul(self):
        """The installed program loads its module from beside it: the book of a year comes out."""
        self.modul()
        ordner = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, ordner)
        with open(os.path.join(ordner, "K.SLV"), "wb") as f:
            f.write(b"03.01.2024" + struct.pack("<q", 125000) + b"Honorar".ljust(1000, b" "))
        ergebnis = subprocess.run([self.pfad(PROGRAMM), "--bericht", "2024", "K.SLV"], cwd=ordner,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual((ergebnis.returncode, ergebnis.stderr.decode()), (0, ""))
        self.assertTrue(ergebnis.stdout.startswith(b"%PDF-"))

    def test_desktop_eintrag(self):
        ergebnis = werkzeug("desktop-file-validate", self.pfad(DESKTOP))
        self.assertEqual((ergebnis.returncode, ergebnis.stdout.decode()), (0, ""))
        eintrag = self.desktop_eintrag()
        self.assertEqual(eintrag["Exec"], "selvar %f")
        self.assertEqual(eintrag["MimeType"], TYP + ";")

    def test_appstream(self):
        ergebnis = werkzeug("appstreamcli", "validate", "--no-net", "--pedantic", self.pfad(METAINFO))
        self.assertEqual(ergebnis.returncode, 0, ergebnis.stdout.decode())
        komponente = ET.parse(self.pfad(METAINFO)).getroot()
        self.assertEqual(komponente.findtext("launchable[@type='desktop-id']"), os.path.basename(DESKTOP))
        self.assertEqual(komponente.findtext("provides/mediatype"), TYP)
        self.assertEqual(komponente.findtext("metadata_license"), "FSFAP")
        self.assertEqual(komponente.findtext("project_license"), "LicenseRef-proprietary")
        for teil in ("summary", "description/p"):
            with self.subTest(teil):
                self.assertEqual({e.get(SPRACHE) for e in komponente.findall(teil)}, {None, "de"})
        self.assertIsNotNone(komponente.find("content_rating"))
        # Nothing that asks a host no one runs.
        self.assertIsNone(komponente.find("url"))
        self.assertIsNone(komponente.find("screenshots"))

    def test_mime_typ(self):
        typ = ET.parse(self.pfad(MIME)).getroot().find(MIME_NS + "mime-type")
        self.assertEqual(typ.get("type"), TYP)
        kommentare = {k.get(SPRACHE): k.text for k in typ.findall(MIME_NS + "comment")}
        self.assertEqual(kommentare.get("de"), "Selvar-Kassenbuch")

        # The database as the desktop builds it from the package file: the
        # glob without the flag "cs" matches in any case.
        mime = self.pfad("share/mime")
        ergebnis = werkzeug("update-mime-database", mime)
        self.assertEqual(ergebnis.returncode, 0, ergebnis.stdout.decode())
        with open(os.path.join(mime, "globs2"), encoding="utf-8") as f:
            globs = [zeile.strip().split(":") for zeile in f if not zeile.startswith("#")]
        self.assertIn(["50", TYP, "*.slv"], globs)

    @unittest.skipUnless(shutil.which("xdg-mime") and shutil.which("gio"), "xdg-mime oder gio fehlt")
    def test_xdg_mime_erkennt_kassenbuecher(self):
        werkzeug("update-mime-database", self.pfad("share/mime"))
        ordner = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, ordner)
        satz = b"03.01.2024" + struct.pack("<q", 125000) + b"Honorar".ljust(1000, b" ")
        # GNOME's way (gio) reads the shared MIME database of XDG_DATA_DIRS.
        umgebung = dict(os.environ, XDG_CURRENT_DESKTOP="GNOME", XDG_DATA_HOME=os.path.join(ordner, "leer"),
                        XDG_DATA_DIRS=os.path.join(self.ziel, "share") + ":/usr/share")
        for name, erwartet in (("SELVAR.SLV", TYP), ("kasse.slv", TYP), ("Neu.Slv", TYP),
                               ("SELVAR.SLVX", "application/octet-stream")):
            with self.subTest(name):
                datei = os.path.join(ordner, name)
                with open(datei, "wb") as f:
                    f.write(satz)
                ergebnis = werkzeug("xdg-mime", "query", "filetype", datei, env=umgebung)
                self.assertEqual(ergebnis.stdout.decode().strip(), erwartet)

    def handbuch(self):
        with gzip.open(self.pfad(HANDBUCH), "rt", encoding="utf-8") as f:
            return f.read()

    def test_optionen_ueberall_genannt(self):
        """Every option that --help lists is named by the manual page, the README, the AppStream
        description in both languages and the package's description."""
        hilfe = werkzeug(self.pfad(PROGRAMM), "--help", env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        optionen = re.findall(r"^  (?:-\w, )?(--[a-z-]+)", hilfe.stdout.decode(), re.MULTILINE)
        self.assertIn("--bericht", optionen)
        with open(README, encoding="utf-8") as f:
            readme = f.read()
        with open(os.path.join(BUILD, "CPackConfig.cmake"), encoding="utf-8") as f:
            paket = re.search(r'CPACK_DEBIAN_PACKAGE_DESCRIPTION "([^"]*)"', f.read()).group(1)
        komponente = ET.parse(self.pfad(METAINFO)).getroot()
        beschreibungen = {e.get(SPRACHE): "" for e in komponente.findall("description/p")}
        for e in komponente.findall("description/p"):
            beschreibungen[e.get(SPRACHE)] += e.text
        texte = {"Handbuchseite": self.handbuch().replace("\\-", "-"), "README": readme, "Paket": paket,
                 **{f"AppStream {sprache or 'en'}": text for sprache, text in beschreibungen.items()}}
        for option in optionen:
            for name, text in texte.items():
                with self.subTest(option=option, wo=name):
                    self.assertRegex(text, re.escape(option) + r"(?![a-z-])")

    def test_handbuchseite_deutsch(self):
        """Dated as the release in the AppStream file, no hyphenation by English rules, and no word that
        lintian would take for a misspelling."""
        quelle = self.handbuch()
        release = ET.parse(self.pfad(METAINFO)).getroot().find("releases/release")
        self.assertRegex(quelle, rf'^\.TH SELVAR 1 "{release.get("date")}" "Selvar {release.get("version")}"')
        seite = werkzeug("man", "-l", self.pfad(HANDBUCH), env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        text = seite.stdout.decode()
        self.assertIn("BUCH DES JAHRES", text)
        self.assertNotRegex(text, "\u2010\n", "ein Wort ist am Zeilenende getrennt")
        if not os.path.exists(LINTIAN_SCHREIBFEHLER):
            self.skipTest("lintian fehlt")
        with open(LINTIAN_SCHREIBFEHLER, encoding="utf-8") as f:
            falsch = {zeile.split("||")[0] for zeile in f if "||" in zeile and not zeile.startswith("#")}
        # As lintian splits them: at blanks, without brackets and trailing punctuation.
        woerter = {re.sub(r"[.,;:?!]+$", "", w).lower() for w in re.sub(r"[()\[\]]", "", text).split()}
        self.assertEqual(woerter & falsch, set())

    def test_gehaertet(self):
        """What lintian looks for, in the program and in its module: bind-now, RELRO, PIE (the program)
        and the stack protector. (No call of the program has a buffer of a size known when it is
        compiled, so _FORTIFY_SOURCE links no __*_chk function; the package's lintian override says
        so.)"""
        if not GEHAERTET:
            self.skipTest("ein Build ohne Härtung (Sanitizer oder SELVAR_HARDEN=OFF)")
        for datei, flags in ((self.pfad(PROGRAMM), r"\bNOW\b.*\bPIE\b"), (self.modul(), r"\bNOW\b")):
            with self.subTest(datei=os.path.basename(datei)):
                dynamisch = werkzeug("readelf", "-d", "-W", datei).stdout.decode()
                self.assertRegex(dynamisch, r"\(FLAGS\)\s+BIND_NOW")
                self.assertRegex(dynamisch, r"\(FLAGS_1\)\s+Flags:.*" + flags)
                self.assertIn("GNU_RELRO", werkzeug("readelf", "-l", "-W", datei).stdout.decode())
                # "  12: 0000000000000000  0 FUNC  GLOBAL DEFAULT  UND __stack_chk_fail@GLIBC_2.4 (3)"
                symbole = {teile[7].split("@")[0]
                           for teile in map(str.split, werkzeug("readelf", "--dyn-syms", "-W", datei).stdout.decode()
                                            .splitlines())
                           if len(teile) >= 8 and teile[0].endswith(":")}
                self.assertIn("__stack_chk_fail", symbole)


if __name__ == "__main__":
    CMAKE, BUILD, GEHAERTET = sys.argv[1], sys.argv[2], sys.argv[3] == "gehaertet"
    unittest.main(argv=sys.argv[:1], verbosity=2)
