#!/usr/bin/env python3
"""The release as `make release` writes it: the winget and Scoop manifests against their
published schemas and against the ZIP, the MSIs and the running version, the MSIs' tables as
msitools reads them, and the Authenticode signatures made with a certificate of this run's own."""
import argparse
import copy
import hashlib
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

import jsonschema
import yaml

HERE = pathlib.Path(__file__).resolve().parent
SCHEMAS = HERE / "schemas"
ARGS = None
PASSWORD = "not 'so' \"secret\" $HOME"
# Windows Installer knows an older Lumivo of the same scope by these: they never change.
UPGRADE_CODES = {"machine": "{88656FB7-55DA-49D8-9A01-90B54A890E5F}",
                 "user": "{4E04FD8E-ED9C-4575-9532-4EE43D7FDA8C}"}
RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run"


def app_version():
    header = (ARGS.source / "src/core/app_version_numbers.h").read_text()
    return re.search(r'#define LUMIVO_VERSION_TEXT "([^"]+)"', header).group(1)


def build_release(out, extra_env=None, version=None):
    """Runs the release script of `make release` into `out` (for `version`, by default the
    running one); returns its output."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("LUMIVO_SIGN_")}
    env.update(extra_env or {})
    result = subprocess.run(
        [ARGS.cmake, f"-DEXE={ARGS.exe}", f"-DASSETS={ARGS.source / 'assets'}",
         f"-DPOLICIES={ARGS.source / 'policies'}", f"-DOUT={out}",
         f"-DVERSION={version or app_version()}", f"-DSITE={ARGS.site}",
         "-P", str(ARGS.source / "cmake/release_package.cmake")],
        env=env, capture_output=True, text=True, check=False)
    output = result.stdout + result.stderr
    if result.returncode != 0:
        raise AssertionError(f"the release script failed:\n{output}")
    return output


def msi_marker_name():
    header = (ARGS.source / "src/core/services/release_files.h").read_text()
    return re.search(r'kMsiInstallMarkerName = "([^"]+)"', header).group(1)


def msi_table(msi, table):
    """The rows of one table of an MSI, as dictionaries by column name."""
    text = subprocess.run(["msiinfo", "export", str(msi), table], capture_output=True, text=True,
                          check=True).stdout
    lines = text.split("\r\n") if "\r\n" in text else text.split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def msi_properties(msi):
    return {row["Property"]: row["Value"] for row in msi_table(msi, "Property")}


def read_release(out):
    version = app_version()
    winget = out / "winget"
    return {
        "zip": out / f"Lumivo-{version}.zip",
        "msi": {"machine": out / f"Lumivo-{version}-x64.msi",
                "user": out / f"Lumivo-{version}-x64-user.msi"},
        "latest": json.loads((out / "latest.json").read_text()),
        "winget-version": yaml.safe_load((winget / "Lumivo.Lumivo.yaml").read_text()),
        "winget-installer": yaml.safe_load((winget / "Lumivo.Lumivo.installer.yaml").read_text()),
        "winget-locale": yaml.safe_load((winget / "Lumivo.Lumivo.locale.en-US.yaml").read_text()),
        "scoop": json.loads((out / "scoop/lumivo.json").read_text()),
    }


def release_digest(release, name="zip"):
    return hashlib.sha256(release[name].read_bytes()).hexdigest()


def file_digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


SCHEMA_FILES = {
    "winget-version": "winget-1.10.0/manifest.version.1.10.0.json",
    "winget-installer": "winget-1.10.0/manifest.installer.1.10.0.json",
    "winget-locale": "winget-1.10.0/manifest.defaultLocale.1.10.0.json",
    "scoop": "scoop/schema.json",
}


def manifest_faults(release):
    """Every way the manifests disagree with their schemas, the ZIP or the running version."""
    faults = []
    for name, schema_file in SCHEMA_FILES.items():
        schema = json.loads((SCHEMAS / schema_file).read_text())
        validator = jsonschema.Draft7Validator(schema, format_checker=jsonschema.FormatChecker())
        faults += [f"{name}: {error.message}" for error in validator.iter_errors(release[name])]

    digest = release_digest(release)
    machine_msi = release["msi"]["machine"]
    version = app_version()
    installer = release["winget-installer"]
    installers = installer.get("Installers", [])
    package_url = release["latest"]["package_url"]
    msi_url = package_url.rsplit("/", 1)[0] + "/" + machine_msi.name
    expected = [
        ("latest.json sha256", release["latest"].get("sha256"), digest),
        ("scoop hash", release["scoop"].get("hash"), digest),
        ("winget InstallerSha256", [i.get("InstallerSha256") for i in installers],
         [digest.upper(), file_digest(machine_msi).upper()]),
        ("winget InstallerUrl", [i.get("InstallerUrl") for i in installers],
         [package_url, msi_url]),
        ("winget ProductCode", [i.get("ProductCode") for i in installers],
         [None, msi_properties(machine_msi)["ProductCode"]]),
        ("winget UpgradeCode", [i.get("AppsAndFeaturesEntries") for i in installers],
         [None, [{"UpgradeCode": UPGRADE_CODES["machine"]}]]),
        ("scoop url", release["scoop"].get("url"), package_url),
        ("latest.json version", release["latest"].get("version"), version),
        ("scoop version", release["scoop"].get("version"), version),
        ("winget locale ReleaseNotes", release["winget-locale"].get("ReleaseNotes"),
         release["latest"].get("notes")),
    ] + [(f"{name} PackageVersion", release[name].get("PackageVersion"), version)
         for name in ("winget-version", "winget-installer", "winget-locale")]
    faults += [f"{what} is {actual!r}, expected {wanted!r}"
               for what, actual, wanted in expected if actual != wanted]
    return faults


class UnsignedRelease(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.out = pathlib.Path(cls.temp.name)
        cls.output = build_release(cls.out)
        cls.release = read_release(cls.out)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_manifests_match_their_schemas_the_zip_and_the_version(self):
        self.assertEqual(manifest_faults(self.release), [])

    def test_the_installers_are_the_zips_portable_lumivo_exe_for_one_user(self):
        zip_installer, msi_installer = self.release["winget-installer"]["Installers"]
        self.assertEqual(zip_installer["InstallerType"], "zip")
        self.assertEqual(zip_installer["NestedInstallerType"], "portable")
        self.assertEqual(zip_installer["NestedInstallerFiles"],
                         [{"RelativeFilePath": "Lumivo.exe", "PortableCommandAlias": "lumivo"}])
        self.assertEqual(zip_installer["Scope"], "user")
        # Beside it, for the whole machine, the MSI.
        self.assertEqual((msi_installer["InstallerType"], msi_installer["Scope"]),
                         ("msi", "machine"))
        scoop = self.release["scoop"]
        self.assertNotIn("persist", scoop)
        self.assertEqual(scoop["shortcuts"], [["Lumivo.exe", "Lumivo"]])
        latest_url = self.release["latest"]["download_url"] + "/latest.json"
        self.assertEqual(scoop["checkver"]["url"], latest_url)
        self.assertEqual(scoop["autoupdate"]["hash"]["url"], latest_url)
        self.assertEqual(scoop["autoupdate"]["url"].replace("$version", app_version()),
                         self.release["latest"]["package_url"])
        with zipfile.ZipFile(self.release["zip"]) as package:
            self.assertIn("Lumivo.exe", package.namelist())
            # The administrators' templates travel in the ZIP, outside the installation's list:
            # the ADMX and the ADML of every language, as policies/ holds them.
            templates = ["policies/Lumivo.admx", "policies/en-US/Lumivo.adml"]
            for name in templates:
                self.assertIn(name, package.namelist())
            self.assertEqual(
                sorted(name for name in package.namelist()
                       if name.startswith("policies/") and not name.endswith("/")),
                sorted(path.relative_to(ARGS.source).as_posix()
                       for path in (ARGS.source / "policies").rglob("*") if path.is_file()))
            listed = package.read("lumivo-release-files.txt").decode().split()
            self.assertFalse([name for name in listed if name.startswith("policies/")])

    def test_a_wrong_or_missing_entry_is_caught(self):
        def remove(name, key):
            return lambda release: release[name].pop(key)

        def set_installer(key, value):
            return lambda release: release["winget-installer"]["Installers"][0].update({key: value})

        other_digest = "0" * 64
        cases = {
            "winget without Publisher": remove("winget-locale", "Publisher"),
            "winget without ManifestVersion": remove("winget-version", "ManifestVersion"),
            "scoop without license": remove("scoop", "license"),
            "winget hash of another file": set_installer("InstallerSha256", other_digest.upper()),
            "winget hash in lower case": set_installer(
                "InstallerSha256", release_digest(self.release)),
            "scoop hash of another file": lambda release: release["scoop"].update(
                hash=other_digest),
            "scoop of another version": lambda release: release["scoop"].update(version="0.0.1"),
            "winget unknown installer type": set_installer("InstallerType", "setup"),
            "winget ProductCode of another MSI": lambda release: release["winget-installer"][
                "Installers"][1].update(ProductCode="{00000000-0000-0000-0000-000000000000}"),
        }
        for case, damage in cases.items():
            with self.subTest(case):
                damaged = copy.deepcopy(self.release)
                damage(damaged)
                self.assertNotEqual(manifest_faults(damaged), [])

    def test_says_that_it_is_not_signed(self):
        for name in ["Lumivo.exe"] + [msi.name for msi in self.release["msi"].values()]:
            self.assertIn(f"{name} is NOT signed", self.output)
        exe = self.out / f"Lumivo-{app_version()}" / "Lumivo.exe"
        self.assertEqual(exe.read_bytes(), ARGS.exe.read_bytes())

    def test_prints_every_artefact_with_its_digest(self):
        artefacts = [self.release["zip"], *self.release["msi"].values(), self.out / "latest.json",
                     *sorted((self.out / "winget").iterdir()), self.out / "scoop/lumivo.json"]
        for artefact in artefacts:
            line = f"{file_digest(artefact)}  {artefact.relative_to(self.out).as_posix()}"
            self.assertIn(line, self.output.splitlines())


class MsiTables(unittest.TestCase):
    """The two MSIs as Windows Installer will read them."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.out = pathlib.Path(cls.temp.name)
        build_release(cls.out)
        cls.release = read_release(cls.out)
        cls.msi = cls.release["msi"]

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_name_publisher_version_codes_and_scope(self):
        codes = set()
        for scope, msi in self.msi.items():
            with self.subTest(scope):
                properties = msi_properties(msi)
                self.assertEqual(properties["ProductName"], "Lumivo")
                self.assertEqual(properties["Manufacturer"], "Lumivo")
                self.assertEqual(properties["ProductVersion"], app_version())
                self.assertEqual(properties["UpgradeCode"], UPGRADE_CODES[scope])
                codes.add(properties["ProductCode"])
                # The uninstall entry's icon and the note on the data folder.
                self.assertEqual([row["Name"] for row in msi_table(msi, "Icon")],
                                 [properties["ARPPRODUCTICON"]])
                self.assertIn("%APPDATA%\\Lumivo", properties["ARPCOMMENTS"])
                # Per machine: ALLUSERS=1; per user: no ALLUSERS, and no elevation asked for.
                self.assertEqual(properties.get("ALLUSERS"), "1" if scope == "machine" else None)
                summary = subprocess.run(["msiinfo", "suminfo", str(msi)], capture_output=True,
                                         text=True, check=True).stdout
                word_count = int(re.search(r"^Source: (\d+)", summary, re.M).group(1))
                self.assertEqual(bool(word_count & 8), scope == "user")
                self.assertIn("Template: x64;1033", summary)
        self.assertEqual(len(codes), 2)

    def test_installs_the_zips_files_and_the_marker_into_the_scopes_folder(self):
        with zipfile.ZipFile(self.release["zip"]) as package:
            listed = package.read("lumivo-release-files.txt").decode().split()
        expected = sorted(listed + ["lumivo-release-files.txt", msi_marker_name()])
        parents = {"machine": ["ProgramFiles64Folder"],
                   "user": ["UserProgramsFolder", "LocalAppDataFolder"]}
        for scope, msi in self.msi.items():
            with self.subTest(scope):
                directories = {row["Directory"]: row for row in msi_table(msi, "Directory")}

                def path_of(directory):
                    row = directories[directory]
                    if directory == "INSTALLFOLDER":
                        return []
                    return path_of(row["Directory_Parent"]) + [row["DefaultDir"]]

                chain, parent = [], directories["INSTALLFOLDER"]["Directory_Parent"]
                while parent != "TARGETDIR":
                    chain.append(parent)
                    parent = directories[parent]["Directory_Parent"]
                self.assertEqual(chain, parents[scope])
                self.assertEqual(directories["INSTALLFOLDER"]["DefaultDir"], "Lumivo")
                components = {row["Component"]: row for row in msi_table(msi, "Component")}
                installed = sorted(
                    "/".join(path_of(components[row["Component_"]]["Directory_"])
                             + [row["FileName"]])
                    for row in msi_table(msi, "File"))
                self.assertEqual(installed, expected)

    def test_a_start_menu_shortcut_with_its_app_user_model_id(self):
        for scope, msi in self.msi.items():
            with self.subTest(scope):
                [shortcut] = msi_table(msi, "Shortcut")
                self.assertEqual((shortcut["Directory_"], shortcut["Name"], shortcut["Target"]),
                                 ("ProgramMenuFolder", "Lumivo", "[#Lumivo.exe]"))
                [aumid] = msi_table(msi, "MsiShortcutProperty")
                self.assertEqual(aumid["Shortcut_"], shortcut["Shortcut"])
                self.assertEqual(aumid["PropertyKey"], "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5")
                self.assertEqual(aumid["PropVariantValue"], "Lumivo.Lumivo")

    def test_a_newer_msi_replaces_and_an_older_one_is_refused_without_custom_actions(self):
        for scope, msi in self.msi.items():
            with self.subTest(scope):
                self.assertEqual(msi_table(msi, "CustomAction"), [])
                self.assertEqual(msi_table(msi, "Binary"), [])
                upgrades = msi_table(msi, "Upgrade")
                self.assertEqual({row["UpgradeCode"] for row in upgrades}, {UPGRADE_CODES[scope]})
                by_property = {row["ActionProperty"]: row for row in upgrades}
                self.assertEqual(by_property["WIX_UPGRADE_DETECTED"]["VersionMax"], app_version())
                self.assertEqual(by_property["WIX_DOWNGRADE_DETECTED"]["VersionMin"],
                                 app_version())
                [refusal] = msi_table(msi, "LaunchCondition")
                self.assertEqual(refusal["Condition"], "NOT WIX_DOWNGRADE_DETECTED")
                self.assertIn("newer version of Lumivo", refusal["Description"])
                actions = [row["Action"] for row in msi_table(msi, "InstallExecuteSequence")]
                self.assertIn("RemoveExistingProducts", actions)

    def test_only_the_users_package_owns_the_run_value(self):
        def sequence_of(msi, action):
            return {row["Action"]: int(row["Sequence"])
                    for row in msi_table(msi, "InstallExecuteSequence")}[action]

        self.assertEqual(msi_table(self.msi["machine"], "Registry"), [])
        user = self.msi["user"]
        [search] = msi_table(user, "RegLocator")
        self.assertEqual((search["Root"], search["Key"], search["Name"], search["Type"]),
                         ("1", RUN_KEY, "Lumivo", "2"))
        [written] = msi_table(user, "Registry")
        self.assertEqual((written["Root"], written["Key"], written["Name"], written["Value"]),
                         ("1", RUN_KEY, "Lumivo", "[LUMIVORUNVALUE]"))
        [removed] = msi_table(user, "RemoveRegistry")
        self.assertEqual((removed["Root"], removed["Key"], removed["Name"]),
                         ("1", RUN_KEY, "Lumivo"))
        components = {row["Component"]: row for row in msi_table(user, "Component")}
        self.assertEqual(components[removed["Component_"]]["Condition"], "NOT LUMIVORUNVALUE")
        self.assertGreater(sequence_of(user, "RemoveRegistryValues"),
                           sequence_of(user, "WriteRegistryValues"))


class SignedRelease(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        work = pathlib.Path(cls.temp.name)
        cls.cert = work / "cert.pem"
        key, pfx = work / "key.pem", work / "cert.pfx"
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
             "-out", cls.cert, "-days", "2", "-subj", "/CN=Lumivo release test",
             "-addext", "extendedKeyUsage=codeSigning"],
            check=True, capture_output=True)
        subprocess.run(
            ["openssl", "pkcs12", "-export", "-inkey", key, "-in", cls.cert, "-out", pfx,
             "-passout", "env:LUMIVO_TEST_PFX_PASSWORD"],
            env={**os.environ, "LUMIVO_TEST_PFX_PASSWORD": PASSWORD}, check=True,
            capture_output=True)
        cls.out = work / "release"
        cls.output = build_release(
            cls.out, {"LUMIVO_SIGN_PFX": str(pfx), "LUMIVO_SIGN_PASSWORD": PASSWORD})
        cls.release = read_release(cls.out)
        cls.exe = cls.out / f"Lumivo-{app_version()}" / "Lumivo.exe"

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def verify(self, exe):
        return subprocess.run(
            ["osslsigncode", "verify", "-CAfile", self.cert, "-in", exe],
            capture_output=True, text=True, check=False)

    def test_the_packaged_executable_carries_a_valid_signature(self):
        result = self.verify(self.exe)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Signature verification: ok", result.stdout)

    def test_the_zip_that_the_updater_stages_holds_the_signed_file_byte_for_byte(self):
        with zipfile.ZipFile(self.release["zip"]) as package:
            self.assertEqual(package.read("Lumivo.exe"), self.exe.read_bytes())
        self.assertEqual(manifest_faults(self.release), [])

    def test_the_built_executable_stays_unsigned(self):
        self.assertNotEqual(self.exe.read_bytes(), ARGS.exe.read_bytes())
        self.assertNotEqual(self.verify(ARGS.exe).returncode, 0)

    def test_the_msis_are_signed_and_hold_the_signed_executable(self):
        for scope, msi in self.release["msi"].items():
            with self.subTest(scope):
                result = self.verify(msi)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("Signature verification: ok", result.stdout)
                extracted = self.out / f"extracted-{scope}"
                subprocess.run(["msiextract", "-C", str(extracted), str(msi)],
                               capture_output=True, check=True)
                [exe] = list(extracted.rglob("Lumivo.exe"))
                self.assertEqual(exe.read_bytes(), self.exe.read_bytes())

    def test_the_password_is_neither_printed_nor_left_behind(self):
        self.assertNotIn(PASSWORD, self.output)
        self.assertIn("signed with", self.output)
        leftovers = [p for p in self.out.rglob("*") if "signing" in p.name or p.suffix == ".signed"]
        self.assertEqual(leftovers, [])


def run_tests():
    """Reads the build's arguments into ARGS and runs the calling script's tests with the rest."""
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--exe", required=True, type=pathlib.Path)
    parser.add_argument("--site", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    run_tests()
