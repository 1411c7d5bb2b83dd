Variables {X}
Terminals {a}
Equation: X = a
LinConstraint: [>= +1|X|, +18446744073709551617]
Nielsen(0)
