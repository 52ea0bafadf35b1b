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


WEB = Path(__file__).resolve().parents[2] / "web"

# Every locked package's declared Node range, tested against the oldest releases the check above
# lets through, with the semver rules npm itself applies (the locked tree holds the library).
ENGINES = r"""
const { satisfies } = require(process.argv[1] + '/node_modules/semver');
const lock = require(process.argv[1] + '/package-lock.json');
const out = [];
for (const [where, entry] of Object.entries(lock.packages)) {
  const range = entry.engines && entry.engines.node;
  for (const version of process.argv.slice(2))
    if (range && !satisfies(version, range)) out.push(`${where || 'fennwold-web'} ${entry.version} wants node ${range}, not ${version}`);
}
console.log(JSON.stringify(out));
"""


def test_every_locked_package_runs_on_the_node_the_check_accepts():
    import json

    r = subprocess.run(
        ["node", "-e", ENGINES, str(WEB), "20.19.0", "22.12.0"], capture_output=True, text=True, check=True
    )
    assert json.loads(r.stdout) == []
