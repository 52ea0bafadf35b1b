"""What the worker was set up with and what its runs share: limits, the output sink, the cells'
namespace, the loaded models and the grade in progress.
"""


_state = {
    "output_bytes": 1000000,
    "trace_events": 100000,
    "sink": None,
    "namespace": None,
    "models": {},
    "grading": None,
    "clean_room": None,
}
