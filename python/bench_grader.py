"""The grader the benchmarks grade: 20 calls of the learner's mean() on seeded lists."""
from fenn.grade import Verdict


def grader(sub, seed):
    mean = sub.function("mean")
    rng = sub.rng(seed)
    for _ in range(20):
        xs = [rng.randint(-50, 50) for _ in range(rng.randint(1, 10))]
        if abs(mean(xs) - sum(xs) / len(xs)) > 1e-9:
            return Verdict.fail("wrong-mean", "Check the division.", observed=xs)
    return Verdict.ok()
