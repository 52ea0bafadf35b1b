from fenn.grade import Verdict


def grade(sub, seed):
    mean = sub.function("mean")
    scores = [int(line) for line in open("/book/data/scores.csv").read().split()[1:]]
    got = mean(scores)
    if abs(got - sum(scores) / len(scores)) > 1e-9:
        code = "off-by-one" if abs(got - sum(scores) / (len(scores) - 1)) < 1e-9 else "wrong-mean"
        return Verdict.fail(code, "Divide the total by how many numbers there are.", observed=got)
    return Verdict.ok()
