"""The Node.js version check of the install script: too old a node stops the install with a
message that names what was found and what to install."""
import os
import subprocess
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[1] / "check-node.sh"


def run_with_node(tmp_path, version):
    fake = tmp_path / "bin"
    fake.mkdir()
    for tool, text in (("node", f"echo {version}"), ("npm", "echo 10.0.0")):
        (fake / tool).write_text(f"#!/bin/sh\n{text}\n")
        (fake / tool).chmod(0o755)
    env = dict(os.environ, PATH=f"{fake}:{os.environ['PATH']}")
    return subprocess.run(["bash", str(SCRIPT)], env=env, capture_output=True, text=True)


@pytest.mark.parametrize(
    "version, ok",
    [
        ("18.19.0", False),  # Debian 12's nodejs
        ("20.18.3", False),
        ("20.19.0", True),
        ("21.7.3", False),
        ("22.11.0", False),
        ("22.12.0", True),
        ("24.1.0", True),
        ("v?", False),
    ],
)
def test_node_versions(tmp_path, version, ok):
    r = run_with_node(tmp_path, version)
    assert (r.returncode == 0) == ok, r.stderr
    if not ok:
        assert f"is {version}." in r.stderr
        assert "Install Node.js 20 or 22" in r.stderr
