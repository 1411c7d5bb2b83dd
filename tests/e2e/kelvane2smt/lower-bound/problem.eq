Variables {XY}
Terminals {ab}
Equation: aX = Xa
LinConstraint: [>= +1|X|, +3]
SatGlucose(10)
