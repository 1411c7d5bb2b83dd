Variables {X}
Terminals {a}
Equation: X = aa
LinConstraint: [<= +2147483647|X|, +0]
SatGlucose(2)
