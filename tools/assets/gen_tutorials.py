# The six tutorials assets/tutorials/<name>.tut and their messages, from the tables in
# story/tutorials/ (format in story/tutorials/README.md). tutorial_strings() gives the messages'
# string-table rows to gen_strings.py.
import os
import re
from twassets.text import write_text

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.join(HERE, "story", "tutorials")
# In the order of the game's tutorial numbers 0..5.
TUTORIALS = ["base", "shopping", "bowls", "gravel", "vet", "mop"]
STATIONS = {"bowl station", "gravel station", "fill station", "water station"}
SAY = re.compile(r"^say (-?\d+) (-?\d+) (tut_[a-z0-9_]+): (.+)$")


class TableError(ValueError):
    pass


def parse(name, text):
    """The tutorial's command lines and its (label, message) rows."""
    lines, strings = [], []
    pending = {}             # settarget / setdroptarget -> where it still waits for its waitfor
    modifier_needed = None   # a station target still without its modifier
    spawned = mood_set = False
    sent = True              # the last customer spawned was sent to the counter
    for number, raw in enumerate(text.split("\n"), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        where = "%s.txt:%d" % (name, number)
        if any(ord(c) > 127 for c in line):
            raise TableError("%s: not ASCII" % where)
        said = SAY.match(line)
        if said:
            x, y, label, message = said.groups()
            strings.append((label, message))
            line = "showmessage %s %s %s" % (x, y, label)
        words = line.split()
        command, rest = words[0], " ".join(words[1:])
        if command in ("settarget", "setdroptarget"):
            if command in pending:
                raise TableError("%s: %s without a waitfor before the next" % (pending[command], command))
            pending[command] = where
            if command == "settarget" and rest in STATIONS:
                modifier_needed = (where, rest)
        elif command == "settargetmodifier":
            modifier_needed = None
        elif command == "setshoptarget" and name != "shopping":
            raise TableError("%s: setshoptarget belongs to the shopping tutorial" % where)
        elif command == "waitfor":
            if modifier_needed:
                raise TableError("%s: the station target of %s needs settargetmodifier" % modifier_needed)
            pending = {}
        elif command in ("spawncustomer", "spawnspecificcustomer"):
            if not sent:
                raise TableError("%s: the customer before was not sent to the counter" % spawned)
            spawned, sent = where, False
        elif command == "setcustomerstate" and words[1:] == ["0", "ready"]:
            sent = True
        elif command == "setcustomermood":
            mood_set = True
        lines.append(line)
    for command, where in pending.items():
        raise TableError("%s: %s without a waitfor" % (where, command))
    if not lines or lines[-1] != "end":
        raise TableError("%s.txt: the last line is not \"end\"" % name)
    if not sent:
        # While a tutorial runs a browsing customer never goes to the counter by herself.
        raise TableError("%s: a customer spawned in a tutorial needs setcustomerstate 0 ready" % spawned)
    if spawned and not mood_set:
        raise TableError("%s.txt: a customer spawned while the clock stands needs setcustomermood" % name)
    return lines, strings


def read_tables():
    tutorials, strings, seen = {}, [], set()
    for name in TUTORIALS:
        with open(os.path.join(TABLES, name + ".txt"), encoding="ascii") as table:
            lines, rows = parse(name, table.read())
        for label, message in rows:
            if label in seen:
                raise TableError("label %s given twice" % label)
            seen.add(label)
        tutorials[name] = lines
        strings += rows
    return tutorials, strings


def tutorial_strings():
    return read_tables()[1]


def main():
    tutorials, _ = read_tables()
    for name in TUTORIALS:
        write_text("tutorials/%s.tut" % name, "\n".join(tutorials[name]) + "\n", ascii_only=True)


if __name__ == "__main__":
    main()
