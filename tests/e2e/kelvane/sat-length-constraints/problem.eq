Variables {X}
Terminals {ab}
Equation: Xab = abX
LinConstraint: [>= +1|X|, +3]
LinConstraint: [<= +1|X|, +4]
SatGlucose(3)
