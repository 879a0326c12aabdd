# Where generated files go, and the checks every output name must pass.
import os
import re

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

_NAME = re.compile(r"^[a-z0-9_./-]+$")


def asset_path(name):
    """Absolute path of an asset name below assets/, creating its folder."""
    if not _NAME.match(name) or name.startswith("/") or ".." in name.split("/"):
        raise ValueError("asset names are lower case, relative and plain: %r" % name)
    path = os.path.join(ASSETS, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path
