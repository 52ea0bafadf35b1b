import json
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def seeded_vectors():
    return json.loads((ROOT / "testdata" / "seeded-stream.json").read_text(encoding="utf-8"))
