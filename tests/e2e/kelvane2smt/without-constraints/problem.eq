Variables {XY}
Terminals {ab}
Equation: aX = Xa
SatGlucose(10)
