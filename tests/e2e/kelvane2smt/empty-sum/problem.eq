Variables {X}
Terminals {a}
Equation: Xa = aX
LinConstraint: [<= +3, +5]
LinConstraint: [< +1|X| +3, +2 +1|X|]
SatGlucose(3)
