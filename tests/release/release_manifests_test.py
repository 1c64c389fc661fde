#!/usr/bin/env python3
"""The release as `make release` writes it: the winget and Scoop manifests against their
published schemas and against the ZIP and the running version, and the Authenticode signature
made with a certificate of this run's own."""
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


def app_version():
    header = (ARGS.source / "src/core/app_version_numbers.h").read_text()
    return re.search(r'#define LUMIVO_VERSION_TEXT "([^"]+)"', header).group(1)


def build_release(out, extra_env=None):
    """Runs the release script of `make release` into `out`; returns its output."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("LUMIVO_SIGN_")}
    env.update(extra_env or {})
    result = subprocess.run(
        [ARGS.cmake, f"-DEXE={ARGS.exe}", f"-DASSETS={ARGS.source / 'assets'}",
         f"-DPOLICIES={ARGS.source / 'policies'}", f"-DOUT={out}",
         f"-DVERSION={app_version()}", f"-DSITE={ARGS.site}",
         "-P", str(ARGS.source / "cmake/release_package.cmake")],
        env=env, capture_output=True, text=True, check=False)
    output = result.stdout + result.stderr
    if result.returncode != 0:
        raise AssertionError(f"the release script failed:\n{output}")
    return output


def read_release(out):
    version = app_version()
    winget = out / "winget"
    return {
        "zip": out / f"Lumivo-{version}.zip",
        "latest": json.loads((out / "latest.json").read_text()),
        "winget-version": yaml.safe_load((winget / "Lumivo.Lumivo.yaml").read_text()),
        "winget-installer": yaml.safe_load((winget / "Lumivo.Lumivo.installer.yaml").read_text()),
        "winget-locale": yaml.safe_load((winget / "Lumivo.Lumivo.locale.en-US.yaml").read_text()),
        "scoop": json.loads((out / "scoop/lumivo.json").read_text()),
    }


def release_digest(release):
    return hashlib.sha256(release["zip"].read_bytes()).hexdigest()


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
    version = app_version()
    installer = release["winget-installer"]
    package_url = release["latest"]["package_url"]
    expected = [
        ("latest.json sha256", release["latest"].get("sha256"), digest),
        ("scoop hash", release["scoop"].get("hash"), digest),
        ("winget InstallerSha256",
         [i.get("InstallerSha256") for i in installer.get("Installers", [])], [digest.upper()]),
        ("winget InstallerUrl",
         [i.get("InstallerUrl") for i in installer.get("Installers", [])], [package_url]),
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
        installer = self.release["winget-installer"]
        self.assertEqual(installer["InstallerType"], "zip")
        self.assertEqual(installer["NestedInstallerType"], "portable")
        self.assertEqual(installer["NestedInstallerFiles"],
                         [{"RelativeFilePath": "Lumivo.exe", "PortableCommandAlias": "lumivo"}])
        self.assertEqual(installer["Scope"], "user")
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
            # The administrators' templates travel in the ZIP, outside the installation's list.
            templates = ["policies/Lumivo.admx", "policies/en-US/Lumivo.adml"]
            for name in templates:
                self.assertIn(name, package.namelist())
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
            "winget unknown installer type": lambda release: release["winget-installer"].update(
                InstallerType="setup"),
        }
        for case, damage in cases.items():
            with self.subTest(case):
                damaged = copy.deepcopy(self.release)
                damage(damaged)
                self.assertNotEqual(manifest_faults(damaged), [])

    def test_says_that_it_is_not_signed(self):
        self.assertIn("NOT signed", self.output)
        exe = self.out / f"Lumivo-{app_version()}" / "Lumivo.exe"
        self.assertEqual(exe.read_bytes(), ARGS.exe.read_bytes())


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

    def test_the_password_is_neither_printed_nor_left_behind(self):
        self.assertNotIn(PASSWORD, self.output)
        self.assertIn("signed with", self.output)
        leftovers = [p for p in self.out.rglob("*") if "signing" in p.name or p.suffix == ".signed"]
        self.assertEqual(leftovers, [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--exe", required=True, type=pathlib.Path)
    parser.add_argument("--site", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
