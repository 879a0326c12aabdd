# Text files with LF line ends; game-read data must also be plain ASCII.
from .paths import asset_path


def write_text(name, text, ascii_only=False):
    if "\r" in text:
        raise ValueError("%s: carriage return in generated text" % name)
    if ascii_only and any(ord(c) > 127 for c in text):
        raise ValueError("%s: byte above 127 in a file the game reads bytewise" % name)
    if text and not text.endswith("\n"):
        text += "\n"
    with open(asset_path(name), "wb") as out:
        out.write(text.encode("utf-8"))
