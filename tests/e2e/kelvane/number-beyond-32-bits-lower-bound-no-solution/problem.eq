Variables {X}
Terminals {a}
Equation: X = a
LinConstraint: [>= +1|X|, +4294967297]
Nielsen(0)
