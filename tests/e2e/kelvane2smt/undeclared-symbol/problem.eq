Variables {X}
Terminals {ab}
Equation: aX = Xc
SatGlucose(10)
