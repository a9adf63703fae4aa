#!/usr/bin/env python3
"""Compares each library's includes with its links.

A library is a folder whose CMakeLists.txt calls tarnwick_library(NAME); its
files are the folder's and its subfolders', less any subfolder with a
CMakeLists.txt of its own. Every header of ours that a library includes must
come from itself or from a library it links; a library a header includes must
be linked PUBLIC (its users compile that header too), and one only the sources
include PRIVATE. A link nothing includes is reported too. Exits 1 on any
finding, printing each; 0 when the links and the includes agree.

Run from anywhere: python3 tools/check-links.py [REPOSITORY]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LIBRARY = re.compile(r'^\s*tarnwick_library\(\s*([\w-]+)\s*\)', re.M)
LINKS = re.compile(r'target_link_libraries\(\s*([\w-]+)\s+([^)]*)\)', re.S)


def strip_comments(text):
    return re.sub(r'#[^\n]*', '', text)


def find_libraries(root):
    """{folder (relative, '/'): name} of every tarnwick_library folder."""
    libraries = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith('.') and d != 'build']
        if 'CMakeLists.txt' not in files:
            continue
        with open(os.path.join(folder, 'CMakeLists.txt'), encoding='utf-8') as f:
            match = LIBRARY.search(strip_comments(f.read()))
        if match:
            libraries[os.path.relpath(folder, root).replace(os.sep, '/')] = match.group(1)
    return libraries


def read_links(root, folder, name, names):
    """{library: 'PUBLIC' | 'PRIVATE'} that the folder's CMakeLists.txt links."""
    with open(os.path.join(root, folder, 'CMakeLists.txt'), encoding='utf-8') as f:
        text = strip_comments(f.read())
    links = {}
    for target, arguments in LINKS.findall(text):
        if target != name:
            continue
        scope = 'PUBLIC'
        for word in arguments.split():
            if word in ('PUBLIC', 'PRIVATE', 'INTERFACE'):
                scope = 'PUBLIC' if word == 'INTERFACE' else word
            elif word in names:
                links[word] = 'PUBLIC' if links.get(word) == 'PUBLIC' else scope
    return links


def own_files(root, folder, folders):
    """The library's .h and .cpp files, less other libraries' subfolders."""
    start = os.path.join(root, folder)
    for here, dirs, files in os.walk(start):
        relative = os.path.relpath(here, root).replace(os.sep, '/')
        dirs[:] = [d for d in dirs if f'{relative}/{d}' not in folders]
        for file in files:
            if file.endswith(('.h', '.cpp')):
                yield os.path.join(here, file)


def owner(path, folders):
    """The library whose folder holds an included path (the longest match)."""
    best = None
    for folder in folders:
        if path.startswith(folder + '/') and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check(root):
    libraries = find_libraries(root)
    names = set(libraries.values())
    findings = []
    for folder, name in sorted(libraries.items()):
        links = read_links(root, folder, name, names)
        used = {}  # library -> 'PUBLIC' when a header includes it, else 'PRIVATE'
        undeclared = {}  # library -> [file, include] of each such include
        for path in sorted(own_files(root, folder, libraries)):
            with open(path, encoding='utf-8', errors='replace') as f:
                includes = INCLUDE.findall(f.read())
            where = os.path.relpath(path, root).replace(os.sep, '/')
            for include in includes:
                other = owner(include, libraries)
                if other is None or other == folder:
                    continue
                library = libraries[other]
                if library not in links:
                    undeclared.setdefault(library, []).append((where, include))
                if path.endswith('.h'):
                    used[library] = 'PUBLIC'
                else:
                    used.setdefault(library, 'PRIVATE')
        for library, places in sorted(undeclared.items()):
            where, include = places[0]
            more = f' (and {len(places) - 1} more)' if len(places) > 1 else ''
            findings.append(f'{where}: includes "{include}"{more} but {name} does not link {library}')
        for library, scope in sorted(links.items()):
            if library not in used:
                findings.append(f'{folder}/CMakeLists.txt: {name} links {library} but includes none of it')
            elif scope == 'PRIVATE' and used[library] == 'PUBLIC':
                findings.append(f'{folder}/CMakeLists.txt: {name} links {library} PRIVATE but a header includes it')
            elif scope == 'PUBLIC' and used[library] == 'PRIVATE':
                findings.append(f'{folder}/CMakeLists.txt: {name} links {library} PUBLIC but only its sources include it')
    return findings


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    findings = check(root)
    for finding in findings:
        print(finding)
    if findings:
        print(f'check-links: {len(findings)} finding(s)', file=sys.stderr)
        return 1
    print('check-links: every library links what it includes')
    return 0


if __name__ == '__main__':
    sys.exit(main())
