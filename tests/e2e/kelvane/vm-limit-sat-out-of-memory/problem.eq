Variables {X}
Terminals {ab}
Equation: aXb = bXa
SatGlucose(100000)
