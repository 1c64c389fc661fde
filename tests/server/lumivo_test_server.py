#!/usr/bin/env python3
"""The vendor's web site as the Windows tests see it, on a loopback port.

Every update case lives under its own site address, http://127.0.0.1:PORT/case/<name>, so a
test picks a case by the site address it hands to the program: the program then fetches
/case/<name>/lumivo/latest.json, and the manifest points at a package under
/packages/<how>/<name>.zip, where <how> is length (declared and whole), chunked, slow (in pieces
with pauses), cut (the connection closed halfway through the declared length) or overlong (more
bytes than declared).
A crash-reporting endpoint records the envelopes posted to /sentry/api/<project>/envelope/ and
hands them back at /sentry/received/<project>. Adapter tests use /status/<code>,
/length/<bytes>, /chunked/<bytes>, /headers and /silent.

Usage: lumivo_test_server.py --port-file FILE   (writes the port once it listens)
"""

import argparse
import hashlib
import io
import json
import os
import random
import threading
import time
import zipfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SILENCE_SECONDS = 30


def zip_of(entries):
    """A deflated ZIP of (name, content) pairs; a name ending in / or \\ is a folder entry."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in entries:
            # ZipInfo keeps the name as given: backslashes, "..", drive letters and all.
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, content)
    return buffer.getvalue()


RELEASE = [("Lumivo.exe", b"new Lumivo 1.6.0"), ("assets/logo.png", b"new logo"),
           ("notes.txt", b"1.6.0 notes")]

PACKAGES = {
    "good": zip_of(RELEASE),
    "single-root": zip_of([("Release/Lumivo.exe", b"new Lumivo 1.6.0"),
                           ("Release/data/app.so", b"data")]),
    "backslash": zip_of([("Release\\Lumivo.exe", b"new Lumivo 1.6.0"),
                         ("Release\\data\\app.so", b"data")]),
    "two-roots": zip_of([("Release/Lumivo.exe", b"exe"), ("Other/readme.txt", b"readme")]),
    "folders-only": zip_of([("Release/", b""), ("Release/data/", b"")]),
    "traversal": zip_of([("Lumivo.exe", b"new Lumivo 1.6.0"), ("../evil.txt", b"x"),
                         ("a/../../evil2.txt", b"x"), ("/abs.txt", b"x"), ("C:/drive.txt", b"x"),
                         ("data/kept.txt", b"kept")]),
    "not-a-zip": b"this is not a zip archive at all",
    # Larger than the tiny temporary folder of the tests: once as the download itself, once
    # only when unpacked.
    "big": zip_of([("Lumivo.exe", b"new Lumivo 1.6.0"),
                   ("data/noise.bin", random.Random(7).randbytes(512 * 1024))]),
    "big-unpacked": zip_of([("Lumivo.exe", b"new Lumivo 1.6.0"),
                            ("data/zeros.bin", bytes(1024 * 1024))]),
}


def sha256_of(name):
    return hashlib.sha256(PACKAGES[name]).hexdigest()


# name -> (status, body or None for a manifest built from `manifest`)
def manifest_cases(site, base):
    package = lambda name, how="length": f"{base}/packages/{how}/{name}.zip"
    newer = lambda **members: {"version": "1.6.0", **members}
    with_package = lambda name, how="length", **more: newer(
        package_url=package(name, how), sha256=sha256_of(name), **more)
    return {
        "newer": with_package("good", notes="Faster start-up."),
        "newer-chunked": with_package("good", "chunked"),
        "newer-slow": with_package("good", "slow"),
        "no-notes": with_package("good"),
        "single-root": with_package("single-root"),
        "backslash": with_package("backslash"),
        "two-roots": with_package("two-roots"),
        "folders-only": with_package("folders-only"),
        "traversal": with_package("traversal"),
        "not-a-zip": with_package("not-a-zip"),
        "cut": with_package("good", "cut"),
        "overlong": with_package("good", "overlong"),
        "big": with_package("big"),
        "big-unpacked": with_package("big-unpacked"),
        "capital-digest": newer(package_url=package("good"),
                                sha256="  " + sha256_of("good").upper() + " \n"),
        "wrong-digest": newer(package_url=package("good"), sha256="0" * 64),
        "no-digest": newer(package_url=package("good")),
        "package-404": newer(package_url=f"{base}/status/404", sha256=sha256_of("good")),
        "package-silent": newer(package_url=f"{base}/silent", sha256=sha256_of("good")),
        "browser": newer(download_url=f"{site}/download/1.6.0"),
        "browser-unsafe": newer(download_url="file:///C:/Windows/notepad.exe"),
        "browser-none": newer(),
        "same": {"version": "1.5.3", "package_url": package("good")},
        "version-number": {"version": 2},
        "blank-version": {"version": "   "},
        "wrong-types": {"version": "1.6.0", "notes": 5},
    }


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    envelopes = {}  # project -> [{"auth": ..., "body": ...}]
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def base(self):
        return f"http://127.0.0.1:{self.server.server_port}"

    def send(self, status, body=b"", content_type="application/octet-stream", length=True):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Connection", "close")
        if length:
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for at in range(0, len(body), 1000):
                piece = body[at:at + 1000]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        self.close_connection = True

    def send_json(self, value, status=200):
        self.send(status, json.dumps(value).encode(), "application/json")

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        if parts[0] == "case" and len(parts) == 4 and parts[2:] == ["lumivo", "latest.json"]:
            return self.manifest(parts[1])
        if parts[0] == "packages" and len(parts) == 3:
            return self.package(parts[1], parts[2].removesuffix(".zip"))
        if parts[0] == "status" and len(parts) == 2:
            return self.send(int(parts[1]), b"status " + parts[1].encode(), "text/plain")
        if parts[0] == "length" and len(parts) == 2:
            return self.send(200, pattern(int(parts[1])))
        if parts[0] == "chunked" and len(parts) == 2:
            return self.send(200, pattern(int(parts[1])), length=False)
        if parts[0] == "headers":
            return self.send_json([[name, value] for name, value in self.headers.items()])
        if parts[0] == "silent":
            time.sleep(SILENCE_SECONDS)
            self.close_connection = True
            return None
        if parts[0] == "sentry" and len(parts) == 3 and parts[1] == "received":
            with self.lock:
                return self.send_json(self.envelopes.get(parts[2], []))
        return self.send(404, b"not found", "text/plain")

    def manifest(self, case):
        site = f"{self.base()}/case/{case}"
        if case.startswith("status-"):
            return self.send(int(case.removeprefix("status-")), b"", "text/plain")
        if case == "silent":
            time.sleep(SILENCE_SECONDS)
            self.close_connection = True
            return None
        if case == "not-json":
            return self.send(200, b"<html>this is not json</html>", "text/html")
        cases = manifest_cases(site, self.base())
        if case not in cases:
            return self.send(404, b"no such case", "text/plain")
        return self.send_json(cases[case])

    def package(self, how, name):
        if name not in PACKAGES:
            return self.send(404, b"no such package", "text/plain")
        body = PACKAGES[name]
        if how == "chunked":
            return self.send(200, body, "application/zip", length=False)
        if how == "slow":
            # A declared length and the body in ten pieces, so that progress shows in between.
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            step = max(1, len(body) // 10)
            for at in range(0, len(body), step):
                self.wfile.write(body[at:at + step])
                self.wfile.flush()
                time.sleep(0.15)
            self.close_connection = True
            return None
        if how == "cut":
            # The whole length declared, half the body sent, then the connection closed.
            return self.send_declaring(len(body), body[:len(body) // 2])
        if how == "overlong":
            # The package as declared, then bytes beyond the declared length.
            return self.send_declaring(len(body), body + b"bytes beyond the declared length" * 64)
        return self.send(200, body, "application/zip")

    def send_declaring(self, length, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/zip")
        self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        self.close_connection = True

    def do_POST(self):
        parts = self.path.strip("/").split("/")
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if len(parts) == 4 and parts[0] == "sentry" and parts[1] == "api" and parts[3] == "envelope":
            with self.lock:
                self.envelopes.setdefault(parts[2], []).append(
                    {"auth": self.headers.get("X-Sentry-Auth", ""),
                     "content_type": self.headers.get("Content-Type", ""),
                     "body": body.decode("utf-8", "replace")})
            return self.send_json({"id": "recorded"})
        return self.send(404, b"not found", "text/plain")


def pattern(size):
    """Bytes whose every position can be checked: byte i is i mod 251."""
    return bytes(i % 251 for i in range(size))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    arguments = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    # Written aside and moved into place, so that a reader never sees half a port.
    with open(arguments.port_file + ".new", "w", encoding="ascii") as port_file:
        port_file.write(str(server.server_port))
    os.replace(arguments.port_file + ".new", arguments.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
