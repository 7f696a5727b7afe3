#!/usr/bin/env python3
r"""Finds user text outside the texts table (texts/) in the program's sources.

User text is what a person reads: captions, menu items, messages, status
lines, error reports. Two signs of it are looked for, in string literals
with the comments taken out:
  - a literal with a character beyond ASCII (as bytes or as an escape);
  - a literal with a letter in it handed straight to a call that shows text
    (a caption, a window or control text, a hint, a message box, a menu
    item, the title).
Not user text, and so let through by name below: the font face names the
system matches fonts by. A \x escape is a byte of an encoding (a byte order
mark, say), not a character. The version resource's one text beyond ASCII,
the credit line, is held to the table's by tests/wine/keyboard_access_test. Programmer errors (std::logic_error and
std::invalid_argument for calls the program never makes) and debug output
are ASCII and are not looked at by the second sign.

usage: user_texts_check.py ROOT FOLDER...
"""
import pathlib
import re
import sys

# Font face names: the system's names of the fonts, not words of a language.
NOT_USER_TEXT = {
    "ＭＳ ゴシック",
    "ＭＳ Ｐゴシック",
}

SHOWING_CALLS = re.compile(
    r"\b(SetCaption|SetText|SetHint|SetTitle|ShowMessage|ShowMessageBox|MessageBox[AW]?|SetWindowText[AW]?)"
    r"\s*\(\s*(?:L|u8|u|U)?\"(?P<text>(?:[^\"\\]|\\.)*)\""
)
# A control's or a menu item's caption given as a literal.
CAPTION_CALLS = re.compile(
    r"(?:\.Create\s*\(\s*\*this\s*,|\bAdd\s*\()\s*(?:L|u8|u|U)?\"(?P<text>(?:[^\"\\]|\\.)*)\""
)

LITERAL = re.compile(
    r"""(?P<comment>//[^\n]*|/\*.*?\*/)"""
    r"""|(?P<raw>(?:L|u8|u|U)?R"(?P<delim>[^(\s]*)\((?P<rawbody>.*?)\)(?P=delim)")"""
    r"""|(?P<string>(?:L|u8|u|U)?"(?P<body>(?:[^"\\\n]|\\.)*)")"""
    r"""|(?P<char>(?:L|u8|u|U)?'(?:[^'\\\n]|\\.)*')""",
    re.S,
)
ESCAPE = re.compile(r"\\(u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|x[0-9A-Fa-f]+|.)", re.S)


def decode(body):
    """The literal's characters, escapes read; None if one is beyond ASCII."""
    def one(m):
        e = m.group(1)
        if e[0] in "uU":
            return chr(int(e[1:], 16))
        if e[0] == "x":
            return "?"  # a byte (a byte order mark, say), not a character
        return {"n": "\n", "t": "\t", "r": "\r", "0": "\0"}.get(e, e)
    return ESCAPE.sub(one, body)


def without_comments(text):
    """The source with comments blanked (line numbers kept) and literals kept."""
    def keep(m):
        if m.group("comment"):
            return re.sub(r"[^\n]", " ", m.group("comment"))
        return m.group(0)
    return LITERAL.sub(keep, text)


def main():
    root = pathlib.Path(sys.argv[1])
    folders = sys.argv[2:]
    found = []
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".c") or not path.is_file():
                continue
            name = path.relative_to(root).as_posix()
            source = without_comments(path.read_text(encoding="utf-8"))
            for m in LITERAL.finditer(source):
                if m.group("comment") or m.group("char"):
                    continue
                body = m.group("rawbody") if m.group("raw") else m.group("body")
                text = body if m.group("raw") else decode(body)
                if all(ord(c) < 128 for c in text) or text in NOT_USER_TEXT:
                    continue
                line = source.count("\n", 0, m.start()) + 1
                found.append(f"{name}:{line}: {m.group(0)}")
            for pattern in (SHOWING_CALLS, CAPTION_CALLS):
                for m in pattern.finditer(source):
                    text = decode(m.group("text"))
                    if not re.search(r"[A-Za-z]", text) or text in NOT_USER_TEXT:
                        continue
                    line = source.count("\n", 0, m.start()) + 1
                    found.append(f"{name}:{line}: {m.group(0)}")
    for f in sorted(set(found)):
        print(f"  user text outside texts/: {f}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
