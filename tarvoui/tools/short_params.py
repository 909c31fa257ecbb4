#!/usr/bin/env python3
"""Lists the function parameters of TarvoUI's sources whose names have two letters or fewer.

Prints one line per folder (parameters seen, short ones apart from coordinates, short coordinates
such as x, y, w, h, and the share of all short ones) and, with --list, every short parameter as
file:line function(name). Declarations and definitions count separately.
The parser is a token scan, not a compiler: good enough to show where names are cryptic.
Usage: short_params.py [--list] [--max-length N] DIR...
"""
import argparse
import pathlib
import re
import sys

# Coordinates and extents named by their axis read fine; they are counted but shown apart.
GEOMETRY = {
    "x", "y", "w", "h", "dx", "dy", "x0", "y0", "x1", "y1", "x2", "y2", "cx", "cy", "rx", "ry",
    "ox", "oy", "px", "py", "tx", "ty", "tw", "th", "lx", "ly", "ux", "uy", "vx", "vy",
}
# Tokens that only an expression holds: a call's argument, never a parameter declaration.
OPERATORS = {"+", "-", "/", "%", ".", "->", "!", "?", "|", "^", "~"}
KEYWORDS = {
    "if", "for", "while", "switch", "catch", "return", "sizeof", "alignof", "decltype",
    "static_assert", "alignas", "noexcept", "defined", "new", "delete", "throw", "typeid", "else", "do",
    "case", "goto", "co_return", "co_await", "co_yield",
}
NON_NAMES = {
    "const", "volatile", "unsigned", "signed", "int", "char", "short", "long", "float", "double",
    "bool", "void", "auto", "struct", "enum", "class", "typename", "size_t",
}
TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|->|&&|\|\||[^\s\w]")
IDENT = re.compile(r"[A-Za-z_]\w*$")


def strip_comments_and_strings(text: str) -> str:
    """Blanks comments, literals and preprocessor lines, keeping line breaks for line numbers."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            end = i
            while end < n and (text[end] != "\n" or text[end - 1] == "\\"):
                end += 1
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c == "\n":
            at_line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c in "\"'":
            end = i + 1
            while end < n and text[end] != c:
                end += 2 if text[end] == "\\" else 1
            end = min(end + 1, n)
            out.append(c + " " * (end - i - 2) + c if end - i >= 2 else c)
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def tokenize(text: str) -> list[tuple[str, int]]:
    tokens = []
    line = 1
    pos = 0
    for match in TOKEN.finditer(text):
        line += text.count("\n", pos, match.start())
        pos = match.start()
        tokens.append((match.group(), line))
    return tokens


def closing_paren(tokens: list[tuple[str, int]], open_index: int) -> int:
    depth = 0
    for k in range(open_index, len(tokens)):
        if tokens[k][0] == "(":
            depth += 1
        elif tokens[k][0] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def split_parameters(tokens: list[str]) -> list[list[str]]:
    params, current, depth = [], [], 0
    for token in tokens:
        if token in "(<[{":
            depth += 1
        elif token in ")>]}":
            depth -= 1
        if token == "," and depth == 0:
            params.append(current)
            current = []
        else:
            current.append(token)
    if current:
        params.append(current)
    return params


def parameter_name(param: list[str]) -> str | None:
    """The declared name of one parameter, or None when it is unnamed or not a declaration."""
    if "=" in param:
        param = param[: param.index("=")]
    if any(token in OPERATORS for token in param):
        return None
    while param and param[-1] == "]":  # an array parameter: name[N]
        param = param[: param.index("[")] if "[" in param else []
    if len(param) < 2 or param[-1] == "...":
        return None
    name = param[-1]
    before = param[-2]
    if not IDENT.match(name) or name in NON_NAMES:
        return None
    if not (IDENT.match(before) or before in ("*", "&", "&&", ">", "::", "...")):
        return None
    if before == "::" or before in KEYWORDS:
        return None  # a qualified name or an operand, not a declaration
    return name


def scan(path: pathlib.Path):
    """Yields (line, function, parameter) for every named parameter of the file."""
    tokens = tokenize(strip_comments_and_strings(path.read_text(encoding="utf-8")))
    words = [t for t, _ in tokens]
    for k in range(1, len(tokens)):
        if words[k] != "(":
            continue
        head = words[k - 1]
        is_lambda = head == "]"
        if not is_lambda and (not IDENT.match(head) or head in KEYWORDS):
            continue
        close = closing_paren(tokens, k)
        if close < 0:
            continue
        after = close + 1
        while after < len(words) and words[after] in ("const", "noexcept", "override", "final", "mutable"):
            after += 1
        if after < len(words) and words[after] == "->":
            while after < len(words) and words[after] not in ("{", ";"):
                after += 1
        ends = words[after] if after < len(words) else ""
        if ends not in ("{", ";", ":") or (ends == ":" and is_lambda):
            continue
        if not is_lambda and k >= 2 and words[k - 2] in (".", "->", "=", "return", "(", ",", "?", "!", "&&", "||"):
            continue  # a call, not a declaration
        if ends == ";" and not is_lambda and not (
            (IDENT.match(words[k - 2]) and words[k - 2] not in KEYWORDS) or words[k - 2] in ("*", "&", "&&", ">")
        ):
            continue  # a call statement: a declaration has a return type before its name
        for param in split_parameters(words[k + 1 : close]):
            name = parameter_name(param)
            if name:
                yield tokens[k][1], "lambda" if is_lambda else head, name


def folder_of(root: pathlib.Path, file: pathlib.Path) -> str:
    rel = file.relative_to(root).as_posix()
    return f"{root.as_posix()}/{rel.split('/', 1)[0]}" if "/" in rel else root.as_posix()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true", help="print every short parameter")
    parser.add_argument("--max-length", type=int, default=2, help="longest name counted as short")
    parser.add_argument("dirs", nargs="+", type=pathlib.Path)
    args = parser.parse_args()

    totals: dict[str, list[int]] = {}
    listing: list[str] = []
    for root in args.dirs:
        for file in sorted(root.rglob("*")):
            if file.suffix not in (".cpp", ".hpp", ".h"):
                continue
            folder = folder_of(root, file)
            counts = totals.setdefault(folder, [0, 0, 0])
            for line, function, name in scan(file):
                counts[0] += 1
                if len(name) <= args.max_length:
                    geometry = name in GEOMETRY
                    counts[2 if geometry else 1] += 1
                    note = "  (coordinate)" if geometry else ""
                    listing.append(f"{file}:{line}: {function}({name}){note}")

    print(f"{'folder':<24}{'params':>8}{'short':>8}{'coordinates':>13}{'share':>8}")
    all_counts = [0, 0, 0]
    for folder in sorted(totals):
        seen, short, geometry = totals[folder]
        all_counts = [a + b for a, b in zip(all_counts, totals[folder])]
        share = f"{100 * (short + geometry) / seen:.0f} %" if seen else "-"
        print(f"{folder:<24}{seen:>8}{short:>8}{geometry:>13}{share:>8}")
    seen, short, geometry = all_counts
    share = f"{100 * (short + geometry) / seen:.0f} %" if seen else "-"
    print(f"{'all':<24}{seen:>8}{short:>8}{geometry:>13}{share:>8}")
    if args.list:
        print()
        print("\n".join(listing))
    return 0


if __name__ == "__main__":
    sys.exit(main())
