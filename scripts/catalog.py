#!/usr/bin/env python3
"""Lumivo's translation catalog: the English template taken from the code, the languages' .po
files checked against it, and all of them compiled into one C++ table that the executable carries.

  catalog.py extract SOURCE_DIR POT            write the template of every text the code marks
  catalog.py update SOURCE_DIR PO_DIR          the template written, every .po merged with it
  catalog.py compile SOURCE_DIR PO_DIR OUT     check everything, then write the C++ table

The code marks a text with tr("..."), trPlural("...", "...", n) or translatable("..."); adjacent
literals are joined as the compiler joins them. Placeholders are names in braces: {minutes}.
"""
import pathlib
import re
import sys

MARKERS = ("tr", "trPlural", "translatable")
MARKER_CALL = re.compile(r"\b(" + "|".join(MARKERS) + r")\s*\(")
PLACEHOLDER = re.compile(r"\{[a-z_]+\}")
SOURCE_SUFFIXES = (".cpp", ".h")
# Where a .po names its language; the table keeps them in this order, English first.
LANGUAGE_ORDER = ["en", "de", "fr", "es", "it", "pt-BR", "pl", "ru", "ja", "zh-CN", "ko", "ar"]
PSEUDO = "qps-ploc"


class CatalogError(Exception):
    pass


# ---- C++ string literals ---------------------------------------------------------------------

ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}


def read_literal(text, at, where):
    """The value of the C++ string literal that starts at text[at] (its opening quote), and the
    position after it."""
    value = []
    i = at + 1
    while i < len(text):
        c = text[i]
        if c == '"':
            return "".join(value), i + 1
        if c == "\n":
            break
        if c == "\\":
            escaped = text[i + 1]
            if escaped not in ESCAPES:
                raise CatalogError(f"{where}: the escape \\{escaped} is not allowed in a marked text")
            value.append(ESCAPES[escaped])
            i += 2
            continue
        value.append(c)
        i += 1
    raise CatalogError(f"{where}: a marked text does not end on its line")


def skip_space(text, i):
    while i < len(text):
        if text[i].isspace():
            i += 1
        elif text.startswith("//", i):
            i = text.index("\n", i) if "\n" in text[i:] else len(text)
        else:
            break
    return i


def read_joined_literals(text, i, where):
    """Adjacent literals from text[i], joined; None when no literal starts there."""
    i = skip_space(text, i)
    if i >= len(text) or text[i] != '"':
        return None, i
    parts = []
    while i < len(text) and text[i] == '"':
        part, i = read_literal(text, i, where)
        parts.append(part)
        i = skip_space(text, i)
    return "".join(parts), i


def marked_texts(path, text):
    """(marker, texts, line) for each marked call in one source file."""
    for match in MARKER_CALL.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        where = f"{path}:{line}"
        marker = match.group(1)
        first, i = read_joined_literals(text, match.end(), where)
        if first is None:
            # A declaration or a call with a variable: nothing to take here.
            continue
        texts = [first]
        if marker == "trPlural":
            i = skip_space(text, i)
            if i >= len(text) or text[i] != ",":
                raise CatalogError(f"{where}: trPlural takes the singular and the plural text")
            second, i = read_joined_literals(text, i + 1, where)
            if second is None:
                raise CatalogError(f"{where}: trPlural's plural text must be a literal")
            texts.append(second)
        yield marker, texts, line


def extract(source_dir):
    """The template's entries in the order the code first uses them: {msgid: entry}."""
    source_dir = pathlib.Path(source_dir)
    entries = {}
    for path in sorted(p for p in source_dir.rglob("*") if p.suffix in SOURCE_SUFFIXES):
        text = path.read_text(encoding="utf-8")
        relative = path.relative_to(source_dir.parent).as_posix()
        for marker, texts, line in marked_texts(relative, text):
            msgid = texts[0]
            plural = texts[1] if len(texts) > 1 else None
            entry = entries.setdefault(msgid, {"msgid": msgid, "plural": plural, "where": []})
            if entry["plural"] != plural:
                raise CatalogError(f"{relative}:{line}: \"{msgid}\" is marked both with and "
                                   "without a plural")
            entry["where"].append(f"{relative}:{line}")
    return entries


# ---- .po files -----------------------------------------------------------------------------

def po_quote(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    lines = escaped.split("\n")
    if len(lines) == 1:
        return f'"{escaped}"'
    pieces = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return '""\n' + "\n".join(f'"{piece}"' for piece in pieces)


def po_unquote(pieces, where):
    value = []
    for piece in pieces:
        if len(piece) < 2 or piece[0] != '"' or piece[-1] != '"':
            raise CatalogError(f"{where}: a quoted text was expected")
        body = piece[1:-1]
        i = 0
        while i < len(body):
            c = body[i]
            if c == "\\":
                if i + 1 >= len(body) or body[i + 1] not in ESCAPES:
                    raise CatalogError(f"{where}: an unknown escape in a quoted text")
                value.append(ESCAPES[body[i + 1]])
                i += 2
            elif c == '"':
                raise CatalogError(f"{where}: a quote inside a quoted text must be escaped")
            else:
                value.append(c)
                i += 1
    return "".join(value)


def parse_po(path):
    """A .po file's header fields and its live entries, {msgid: {"msgid", "plural", "forms"}}."""
    try:
        text = pathlib.Path(path).read_text(encoding="utf-8")
    except UnicodeDecodeError as error:
        raise CatalogError(f"{path}: not UTF-8 ({error})") from error
    entries = {}
    header = None
    current = None
    keyword = None

    def finish():
        nonlocal current, header
        if current is None:
            return
        where = f"{path}:{current['line']}"
        for key, pieces in current["fields"].items():
            current[key] = po_unquote(pieces, where)
        if "msgid" not in current:
            raise CatalogError(f"{where}: an entry without msgid")
        msgid = current["msgid"]
        forms = [current[key] for key in sorted(k for k in current if k.startswith("msgstr"))]
        entry = {"msgid": msgid, "plural": current.get("msgid_plural"), "forms": forms,
                 "fuzzy": current["fuzzy"], "line": current["line"]}
        if msgid == "":
            header = entry
        elif msgid in entries:
            raise CatalogError(f"{where}: \"{msgid}\" is translated twice")
        else:
            entries[msgid] = entry
        current = None

    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if line.startswith("#~") or (not line and current is None):
            continue
        if not line:
            finish()
            continue
        if line.startswith("#"):
            if current is not None and current["fields"]:
                finish()
            if current is None:
                current = {"fields": {}, "fuzzy": False, "line": number}
            if line.startswith("#,") and "fuzzy" in line:
                current["fuzzy"] = True
            continue
        field = re.match(r"(msgctxt|msgid_plural|msgid|msgstr(?:\[\d\])?)\s+(\".*\")$", line)
        if field:
            if current is None:
                current = {"fields": {}, "fuzzy": False, "line": number}
            keyword = field.group(1).replace("[", "").replace("]", "")
            if keyword == "msgstr":
                keyword = "msgstr0"
            if keyword == "msgid" and "msgid" in current["fields"]:
                finish()
                current = {"fields": {}, "fuzzy": False, "line": number}
            if keyword == "msgctxt":
                raise CatalogError(f"{path}:{number}: contexts are not used in this catalog")
            current["fields"][keyword] = [field.group(2)]
        elif line.startswith('"') and current is not None and keyword in current["fields"]:
            current["fields"][keyword].append(line)
        else:
            raise CatalogError(f"{path}:{number}: not a line of a .po file: {raw}")
    finish()
    if header is None:
        raise CatalogError(f"{path}: no header entry")
    fields = dict(re.findall(r"^([\w-]+):\s*(.*?)\s*$", header["forms"][0], re.M))
    return fields, entries


# ---- plural forms ------------------------------------------------------------------------------

PLURAL_TOKEN = re.compile(r"\s*(\d+|n|\|\||&&|==|!=|<=|>=|[<>%?:()!])")
BINARY = [("||",), ("&&",), ("==", "!="), ("<", ">", "<=", ">="), ("%",)]


class PluralParser:
    """C's grammar for Plural-Forms, read into a tree: only n, numbers and C's operators pass, so
    the expression written into the table cannot be anything but arithmetic on n."""

    def __init__(self, tokens, where):
        self.tokens, self.at, self.where = tokens, 0, where

    def fail(self):
        raise CatalogError(f"{self.where}: Plural-Forms is not a well-formed expression")

    def peek(self):
        return self.tokens[self.at] if self.at < len(self.tokens) else None

    def take(self, token=None):
        if self.peek() is None or (token is not None and self.peek() != token):
            self.fail()
        self.at += 1
        return self.tokens[self.at - 1]

    def expression(self):
        condition = self.binary(0)
        if self.peek() != "?":
            return condition
        self.take("?")
        yes = self.expression()
        self.take(":")
        return ("?", condition, yes, self.expression())

    def binary(self, level):
        if level == len(BINARY):
            return self.unary()
        left = self.binary(level + 1)
        while self.peek() in BINARY[level]:
            operator = self.take()
            left = (operator, left, self.binary(level + 1))
        return left

    def unary(self):
        token = self.take()
        if token == "!":
            return ("!", self.unary())
        if token == "(":
            inner = self.expression()
            self.take(")")
            return inner
        if token == "n" or token.isdigit():
            return token
        self.fail()


def parse_plural_forms(header_value, where):
    """A Plural-Forms header's tree and its number of forms."""
    match = re.fullmatch(r"\s*nplurals\s*=\s*(\d)\s*;\s*plural\s*=\s*(.+?)\s*;?\s*", header_value)
    if not match or not 1 <= int(match.group(1)) <= 6:
        raise CatalogError(f"{where}: Plural-Forms must read nplurals=N; plural=EXPRESSION;")
    text, tokens, i = match.group(2), [], 0
    while i < len(text):
        token = PLURAL_TOKEN.match(text, i)
        if not token:
            raise CatalogError(f"{where}: Plural-Forms holds something other than n, numbers and "
                               f"operators: {text[i:]}")
        tokens.append(token.group(1))
        i = token.end()
    parser = PluralParser(tokens, where)
    tree = parser.expression()
    if parser.peek() is not None:
        parser.fail()
    return tree, int(match.group(1))


def plural_cpp(tree):
    if isinstance(tree, str):
        return tree
    if tree[0] == "?":
        return f"({plural_cpp(tree[1])} ? {plural_cpp(tree[2])} : {plural_cpp(tree[3])})"
    if tree[0] == "!":
        return f"(!{plural_cpp(tree[1])})"
    return f"({plural_cpp(tree[1])} {tree[0]} {plural_cpp(tree[2])})"


def plural_index(tree, n):
    """The tree evaluated as the C++ table will evaluate it."""
    if isinstance(tree, str):
        return n if tree == "n" else int(tree)
    if tree[0] == "?":
        return plural_index(tree[2] if plural_index(tree[1], n) else tree[3], n)
    if tree[0] == "!":
        return int(not plural_index(tree[1], n))
    left, right = plural_index(tree[1], n), plural_index(tree[2], n)
    if tree[0] == "%":
        if right == 0:
            raise CatalogError("Plural-Forms divides by zero")
        return left % right
    return int({"||": lambda: bool(left or right), "&&": lambda: bool(left and right),
                "==": lambda: left == right, "!=": lambda: left != right,
                "<": lambda: left < right, ">": lambda: left > right,
                "<=": lambda: left <= right, ">=": lambda: left >= right}[tree[0]]())


# ---- checks ------------------------------------------------------------------------------

def placeholders(text):
    return sorted(PLACEHOLDER.findall(text))


def check_language(path, fields, entries, template):
    language = fields.get("Language", "").replace("_", "-")
    if language not in LANGUAGE_ORDER[1:]:
        raise CatalogError(f"{path}: Language \"{language}\" is not one the program ships")
    tree, count = parse_plural_forms(fields.get("Plural-Forms", ""), path)
    for n in range(0, 1001):
        index = plural_index(tree, n)
        if not 0 <= index < count:
            raise CatalogError(f"{path}: Plural-Forms gives form {index} for n = {n}")
    for msgid, entry in entries.items():
        where = f"{path}:{entry['line']}"
        if msgid not in template:
            raise CatalogError(f"{where}: \"{msgid}\" is not a text of the program (run "
                               "`scripts/catalog.py update src po`)")
        expected_plural = template[msgid]["plural"]
        if entry["plural"] != expected_plural:
            raise CatalogError(f"{where}: \"{msgid}\" has a different plural text than the code")
        wanted = count if expected_plural is not None else 1
        if len(entry["forms"]) != wanted:
            raise CatalogError(f"{where}: \"{msgid}\" has {len(entry['forms'])} forms, "
                               f"{wanted} expected")
        for form in entry["forms"]:
            if form and placeholders(form) != placeholders(msgid):
                raise CatalogError(f"{where}: the placeholders of \"{form}\" differ from the "
                                   f"source's {placeholders(msgid)}")
            if form and form.endswith("\n") != msgid.endswith("\n"):
                raise CatalogError(f"{where}: \"{form}\" must end with a line break where the "
                                   "source does, and only there")
    return language, plural_cpp(tree), count


def is_translated(entry):
    return not entry["fuzzy"] and all(entry["forms"])


# ---- the pseudo-language -----------------------------------------------------------------

ACCENTED = dict(zip("aceinoustyzACEINOSUYZ", "áçéîñöüšţýžÁÇÉÎÑÖŠÜÝŽ"))


def pseudo(text):
    """Accented, about 40 % longer and bracketed, placeholders and line breaks kept, so that a
    layout test sees what a long translation does to each surface."""
    out, i = [], 0
    while i < len(text):
        placeholder = PLACEHOLDER.match(text, i)
        if placeholder:
            out.append(placeholder.group(0))
            i = placeholder.end()
            continue
        out.append(ACCENTED.get(text[i], text[i]))
        i += 1
    lines = "".join(out).split("\n")
    return "\n".join(f"[{line} {'·' * max(1, -(-len(line) * 4 // 10) - 3)}]" if line else line
                     for line in lines)


# ---- the C++ table ----------------------------------------------------------------------

def cpp_string(text):
    escaped = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c == "\\" or c == '"':
            escaped.append("\\" + c)
        elif 0x20 <= byte < 0x7F:
            escaped.append(c)
        else:
            escaped.append(f"\\{byte:03o}")
    return '"' + "".join(escaped) + '"'


def packed(name, texts):
    """C++ for texts laid end to end in one block, with where each starts and the block's end."""
    starts, at = [], 0
    for text in texts:
        starts.append(at)
        at += len(text.encode("utf-8"))
    starts.append(at)
    lines = [f"constexpr char kBlock_{name}[] ="]
    lines += [f"    {cpp_string(text)}" for text in texts if text] or ['    ""']
    lines[-1] += ";"
    lines.append(f"constexpr std::array<std::uint32_t, {len(starts)}> kStarts_{name}{{{{")
    lines += [f"    {', '.join(map(str, starts[i:i + 12]))}," for i in range(0, len(starts), 12)]
    lines.append("}};")
    return lines, f"PackedTexts{{kBlock_{name}, kStarts_{name}}}"


def write_table(out, template, languages):
    ordered = sorted(template, key=lambda msgid: msgid.encode("utf-8"))
    lines = ["// Written by scripts/catalog.py from po/*.po at build time; never edited by hand.",
             '#include "core/i18n/catalog_data.h"', "", "#include <array>", "",
             "namespace lumivo::catalog {", "namespace {", ""]
    sources, sources_value = packed("sources", ordered)
    plurals, plurals_value = packed("plurals", [template[m]["plural"] or "" for m in ordered])
    lines += sources + plurals
    rows = []
    for language in languages:
        name = language["code"].replace("-", "_")
        lines.append(f"int plural_{name}([[maybe_unused]] unsigned long long n) "
                     f"{{ return {language['plural']}; }}")
        first, texts = [], []
        for msgid in ordered:
            entry = language["entries"].get(msgid)
            count = language["forms"] if template[msgid]["plural"] is not None else 1
            first.append(len(texts))
            texts += entry["forms"] if entry and is_translated(entry) else [""] * count
        lines.append(f"constexpr std::array<std::uint16_t, {len(first)}> kFirstForm_{name}{{{{")
        lines += [f"    {', '.join(map(str, first[i:i + 16]))}," for i in range(0, len(first), 16)]
        lines.append("}};")
        forms, forms_value = packed(name, texts)
        lines += forms
        rows.append(f"    {{{cpp_string(language['code'])}, {cpp_string(language['native'])}, "
                    f"{'true' if language['rtl'] else 'false'}, {language['forms']}, "
                    f"plural_{name}, kFirstForm_{name}, {forms_value}}},")
    lines.append("")
    # English is the sources themselves: every text falls back to them, so it stores nothing.
    lines.append("int plural_en(unsigned long long n) { return n != 1; }")
    lines.append("constexpr Language kLanguages[] = {")
    lines.append('    {"en", "English", false, 2, plural_en, {}, {}},')
    lines += rows
    lines.append("};")
    lines.append("")
    lines.append("}  // namespace")
    lines.append("")
    lines.append(f"const PackedTexts sources = {sources_value};")
    lines.append(f"const PackedTexts sourcePlurals = {plurals_value};")
    lines.append("const std::span<const Language> languages{kLanguages};")
    lines.append("")
    lines.append("}  // namespace lumivo::catalog")
    pathlib.Path(out).write_text("\n".join(lines) + "\n", encoding="utf-8")


def pseudo_language(template):
    entries = {}
    for msgid, entry in template.items():
        forms = [pseudo(msgid)] if entry["plural"] is None else [pseudo(msgid), pseudo(entry["plural"])]
        entries[msgid] = {"forms": forms, "fuzzy": False}
    return {"code": PSEUDO, "native": pseudo("Pseudo-language"), "rtl": False, "forms": 2,
            "plural": "(n != 1)", "entries": entries}


def read_languages(po_dir, template):
    languages = []
    for path in sorted(pathlib.Path(po_dir).glob("*.po")):
        fields, entries = parse_po(path)
        code, expression, count = check_language(path, fields, entries, template)
        native = fields.get("X-Lumivo-Native-Name", "")
        if not native:
            raise CatalogError(f"{path}: the header needs X-Lumivo-Native-Name, the language's "
                               "name in itself")
        languages.append({"code": code, "native": native, "forms": count, "plural": expression,
                          "rtl": fields.get("X-Lumivo-Direction", "ltr") == "rtl",
                          "entries": entries})
    languages.sort(key=lambda language: LANGUAGE_ORDER.index(language["code"]))
    return languages


# ---- template writing and merging -------------------------------------------------------------

POT_HEADER = """# The English texts of Lumivo, taken from the code by scripts/catalog.py: never edit by hand.
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\\n"
"""


def entry_lines(entry, forms=None, fuzzy=False):
    lines = [f"#: {' '.join(entry['where'][:3])}"]
    if fuzzy:
        lines.append("#, fuzzy")
    lines.append(f"msgid {po_quote(entry['msgid'])}")
    if entry["plural"] is not None:
        lines.append(f"msgid_plural {po_quote(entry['plural'])}")
        for index, form in enumerate(forms or ["", ""]):
            lines.append(f"msgstr[{index}] {po_quote(form)}")
    else:
        lines.append(f"msgstr {po_quote((forms or [''])[0])}")
    return "\n".join(lines)


def template_text(template):
    return POT_HEADER + "".join("\n" + entry_lines(e) + "\n" for e in template.values())


def merged_po(path, template):
    """A .po file brought up to the template: its header and translations kept, new texts added
    empty, texts the code no longer uses kept as obsolete (#~) entries for the translator."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    fields, entries = parse_po(path)
    _, count = parse_plural_forms(fields.get("Plural-Forms", ""), path)
    header_block = re.search(r'^msgid ""\nmsgstr ""\n(?:".*"\n)*', text, re.M).group(0)
    head = text[:text.index(header_block)] + header_block
    body = []
    for msgid, entry in template.items():
        old = entries.get(msgid)
        empty = [""] * (count if entry["plural"] is not None else 1)
        forms = old["forms"] if old and old["plural"] == entry["plural"] else empty
        body.append(entry_lines(entry, forms, fuzzy=bool(old and old["fuzzy"])))
    for msgid, entry in entries.items():
        if msgid not in template and is_translated(entry):
            body.append(f"#~ msgid {po_quote(msgid)}\n#~ msgstr {po_quote(entry['forms'][0])}")
    return head + "".join("\n" + block + "\n" for block in body)


def check_template(pot, template):
    """The template holds exactly the code's texts. Where the code uses them (the #: lines) may
    have moved on since: that alone needs no new template."""
    stale = CatalogError(f"{pot} is not the code's texts: run `scripts/catalog.py update src po` "
                         "and commit the result")
    if not pot.exists():
        raise stale
    _, entries = parse_po(pot)
    held = {msgid: entry["plural"] for msgid, entry in entries.items()}
    if held != {msgid: entry["plural"] for msgid, entry in template.items()}:
        raise stale


def main(argv):
    try:
        command = argv[1]
        if command == "extract":
            template = extract(argv[2])
            pathlib.Path(argv[3]).write_text(template_text(template), encoding="utf-8")
        elif command == "update":
            template = extract(argv[2])
            po_dir = pathlib.Path(argv[3])
            (po_dir / "lumivo.pot").write_text(template_text(template), encoding="utf-8")
            for path in sorted(po_dir.glob("*.po")):
                path.write_text(merged_po(path, template), encoding="utf-8")
        elif command == "compile":
            template = extract(argv[2])
            po_dir = pathlib.Path(argv[3])
            check_template(po_dir / "lumivo.pot", template)
            languages = [*read_languages(po_dir, template),
                         pseudo_language(template)]
            write_table(argv[4], template, languages)
        else:
            raise CatalogError(f"unknown command {command}")
    except CatalogError as error:
        print(f"catalog: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
