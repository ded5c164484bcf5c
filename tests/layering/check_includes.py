#!/usr/bin/env python3
"""Checks every #include of the program's rooms against the arrows the build declares.

Usage: check_includes.py SOURCE_DIR ROOMS_FILE

ROOMS_FILE has one line per room: name, folder, then the rooms it uses (written by
dravik_write_rooms). A file belongs to the room with the longest folder that holds it. An
include of another room's header is allowed only where the including room declares that room
in USES, and a room may only use rooms of a lower floor (or its own folder's sub-rooms).
"""
import os
import re
import sys

# Floors, lowest first: a room may use only rooms on a lower floor.
FLOORS = {"platform": 0, "model": 1, "alerts": 1.5, "strip": 2, "settings": 2, "links": 3, "window": 3, "app": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp")


def load_rooms(path):
    rooms = {}
    with open(path) as f:
        for line in f:
            words = line.split()
            if words:
                rooms[words[0]] = {"folder": words[1], "uses": set(words[2:])}
    return rooms


def room_of(rel_path, rooms):
    best, best_length = None, -1
    for name, room in rooms.items():
        folder = room["folder"].rstrip("/") + "/"
        if rel_path.startswith(folder) and len(folder) > best_length:
            best, best_length = name, len(folder)
    return best


def floor_of(room):
    return FLOORS.get(room["folder"].split("/")[0])


def arrow_problems(rooms):
    problems = []
    for name, room in sorted(rooms.items()):
        if floor_of(room) is None:
            problems.append(f"room {name}: folder {room['folder']} is on no floor of the layering")
            continue
        for used in sorted(room["uses"]):
            if used not in rooms:
                problems.append(f"room {name} uses {used}, which is no declared room")
                continue
            same_folder = rooms[used]["folder"].split("/")[0] == room["folder"].split("/")[0]
            if not same_folder and floor_of(rooms[used]) >= floor_of(room):
                problems.append(f"room {name} ({room['folder']}) uses {used} ({rooms[used]['folder']}), "
                                "which is not below it")
    return problems


def include_problems(source_dir, rooms):
    problems = []
    for name, room in sorted(rooms.items()):
        top = os.path.join(source_dir, room["folder"])
        for dirpath, _, files in os.walk(top):
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(dirpath, file)
                rel = os.path.relpath(full, source_dir)
                if room_of(rel, rooms) != name:
                    continue  # a sub-room's file: checked as that room's
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    included = match.group(1)
                    line = text.count("\n", 0, match.start()) + 1
                    if not os.path.exists(os.path.join(source_dir, included)):
                        beside = os.path.normpath(os.path.join(os.path.dirname(rel), included))
                        if os.path.exists(os.path.join(source_dir, beside)):
                            included = beside
                        else:
                            continue  # generated or system header
                    target = room_of(included, rooms)
                    if target == name:
                        continue
                    if target is None:
                        problems.append(f"{rel}:{line}: includes {included}, which belongs to no room")
                    elif target not in room["uses"]:
                        problems.append(f"{rel}:{line}: room {name} includes {included} of room {target}, "
                                        f"but does not declare USES {target}")
    return problems


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source_dir, rooms_file = sys.argv[1], sys.argv[2]
    rooms = load_rooms(rooms_file)
    problems = arrow_problems(rooms) + include_problems(source_dir, rooms)
    for problem in problems:
        print(problem)
    print(f"{len(rooms)} rooms checked, {len(problems)} wrong arrows or includes")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
