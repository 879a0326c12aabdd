# Text files with LF line ends; game-read data must also be plain ASCII.
import inspect
import os

from .paths import asset_path

# The comment each format allows, for the first line that names the file's generator.
_COMMENT_LEADS = {".lua": "--", ".dat": "#"}


def _generator_line(name):
    lead = _COMMENT_LEADS.get(os.path.splitext(name)[1])
    if lead is None:
        return ""
    here = os.path.abspath(__file__)
    for frame in inspect.stack()[2:]:
        path = os.path.abspath(frame.filename)
        if path != here:
            tools = os.path.dirname(os.path.dirname(os.path.dirname(here)))
            return "%s Written by tools/%s (bash tools/assets/make.sh): edit that, not this file.\n" % (
                lead, os.path.relpath(path, tools))
    return ""


def write_text(name, text, ascii_only=False):
    text = _generator_line(name) + text
    if "\r" in text:
        raise ValueError("%s: carriage return in generated text" % name)
    if ascii_only and any(ord(c) > 127 for c in text):
        raise ValueError("%s: byte above 127 in a file the game reads bytewise" % name)
    if text and not text.endswith("\n"):
        text += "\n"
    with open(asset_path(name), "wb") as out:
        out.write(text.encode("utf-8"))
