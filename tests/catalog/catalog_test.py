#!/usr/bin/env python3
"""scripts/catalog.py on small source trees and .po files: the texts it takes, the files it
refuses and why, the table it writes."""
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, sys.argv.pop(1))
import catalog  # noqa: E402

HEADER = textwrap.dedent('''\
    msgid ""
    msgstr ""
    "Language: {language}\\n"
    "Plural-Forms: {plural}\\n"
    "X-Lumivo-Native-Name: Test\\n"
    ''')
GERMAN_PLURAL = "nplurals=2; plural=(n != 1);"

SOURCE = textwrap.dedent('''\
    const auto title = tr("Keep the display on");
    const auto left = fill(trPlural("{count} min left", "{count} mins left", n), {});
    constexpr std::string_view kLabel = translatable("Sched" "ule");  // joined as the compiler does
    std::string tr(std::string_view english);  // a declaration, not a text
    const auto quoted = tr("Say \\"hi\\"\\n");
    ''')


class CatalogTool(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.work.name)
        self.src, self.po = root / "src", root / "po"
        self.src.mkdir()
        self.po.mkdir()
        (self.src / "a.cpp").write_text(SOURCE)

    def tearDown(self):
        self.work.cleanup()

    def write_po(self, body, language="de", plural=GERMAN_PLURAL):
        (self.po / f"{language}.po").write_text(
            HEADER.format(language=language, plural=plural) + "\n" + textwrap.dedent(body))

    def compile(self):
        return subprocess.run([sys.executable, catalog.__file__, "compile", str(self.src),
                               str(self.po), str(self.po / "table.cpp")],
                              capture_output=True, text=True)

    def update(self):
        self.assertEqual(catalog.main(["catalog.py", "update", str(self.src), str(self.po)]), 0)

    def test_takes_every_marked_literal_and_nothing_else(self):
        template = catalog.extract(self.src)
        self.assertEqual(list(template), ["Keep the display on", "{count} min left", "Schedule",
                                          'Say "hi"\n'])
        self.assertEqual(template["{count} min left"]["plural"], "{count} mins left")

    def test_update_keeps_translations_adds_new_texts_and_sets_aside_old_ones(self):
        self.write_po('''\
            msgid "Keep the display on"
            msgstr "Bildschirm eingeschaltet lassen"

            msgid "A text the code no longer has"
            msgstr "Ein alter Text"
            ''')
        self.update()
        fields, entries = catalog.parse_po(self.po / "de.po")
        self.assertEqual(fields["Language"], "de")
        self.assertEqual(entries["Keep the display on"]["forms"], ["Bildschirm eingeschaltet lassen"])
        self.assertEqual(entries["{count} min left"]["forms"], ["", ""])
        self.assertNotIn("A text the code no longer has", entries)
        self.assertIn('#~ msgid "A text the code no longer has"', (self.po / "de.po").read_text())
        self.assertEqual(self.compile().returncode, 0, self.compile().stderr)

    def test_a_text_that_only_moved_needs_no_new_template(self):
        self.update()
        (self.src / "a.cpp").write_text("// a line above every text\n" + SOURCE)
        self.assertEqual(self.compile().returncode, 0, self.compile().stderr)

    def test_refuses(self):
        cases = {
            "a stale template": (None, None, "is not the code's texts"),
            "different placeholders": ('''\
                msgid "{count} min left"
                msgid_plural "{count} mins left"
                msgstr[0] "noch {minuten} Min."
                msgstr[1] "noch {count} Min."
                ''', GERMAN_PLURAL, "placeholders"),
            "too few plural forms": ('''\
                msgid "{count} min left"
                msgid_plural "{count} mins left"
                msgstr[0] "noch {count} Min."
                ''', GERMAN_PLURAL, "forms, 2 expected"),
            "a text the code does not have": ('''\
                msgid "Nowhere in the code"
                msgstr "Nirgends"
                ''', GERMAN_PLURAL, "is not a text of the program"),
            "a line break lost": ('msgid "Say \\"hi\\"\\n"\nmsgstr "Sag \\"hallo\\""\n',
                                 GERMAN_PLURAL, "must end with a line break"),
            "code in the plural rule": ("", 'nplurals=2; plural=exit(1);',
                                        "other than n, numbers and operators"),
            "a plural rule out of its forms": ("", "nplurals=2; plural=n;", "gives form 2"),
            "a broken plural rule": ("", "nplurals=2; plural=(n != 1;", "not a well-formed"),
            "a line that is not .po": ("msgid \"Keep the display on\"\nmsgstr Bildschirm\n",
                                       GERMAN_PLURAL, "not a line of a .po file"),
            "an unescaped quote": ('msgid "Keep the display on"\nmsgstr "Ein "Test""\n',
                                   GERMAN_PLURAL, "must be escaped"),
        }
        for name, (body, plural, message) in cases.items():
            with self.subTest(name):
                for path in self.po.glob("*"):
                    path.unlink()
                if body is None:
                    # The code's texts but one.
                    self.update()
                    pot = self.po / "lumivo.pot"
                    pot.write_text(pot.read_text().replace('msgid "Schedule"', 'msgid "Sched"'))
                else:
                    self.update()
                    self.write_po(body, plural=plural)
                result = self.compile()
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)

    def test_plural_rules_evaluate_as_c_does(self):
        polish = ("nplurals=3; plural=(n == 1 ? 0 : n % 10 >= 2 && n % 10 <= 4 && "
                  "(n % 100 < 10 || n % 100 >= 20) ? 1 : 2);")
        tree, count = catalog.parse_plural_forms(polish, "pl.po")
        self.assertEqual(count, 3)
        self.assertEqual([catalog.plural_index(tree, n) for n in (0, 1, 2, 4, 5, 12, 22, 25, 112)],
                         [2, 0, 1, 1, 2, 2, 1, 2, 2])

    def test_the_pseudo_language_keeps_placeholders_and_grows_by_forty_percent(self):
        text = "Lumivo - ON, {minutes} min left"
        pseudo = catalog.pseudo(text)
        self.assertTrue(pseudo.startswith("[") and pseudo.endswith("]"))
        self.assertEqual(catalog.placeholders(pseudo), ["{minutes}"])
        self.assertNotIn("o", pseudo.replace("{minutes}", ""))
        self.assertGreaterEqual(len(pseudo), len(text) * 1.4)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
