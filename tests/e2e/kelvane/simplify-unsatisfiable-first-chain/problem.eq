Variables {XY}
Terminals {ab}
Equation: abX = abY
Equation: aX = bY
Equation: Xa = Ya
SatGlucose(5)
