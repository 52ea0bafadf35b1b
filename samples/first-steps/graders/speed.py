"""Checks speed(distance_m, time_s) on every run of the book's table."""

import csv

from fenn.grade import Verdict


def grade(sub, seed):
    speed = sub.function("speed")
    with open("/book/data/runs.csv") as table:
        runs = [(int(row["distance_m"]), int(row["time_s"])) for row in csv.DictReader(table)]
    for metres, seconds in runs:
        got = speed(metres, seconds)
        right = metres / seconds
        if isinstance(got, (int, float)) and abs(got - right) < 1e-9:
            continue
        if isinstance(got, (int, float)) and abs(got - seconds / metres) < 1e-9:
            return Verdict.fail(
                "upside-down",
                f"speed({metres}, {seconds}) gave {got:g}, the seconds per metre. Divide the distance by the time.",
                observed=got,
            )
        return Verdict.fail(
            "wrong-speed",
            f"speed({metres}, {seconds}) should be {right:g} m/s, not {got!r}.",
            observed=got,
        )
    return Verdict.ok()
