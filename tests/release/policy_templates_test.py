#!/usr/bin/env python3
"""The Group Policy templates against the program's own table of policies.

Checks that policies/Lumivo.admx and policies/en-US/Lumivo.adml are well-formed XML, that the
ADMX offers exactly the rows of src/core/policy/policy_table.h (value names and ranges, every
policy for machine and user under Software\\Policies\\Lumivo, in the Lumivo category, with a
defined supportedOn and an explain text), that every string and presentation the ADMX names
exists in the ADML, and that each supportedOn names, in its id and in its text alike, a version of
Lumivo that src/core/app_version_numbers.h has reached: the templates never promise policies to a
release that does not carry them yet.

Beside en-US, every language the program speaks (po/*.po) has its ADML in the folder Windows reads
for it: UTF-8 with an XML declaration, the en-US frame, string ids and presentations, a text of
its own for every string, and every number, command-line option, key combination, value name and
product name of the English text.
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

SOURCE_CULTURE = "en-US"
DECLARATION = '<?xml version="1.0" encoding="utf-8"?>'
PO_LANGUAGE = re.compile(r'^"Language: ([A-Za-z]+(?:[_-][A-Za-z]+)?)\\n"$', re.M)
# A .po may name a bare language; Windows looks for ADMLs only in a language-region folder.
WINDOWS_CULTURE = {"ar": "ar-SA", "de": "de-DE", "es": "es-ES", "fr": "fr-FR", "it": "it-IT",
                   "ja": "ja-JP", "ko": "ko-KR", "pl": "pl-PL", "ru": "ru-RU"}
# ASCII bounds, not \b: CJK letters count as word characters and sit right beside these.
KEPT_PATTERNS = [
    r"(?<![0-9.])[0-9]+(?:\.[0-9]+)*(?!\.?[0-9])",  # 1.5.3, 100000: Western digits, as written
    r"(?<![A-Za-z0-9-])--[a-z][a-z-]*",  # command-line options
    r"(?<![A-Za-z])(?:Ctrl|Alt|Shift|Win)(?:\+\w+)+",  # key combinations
]
PRODUCT_NAMES = ["Lumivo", "Windows", "winget", "Intune"]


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


def shipped_cultures(source):
    """The ADML folders the program's languages need, en-US among them."""
    cultures = {SOURCE_CULTURE}
    for po in sorted((source / "po").glob("*.po")):
        found = PO_LANGUAGE.search(po.read_text(encoding="utf-8"))
        assert found, f"{po.name}: names no Language"
        language = found.group(1).replace("_", "-")
        culture = language if "-" in language else WINDOWS_CULTURE.get(language)
        assert culture, f"{po.name}: no Windows language folder known for {language!r}"
        cultures.add(culture)
    assert len(cultures) > 1, f"no languages found in {source / 'po'}"
    return cultures


def check_language_folders(policies, cultures):
    folders = {entry.name for entry in policies.iterdir() if entry.is_dir()}
    assert folders == cultures, (f"policies/ lacks {sorted(cultures - folders)}, "
                                 f"and has {sorted(folders - cultures)} that no po/ file speaks")


def kept_tokens(admx):
    """A pattern for what translations carry over unchanged."""
    value_names = sorted({e.get("valueName") for e in admx.getroot().iter() if e.get("valueName")})
    names = [re.escape(name) for name in PRODUCT_NAMES + value_names]
    named = r"(?<![A-Za-z0-9])(?:" + "|".join(names) + r")(?![A-Za-z0-9])"
    return re.compile("|".join(KEPT_PATTERNS + [named]))


def adml_texts(root):
    """Every translatable text of an ADML: its description and its strings, by id."""
    texts = {"(description)": root.findtext("p:description", "", NS)}
    for string in root.iterfind("p:resources/p:stringTable/p:string", NS):
        texts[string.get("id")] = string.text or ""
    return texts


def adml_presentations(root):
    """presentation id -> its elements as (tag, attributes), in order."""
    return {p.get("id"): [(box.tag.split("}")[-1], box.attrib) for box in p]
            for p in root.iterfind("p:resources/p:presentationTable/p:presentation", NS)}


def translation_faults(path, english, tokens):
    """What is wrong with one translated ADML, against the en-US one (an ElementTree root)."""
    raw = path.read_bytes().removeprefix(b"\xef\xbb\xbf")
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as failure:
        return [f"not UTF-8 ({failure})"]
    if not text.startswith(DECLARATION):
        return [f"does not begin with {DECLARATION}"]
    try:
        root = ET.fromstring(text)
    except ET.ParseError as failure:
        return [f"not well-formed: {failure}"]
    faults = []
    if (root.tag, root.attrib) != (english.tag, english.attrib):
        faults.append(f"root {root.tag} {root.attrib}, en-US has {english.tag} {english.attrib}")
    if [child.tag for child in root] != [child.tag for child in english]:
        faults.append("not the en-US frame of displayName, description and resources")
    if root.findtext("p:displayName", None, NS) != english.findtext("p:displayName", None, NS):
        faults.append("another displayName than en-US")

    strings, english_strings = (
        [s.get("id") for s in tree.iterfind("p:resources/p:stringTable/p:string", NS)]
        for tree in (root, english))
    if sorted(strings) != sorted(english_strings):
        faults.append(f"string ids differ: lacks {sorted(set(english_strings) - set(strings))}, "
                      f"adds {sorted(set(strings) - set(english_strings))}, "
                      f"repeats {sorted({i for i in strings if strings.count(i) > 1})}")
    presentations = adml_presentations(root)
    for name, boxes in adml_presentations(english).items():
        if presentations.get(name) != boxes:
            faults.append(f"presentation {name}: {presentations.get(name)}, en-US has {boxes}")
    for name in sorted(set(presentations) - set(adml_presentations(english))):
        faults.append(f"presentation {name} is not in en-US")
    for box in root.iterfind("p:resources/p:presentationTable/p:presentation/*", NS):
        if not (box.text or "").strip():
            faults.append(f"presentation element {box.get('refId')}: no label")

    translated = adml_texts(root)
    for name, source in adml_texts(english).items():
        target = translated.get(name)
        if target is None:
            continue  # reported with the ids
        if not target.strip():
            faults.append(f"{name}: empty")
            continue
        lost = sorted(set(tokens.findall(source)) - set(tokens.findall(target)))
        if lost:
            faults.append(f"{name}: lost {lost}")
        if target == source and re.search(r"[A-Za-z]", tokens.sub("", source)):
            faults.append(f"{name}: still the English text")
    return faults


def check_translations(policies, cultures, admx):
    english = ET.parse(policies / SOURCE_CULTURE / "Lumivo.adml").getroot()
    tokens = kept_tokens(admx)
    faults = []
    for culture in sorted(cultures - {SOURCE_CULTURE}):
        path = policies / culture / "Lumivo.adml"
        if not path.is_file():
            faults.append(f"{culture}: no Lumivo.adml")
            continue
        faults += [f"{culture}: {fault}" for fault in translation_faults(path, english, tokens)]
    assert not faults, "translated ADMLs:\n  " + "\n  ".join(faults)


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
    cultures = shipped_cultures(args.source)
    check_language_folders(args.source / "policies", cultures)
    check_translations(args.source / "policies", cultures, admx)
    print(f"{len(offered)} policies agree with the program's table; "
          f"{len(cultures) - 1} translations agree with {SOURCE_CULTURE}")


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, ET.ParseError) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
