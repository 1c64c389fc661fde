#!/usr/bin/env python3
"""The release's MSIs installed, upgraded, refused and removed by Wine's own msiexec, silently,
as an administrator's deployment runs them: for the machine and for one user. Runs in the Wine
prefix and on the display that the test command prepared."""
import pathlib
import re
import subprocess
import tempfile
import unittest

import release_manifests_test as release

UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
RUN_KEY = "HKCU\\" + release.RUN_KEY


def wine(*command, check=True):
    # Output goes to files, not pipes: a program that Wine starts on the way (the desktop's
    # explorer.exe, winemenubuilder) inherits them and can outlive the command by far, and a pipe
    # is read to its end.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        returncode = subprocess.run(["wine", *command], stdout=out, stderr=err, check=False,
                                    timeout=120).returncode
        out.seek(0)
        err.seek(0)
        result = subprocess.CompletedProcess(command, returncode,
                                             out.read().decode(errors="replace"),
                                             err.read().decode(errors="replace"))
    if check and result.returncode != 0:
        raise AssertionError(f"wine {' '.join(command)} ended with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result


def windows_path(path):
    return subprocess.run(["winepath", "-w", str(path)], capture_output=True, text=True,
                          check=True).stdout.strip()


def unix_path(path):
    return pathlib.Path(subprocess.run(["winepath", "-u", path], capture_output=True, text=True,
                                       check=True).stdout.strip()).resolve()


def environment_folder(name):
    return unix_path(wine("cmd", "/c", f"echo %{name}%").stdout.strip())


def msiexec(action, msi):
    return wine("msiexec", action, windows_path(msi), "/qn", check=False).returncode


def registry_values(key):
    """The text values of one registry key, or none when it does not exist."""
    result = wine("reg", "query", key, check=False)
    if result.returncode != 0:
        return None
    return dict(re.findall(r"^[ \t]+(\S+)[ \t]+REG_\w+[ \t]*(.*?)\r?$", result.stdout, re.M))


def lumivo_uninstall_entries():
    """Every Lumivo entry among the installed programs, the machine's and the user's."""
    entries = {}
    for root in ("HKLM", "HKCU"):
        listing = wine("reg", "query", f"{root}\\{UNINSTALL_KEY}", check=False).stdout
        for key in re.findall(r"^(HKEY_\S+\\\{[0-9A-F-]+\})\r?$", listing, re.M):
            values = registry_values(key)
            if values and values.get("DisplayName") == "Lumivo":
                entries[key.rsplit("\\", 1)[1]] = values
    return entries


def start_menu_shortcuts(prefix):
    return sorted([*prefix.glob("drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start Menu/"
                                "Programs/Lumivo.lnk"),
                   *prefix.glob("drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/"
                                "Lumivo.lnk")])


def next_version(version):
    numbers = version.split(".")
    return ".".join(numbers[:-1] + [str(int(numbers[-1]) + 1)])


class MsiInstallCycle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One quiet Wine client for the whole cycle keeps Wine's server up between the many
        # short commands, which otherwise each wait for it to start again.
        cls.keep_wine_up = subprocess.Popen(["wine", "cmd", "/c", "pause"], stdin=subprocess.PIPE,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.temp = tempfile.TemporaryDirectory()
        work = pathlib.Path(cls.temp.name)
        cls.old_version = release.app_version()
        cls.new_version = next_version(cls.old_version)
        release.build_release(work / "old")
        release.build_release(work / "new", version=cls.new_version)
        cls.old = release.read_release(work / "old")["msi"]
        cls.new = {scope: work / "new" / msi.name.replace(cls.old_version, cls.new_version)
                   for scope, msi in cls.old.items()}
        # What the ZIP holds for an installation, and the MSIs' marker.
        listed = (work / "old" / f"Lumivo-{cls.old_version}" / "lumivo-release-files.txt")
        cls.installed_names = sorted(listed.read_text().split()
                                     + [listed.name, release.msi_marker_name()])
        cls.prefix = environment_folder("WINDIR").parent.parent
        cls.folders = {
            "machine": environment_folder("ProgramW6432") / "Lumivo",
            "user": environment_folder("LOCALAPPDATA") / "Programs" / "Lumivo",
        }
        cls.data_folder = environment_folder("APPDATA") / "Lumivo"

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()
        cls.keep_wine_up.communicate(b"\n", timeout=60)

    def tearDown(self):
        # Whatever a failed step left installed, so that the next test starts clean.
        for msi in [*self.old.values(), *self.new.values()]:
            msiexec("/x", msi)
        wine("reg", "delete", RUN_KEY, "/v", "Lumivo", "/f", check=False)
        wine("reg", "delete", RUN_KEY, "/v", "LumivoNeighbour", "/f", check=False)

    def assert_installed(self, scope, version):
        folder = self.folders[scope]
        installed = sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*")
                           if p.is_file())
        self.assertEqual(installed, self.installed_names)
        self.assertEqual(len(start_menu_shortcuts(self.prefix)), 1)
        entries = lumivo_uninstall_entries()
        self.assertEqual([entry["DisplayVersion"] for entry in entries.values()], [version])
        product_code = release.msi_properties(
            self.old[scope] if version == self.old_version else self.new[scope])["ProductCode"]
        self.assertEqual(list(entries), [product_code])

    def assert_lumivo_answers(self, scope):
        exe = windows_path(self.folders[scope] / "Lumivo.exe")
        running = subprocess.Popen(["wine", exe, "--tray"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            # Until the copy has started, --status answers 3 (not running); then 1 (off).
            status = 3
            for _ in range(200):
                status = wine(exe, "--status", check=False).returncode
                if status != 3 or running.poll() is not None:
                    break
            self.assertEqual(status, 1)
        finally:
            wine(exe, "--quit", check=False)
            running.wait(timeout=60)

    def test_machine_install_upgrade_refused_downgrade_and_uninstall(self):
        self.cycle("machine")

    def test_user_install_upgrade_refused_downgrade_and_uninstall_with_its_run_value(self):
        wine("reg", "delete", RUN_KEY, "/v", "Lumivo", "/f", check=False)
        wine("reg", "add", RUN_KEY, "/v", "LumivoNeighbour", "/d", "other.exe", "/f")
        self.cycle("user")

    def cycle(self, scope):
        self.assertNotEqual(release.msi_properties(self.old[scope])["ProductCode"],
                            release.msi_properties(self.new[scope])["ProductCode"])
        self.assertEqual(msiexec("/i", self.old[scope]), 0)
        self.assert_installed(scope, self.old_version)
        self.assertTrue((self.folders[scope] / release.msi_marker_name()).is_file())
        if scope == "user":
            # Owning the Run value writes none where the user has none.
            self.assertNotIn("Lumivo", registry_values(RUN_KEY) or {})
        self.assert_lumivo_answers(scope)

        if scope == "user":
            # Start with Windows stays on through an upgrade. Windows reads the value whole;
            # Wine's search cuts a value at its second quote, so the path here is unquoted.
            run_value = windows_path(self.folders[scope] / "Lumivo.exe") + " --tray"
            wine("reg", "add", RUN_KEY, "/v", "Lumivo", "/d", run_value, "/f")
        self.assertEqual(msiexec("/i", self.new[scope]), 0)
        self.assert_installed(scope, self.new_version)
        if scope == "user":
            self.assertEqual(registry_values(RUN_KEY).get("Lumivo"), run_value)

        # Refused: ERROR_INSTALL_FAILURE (1603), of which a Linux exit status keeps the low byte.
        self.assertEqual(msiexec("/i", self.old[scope]), 1603 % 256)
        self.assert_installed(scope, self.new_version)

        self.data_folder.mkdir(parents=True, exist_ok=True)
        settings = self.data_folder / "settings.json"
        if not settings.exists():
            settings.write_text("{}\n")
        if scope == "user":
            # What Lumivo writes when the user turns Start with Windows on.
            lumivo = windows_path(self.folders[scope] / "Lumivo.exe")
            wine("reg", "add", RUN_KEY, "/v", "Lumivo", "/d", f'"{lumivo}" --tray', "/f")
            self.assertEqual(registry_values(RUN_KEY).get("Lumivo"), f'"{lumivo}" --tray')
        self.assertEqual(msiexec("/x", self.new[scope]), 0)
        self.assertFalse(self.folders[scope].exists())
        self.assertEqual(start_menu_shortcuts(self.prefix), [])
        self.assertEqual(lumivo_uninstall_entries(), {})
        self.assertTrue(settings.is_file())
        if scope == "user":
            run_values = registry_values(RUN_KEY) or {}
            self.assertNotIn("Lumivo", run_values)
            self.assertEqual(run_values.get("LumivoNeighbour"), "other.exe")


if __name__ == "__main__":
    release.run_tests()
