// The grader and submission the Python benchmarks grade: 20 learner calls on seeded lists.

/** A grader that calls the learner's mean() on 20 seeded lists. */
export const BENCH_GRADER = `
from fenn.grade import Verdict

def grader(sub, seed):
    mean = sub.function("mean")
    rng = sub.rng(seed)
    for _ in range(20):
        xs = [rng.randint(-50, 50) for _ in range(rng.randint(1, 10))]
        if abs(mean(xs) - sum(xs) / len(xs)) > 1e-9:
            return Verdict.fail("wrong-mean", "Check the division.", observed=xs)
    return Verdict.ok()
`;

/** A submission that passes it. */
export const BENCH_SOURCE = 'def mean(xs):\n    return sum(xs) / len(xs)\n';
