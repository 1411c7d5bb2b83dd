Variables {XY}
Terminals {a}
Equation: X = Y
LinConstraint: [<= +1|X| -2|Y|, +0]
LinConstraint: [<= -2|Y|, +1|X| -5]
SatGlucoseOld(4)
