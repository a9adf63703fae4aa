#!/usr/bin/env python3
"""The writable objects with static storage in the libraries that the rules'
checks and the bot link, read from the built objects' symbol tables, against
a reviewed list.

Usage: StaticStorageCheck.py LIST LIBRARY.a...

Every object symbol of a library's members that lies in a writable data
section (.data and .bss and their per-symbol and relocated forms, but not
.data.rel.ro, which is read-only once loaded) and is not thread-local (.tdata,
.tbss) is one the threads that play share: globals, static members, the
statics of functions and their guard variables. Each must match an entry of
LIST, which says why it is safe to share (filled once before any thread
starts, atomic, under a named lock, or never written during play). A symbol
that no entry matches fails the check; entries no symbol matches are only
reported, since one compiler keeps a static another folds away.

LIST: one entry a line, "pattern | reason"; the pattern is a demangled name
with * for any run of characters; # starts a comment line.
"""

import re
import subprocess
import sys

# What the compiler and the sanitizers add beside our objects.
TOOL_SYMBOLS = re.compile(
    r"^(__odr_asan|___asan|__asan|__sancov|__ubsan|\.L|__llvm|__profc|__profd|"
    r"completed\.|__TMC_END__|__dso_handle|__unnamed_\d+$)")


def writable(section):
    if section.startswith(".data.rel.ro"):
        return False
    return section.startswith(".data") or section.startswith(".bss")


def symbols(library):
    """(member, demangled name, section) of each writable static object."""
    out = subprocess.run(["objdump", "-t", library], check=True, capture_output=True,
                         text=True).stdout
    member = None
    found = []
    for line in out.splitlines():
        head = re.match(r"^(\S+):\s+file format", line)
        if head:
            member = head.group(1)
            continue
        # value, 7 flag characters, section, then alignment or size, name.
        row = re.match(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(.*)$", line)
        if not row:
            continue
        flags, section, name = row.groups()
        if flags[6] != "O" or not writable(section):
            continue
        name = name.strip()
        if name.startswith(".hidden "):
            name = name[len(".hidden "):]
        if TOOL_SYMBOLS.match(name):
            continue
        # The parts of an object the optimiser split ("name.0", "name.1")
        # are that object.
        found.append((member, re.sub(r"(\.\d+)+$", "", name), section))
    names = sorted({name for _, name, _ in found})
    demangled = subprocess.run(["c++filt"], input="\n".join(names) + "\n", check=True,
                               capture_output=True, text=True).stdout.splitlines()
    # The ABI tags one library's strings carry and another's not.
    readable = {raw: text.replace("[abi:cxx11]", "") for raw, text in zip(names, demangled)}
    return sorted({(member, readable[name], section) for member, name, section in found})


def read_list(path):
    entries = []
    with open(path, encoding="utf-8") as listed:
        for number, line in enumerate(listed, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            pattern, bar, reason = line.partition(" | ")
            if not bar or not reason.strip() or not pattern.strip():
                sys.exit(f"{path}:{number}: an entry is 'pattern | reason': {line}")
            pattern = pattern.strip()
            compiled = re.compile(".*".join(re.escape(part) for part in pattern.split("*")))
            entries.append((pattern, compiled, reason.strip(), number))
    return entries


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    entries = read_list(sys.argv[1])
    used = set()
    unlisted = {}
    count = 0
    for library in sys.argv[2:]:
        for member, name, section in symbols(library):
            count += 1
            match = next((e for e in entries if e[1].fullmatch(name)), None)
            if match is None:
                unlisted.setdefault(name, (library, member, section))
            else:
                used.add(match[0])
    for pattern, _, _, number in entries:
        if pattern not in used:
            print(f"note: line {number}: no symbol of these libraries matches {pattern}")
    print(f"{count} writable static objects in {len(sys.argv) - 2} libraries, "
          f"{len(entries)} reviewed entries")
    if unlisted:
        print(f"{len(unlisted)} writable objects with static storage that the reviewed "
              f"list ({sys.argv[1]}) does not name; make each thread's own "
              "(thread_local), or add it with why sharing it is safe:")
        for name, (library, member, section) in sorted(unlisted.items()):
            print(f"  {name}    [{section} of {member} in {library}]")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
