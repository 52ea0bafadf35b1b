"""The grading library that book graders import as ``fenn.grade``."""
