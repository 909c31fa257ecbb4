#!/usr/bin/env python3
"""Prints the folder-level include graph of TarvoUI's sources and fails when it has a cycle.

A folder is the first path component below src/ ("layout/inline/x.hpp" belongs to layout).
Usage: include_graph.py SRC_DIR
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path: str) -> str:
    return path.split("/", 1)[0] if "/" in path else "."


def build_graph(src: pathlib.Path) -> dict[str, dict[str, list[str]]]:
    graph: dict[str, dict[str, list[str]]] = {}
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".cpp", ".hpp", ".h"):
            continue
        rel = file.relative_to(src).as_posix()
        source = folder_of(rel)
        edges = graph.setdefault(source, {})
        for target in INCLUDE.findall(file.read_text(encoding="utf-8")):
            if not (src / target).exists():
                continue  # a header beside the file or outside src/
            dest = folder_of(target)
            if dest != source:
                edges.setdefault(dest, []).append(rel)
    return graph


def find_cycle(graph: dict[str, dict[str, list[str]]]) -> list[str]:
    state: dict[str, int] = {}  # 1 on the stack, 2 done
    stack: list[str] = []

    def visit(node: str) -> list[str]:
        state[node] = 1
        stack.append(node)
        for dest in sorted(graph.get(node, {})):
            if state.get(dest) == 1:
                return stack[stack.index(dest):] + [dest]
            if dest not in state:
                found = visit(dest)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return []

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return []


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    graph = build_graph(pathlib.Path(sys.argv[1]))
    for source in sorted(graph):
        targets = sorted(graph[source])
        print(f"{source} -> {' '.join(targets) if targets else '(nothing)'}")
    cycle = find_cycle(graph)
    if cycle:
        print("cycle: " + " -> ".join(cycle), file=sys.stderr)
        for a, b in zip(cycle, cycle[1:]):
            print(f"  {a} -> {b}: {', '.join(sorted(set(graph[a][b])))}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
