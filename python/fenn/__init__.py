"""Fennwold's Python library: ``fenn.chart`` for cells, ``fenn.grade`` for graders."""

from ._charts import chart

__all__ = ["chart"]
