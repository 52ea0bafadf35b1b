"""The race explore's model: how long a race takes at a steady speed, and the pace it means."""


def race(d, v):
    """Seconds for d metres at v metres per second, and minutes for each kilometre."""
    return {"t": round(d / v, 1), "pace": round(1000 / v / 60, 2)}
