Variables {XY}
Terminals {ab}
Equation: XabY = XbaY
SatGlucose(5)
