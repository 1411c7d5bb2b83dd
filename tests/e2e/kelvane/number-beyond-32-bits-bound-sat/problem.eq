Variables {X}
Terminals {a}
Equation: X = a
LinConstraint: [<= +1|X|, +4294967296]
Nielsen(0)
