#!/usr/bin/env python3
"""make-hostile-logs.py DIR: writes the logs that once made attribution slow into DIR.

many-names-one-line.txt   3,000 names of 62 characters and one line of 1,000,000 (1.2 MB)
many-names-lines-0.9mb    the same names and a few long lines of every kind (0.87 MB)
many-names-lines-4mb      the same with longer lines (4.3 MB)
huge-box-many-lines.txt   30,000 names and 200,000 short lines (7.8 MB)
one-busy-line.txt         one line of 4,000,000 characters with emoticons, references and links

The names share a long prefix with each other and with the text, so that searching for one
name after another compares many characters at almost every position of a line.
"""
import os
import sys

BORDER = "." + "-" * 68 + "."


def box(count):
    lines = [BORDER, "| Session Start: Thursday, 20 March 2025".ljust(69) + "|",
             "| Participants:".ljust(69) + "|"]
    names = ["n" * 54 + "%08d" % k for k in range(count)]
    for k, name in enumerate(names):
        lines.append(("|    %s (p%d@example.com)" % (name, k)).ljust(69) + "|")
    lines.append(BORDER)
    return names, lines


def long_lines(names, size):
    """One line of each kind, each about size characters long."""
    last = names[-1]
    run = "n" * (size - 80)
    return [
        "[12:00:00] " + run + last,                       # attributed by its very end
        "[12:00:01] * " + run + " is now known as x",      # looks like a name change
        "[12:00:02] " + last + ": " + ("nn :) &amp; <b> (a) " * (size // 21)),
        "[12:00:03] " + last + ": " + ("www.n" + "n" * 20 + ".com " * 1) * (size // 30),
    ]


def write(path, lines):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
    print("%s: %d bytes" % (path, os.path.getsize(path)))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    names, head = box(3000)
    write(os.path.join(out, "many-names-one-line.txt"),
          head + ["[12:00:00] " + "n" * (1000000 - 11 - 62) + names[-1]])
    write(os.path.join(out, "many-names-lines-0.9mb.txt"), head + long_lines(names, 160000))
    write(os.path.join(out, "many-names-lines-4mb.txt"), head + long_lines(names, 1000000))
    names, head = box(30000)
    body = ["[12:%02d:%02d] P%d: hello, you" % (k // 60 % 60, k % 60, k % 97)
            for k in range(200000)]
    write(os.path.join(out, "huge-box-many-lines.txt"), head + body)
    names, head = box(3)
    write(os.path.join(out, "one-busy-line.txt"),
          head + ["[12:00:00] " + names[0] + ": " + "(a):) &amp; www.nn.com n:-) " * 148000])


main()
