Variables {XY}
Terminals {ab}
Equation: aX = Xa
LinConstraint: [<= +1|X| +2|Y|, +5]
SatGlucose(10)
