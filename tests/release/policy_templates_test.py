#!/usr/bin/env python3
"""The Group Policy templates against the program's own table of policies.

Checks that policies/Lumivo.admx and policies/en-US/Lumivo.adml are well-formed XML, that the
ADMX offers exactly the rows of src/core/policy/policy_table.h (value names and ranges, every
policy for machine and user under Software\\Policies\\Lumivo, in the Lumivo category, with a
defined supportedOn and an explain text), that every string and presentation the ADMX names
exists in the ADML, and that each supportedOn names, in its id and in its text alike, a version of
Lumivo that src/core/app_version_numbers.h has reached: the templates never promise policies to a
release that does not carry them yet.
"""
import argparse
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

NS = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
POLICY_KEY = "Software\\Policies\\Lumivo"
ROW = re.compile(r'\{PolicyId::\w+,\s*"(\w+)",\s*(\d+),\s*(\d+),')
REFERENCE = re.compile(r"\$\((string|presentation)\.([^)]+)\)")
PROGRAM_VERSION = re.compile(r'#define LUMIVO_VERSION_TEXT "(\d+(?:\.\d+)*)"')
SUPPORTED_ID = re.compile(r"SUPPORTED_Lumivo_(\d+(?:_\d+)*)")
SUPPORTED_TEXT = re.compile(r"Lumivo (\d+(?:\.\d+)*) or later\b")


def program_table(header):
    rows = {name: (int(low), int(high)) for name, low, high in ROW.findall(header.read_text())}
    if not rows:
        raise AssertionError(f"no policy rows found in {header}")
    return rows


def admx_policies(admx):
    """value name -> (low, high) as each ADMX policy writes it."""
    offered = {}
    for policy in admx.getroot().iterfind("p:policies/p:policy", NS):
        name = policy.get("name")
        decimals = policy.findall("p:elements/p:decimal", NS)
        choices = policy.findall("p:elements/p:enum", NS)
        if choices:
            assert len(choices) == 1, f"{name}: one list per policy"
            element = choices[0]
            value_name = element.get("valueName")
            assert element.get("required") == "true", f"{name}: the choice is required"
            values = [int(v.get("value")) for v in element.iterfind("p:item/p:value/p:decimal", NS)]
            assert values == list(range(values[0], values[-1] + 1)), f"{name}: every value once"
            written = (values[0], values[-1])
        elif decimals:
            assert len(decimals) == 1, f"{name}: one number per policy"
            element = decimals[0]
            value_name = element.get("valueName")
            assert element.get("required") == "true", f"{name}: the number is required"
            written = (int(element.get("minValue")), int(element.get("maxValue")))
        else:
            value_name = policy.get("valueName")
            enabled = policy.find("p:enabledValue/p:decimal", NS)
            disabled = policy.find("p:disabledValue/p:decimal", NS)
            assert enabled is not None and disabled is not None, f"{name}: a switch writes 1 and 0"
            values = sorted({int(disabled.get("value")), int(enabled.get("value"))})
            written = (values[0], values[-1])
        assert value_name == name, f"{name}: writes {value_name!r}"
        assert value_name not in offered, f"{name}: offered twice"
        offered[value_name] = written
    return offered


def check_policy_frame(admx):
    root = admx.getroot()
    categories = {c.get("name") for c in root.iterfind("p:categories/p:category", NS)}
    supported = {d.get("name") for d in root.iterfind("p:supportedOn/p:definitions/p:definition", NS)}
    assert "Lumivo" in categories, "the Lumivo category"
    for policy in root.iterfind("p:policies/p:policy", NS):
        name = policy.get("name")
        assert policy.get("class") == "Both", f"{name}: for machine and user"
        assert policy.get("key") == POLICY_KEY, f"{name}: key {policy.get('key')!r}"
        assert policy.get("explainText"), f"{name}: an explain text"
        assert policy.find("p:parentCategory", NS).get("ref") == "Lumivo", f"{name}: category"
        assert policy.find("p:supportedOn", NS).get("ref") in supported, f"{name}: supportedOn"


def check_references(admx_path, adml):
    strings = {s.get("id") for s in adml.getroot().iterfind(".//p:stringTable/p:string", NS)}
    presentations = {
        p.get("id"): {box.get("refId") for box in p}
        for p in adml.getroot().iterfind(".//p:presentationTable/p:presentation", NS)
    }
    for kind, name in REFERENCE.findall(admx_path.read_text(encoding="utf-8")):
        known = strings if kind == "string" else presentations
        assert name in known, f"the ADML has no {kind} {name!r}"
    admx = ET.parse(admx_path).getroot()
    for policy in admx.iterfind("p:policies/p:policy", NS):
        reference = REFERENCE.fullmatch(policy.get("presentation") or "")
        ids = {e.get("id") for e in policy.findall("p:elements/*", NS)}
        if reference:
            assert presentations[reference.group(2)] == ids, f"{policy.get('name')}: presentation"
        else:
            assert not ids, f"{policy.get('name')}: elements without a presentation"


def program_version(header):
    found = PROGRAM_VERSION.search(header.read_text())
    if not found:
        raise AssertionError(f"no LUMIVO_VERSION_TEXT in {header}")
    return found.group(1)


def version_key(text):
    """1.5.3 -> (1, 5, 3), so that 1.5 and 1.5.0 compare equal."""
    parts = [int(part) for part in text.split(".")]
    while len(parts) > 1 and parts[-1] == 0:
        parts.pop()
    return tuple(parts)


def check_supported_versions(admx, adml, program):
    strings = {s.get("id"): s.text or "" for s in adml.getroot().iterfind(".//p:stringTable/p:string", NS)}
    definitions = list(admx.getroot().iterfind("p:supportedOn/p:definitions/p:definition", NS))
    assert definitions, "a supportedOn definition"
    for definition in definitions:
        name = definition.get("name")
        by_id = SUPPORTED_ID.fullmatch(name)
        assert by_id, f"{name}: names no Lumivo version"
        text = strings.get(REFERENCE.fullmatch(definition.get("displayName") or "").group(2), "")
        by_text = SUPPORTED_TEXT.search(text)
        assert by_text, f"{name}: {text!r} names no Lumivo version"
        version = by_text.group(1)
        assert version_key(version) == version_key(by_id.group(1).replace("_", ".")), \
            f"{name}: its text says {version}"
        assert version_key(version) <= version_key(program), \
            f"{name}: the templates claim Lumivo {version}, the program is {program}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, type=Path)
    args = parser.parse_args()
    admx_path = args.source / "policies" / "Lumivo.admx"
    adml_path = args.source / "policies" / "en-US" / "Lumivo.adml"
    admx = ET.parse(admx_path)  # raises on XML that is not well-formed
    adml = ET.parse(adml_path)

    table = program_table(args.source / "src" / "core" / "policy" / "policy_table.h")
    offered = admx_policies(admx)
    missing = sorted(set(table) - set(offered))
    unknown = sorted(set(offered) - set(table))
    assert not missing, f"the ADMX lacks {missing}"
    assert not unknown, f"the program does not read {unknown}"
    for name, written in offered.items():
        assert written == table[name], f"{name}: the ADMX writes {written}, the program takes {table[name]}"
    check_policy_frame(admx)
    check_references(admx_path, adml)
    check_supported_versions(admx, adml,
                             program_version(args.source / "src" / "core" / "app_version_numbers.h"))
    print(f"{len(offered)} policies agree with the program's table")


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, ET.ParseError) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
